// After Lock no contact key is left anywhere in the process's memory: the process reads itself
// through /proc/self/mem and looks for every key in UTF-8 and in UTF-16. The test never holds a
// key outside one mapping of its own, which the search skips: each key is made from a seed
// when needed, and the vault file is encrypted by the openssl command line.
#include "services/VaultService.h"

#include "OpenSslTool.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr int KeyCount = 200;
constexpr int KeyLength = 44; // Base64 of 32 bytes, ending in one '='
// The search looks for the second half of each key, so that it finds parts of keys as well.
constexpr int TailLength = 22;
constexpr int TailStart = KeyLength - TailLength;
constexpr std::size_t ChunkSize = 1 << 20;
const QString Password = QStringLiteral("memory password");

// One private mapping for everything of the test that holds a key, skipped by the search and
// wiped when the test ends.
struct Scratch {
    static constexpr char Filler[] =
        "note note note note note note note note note note note note note note note note "
        "note note note note note note note note note note note note note note note note ";
    static constexpr std::size_t JsonSize = KeyCount * 400;
    unsigned char Seed[16];
    char Key[KeyLength + 4];
    quint64 Prefixes[KeyCount]; // the first eight characters of each key's tail, sorted
    char Json[JsonSize];
    char Chunk[ChunkSize + 2 * KeyLength];
};

class ScratchMapping {
public:
    ScratchMapping() {
        void* memory = ::mmap(nullptr, sizeof(Scratch), PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        _scratch = memory == MAP_FAILED ? nullptr : static_cast<Scratch*>(memory);
    }
    ~ScratchMapping() {
        if (_scratch) {
            OPENSSL_cleanse(_scratch, sizeof(Scratch));
            ::munmap(_scratch, sizeof(Scratch));
        }
    }
    Scratch* operator->() const { return _scratch; }
    Scratch& operator*() const { return *_scratch; }
    bool IsValid() const { return _scratch != nullptr; }
    bool Holds(quintptr address) const {
        const auto begin = reinterpret_cast<quintptr>(_scratch);
        return address >= begin && address < begin + sizeof(Scratch);
    }

private:
    Scratch* _scratch = nullptr;
};

quint64 PrefixOf(const char* text) {
    quint64 prefix = 0;
    std::memcpy(&prefix, text, sizeof prefix);
    return prefix;
}

// Key `index` into scratch->Key: Base64 of SHA-256 over the seed and the index.
void MakeKey(Scratch& scratch, int index) {
    unsigned char input[sizeof scratch.Seed + sizeof index];
    std::memcpy(input, scratch.Seed, sizeof scratch.Seed);
    std::memcpy(input + sizeof scratch.Seed, &index, sizeof index);
    unsigned char digest[32];
    unsigned int size = 0;
    EVP_Digest(input, sizeof input, digest, &size, EVP_sha256(), nullptr);
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(scratch.Key), digest, sizeof digest);
    OPENSSL_cleanse(digest, sizeof digest);
}

struct Found {
    QList<int> Utf8;
    QList<int> Utf16;
};

struct Region {
    quintptr Begin;
    quintptr End;
};

std::vector<Region> ReadableRegions() {
    std::vector<Region> regions;
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return regions;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long begin = 0;
        unsigned long end = 0;
        char permissions[5] = {};
        if (std::sscanf(line, "%lx-%lx %4s", &begin, &end, permissions) == 3 &&
            permissions[0] == 'r')
            regions.push_back({begin, end});
    }
    std::fclose(maps);
    return regions;
}

// Whether the region is the sanitizer's shadow of memory, which holds no data of ours.
bool IsShadow(const Region& region) {
#if defined(__SANITIZE_ADDRESS__)
    std::size_t scale = 0;
    std::size_t offset = 0;
    __asan_get_shadow_mapping(&scale, &offset);
    const quintptr shadowEnd = (quintptr(0x7fffffffffff) >> scale) + offset + 1;
    return region.Begin >= offset && region.End <= shadowEnd;
#else
    Q_UNUSED(region);
    return false;
#endif
}

// The index of the key whose tail is at `text`, or -1.
int Lookup(ScratchMapping& scratch, const char* text) {
    const quint64 prefix = PrefixOf(text);
    if (!std::binary_search(scratch->Prefixes, scratch->Prefixes + KeyCount, prefix))
        return -1;
    for (int index = 0; index < KeyCount; ++index) {
        MakeKey(*scratch, index);
        if (PrefixOf(scratch->Key + TailStart) == prefix)
            return std::memcmp(scratch->Key + TailStart, text, TailLength) == 0 ? index : -1;
    }
    return -1;
}

// Every key found in the process's readable memory outside the scratch mapping.
Found Search(ScratchMapping& scratch) {
    Found found;
    const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (memory < 0)
        return found;
    char* const chunk = scratch->Chunk;
    // Each chunk reads on past its end, so that a key that starts in it is read whole; it
    // counts in the chunk it starts in.
    const std::size_t utf16Length = 2 * TailLength;
    for (const Region& region : ReadableRegions()) {
        if (IsShadow(region))
            continue;
        for (quintptr at = region.Begin; at < region.End; at += ChunkSize) {
            const std::size_t wanted = std::min<quintptr>(ChunkSize + utf16Length, region.End - at);
            const ssize_t got = ::pread(memory, chunk, wanted, static_cast<off_t>(at));
            if (got <= 0)
                break;
            const auto size = static_cast<std::size_t>(got);
            // Each key ends in '=': look back from every one.
            for (const char* p = chunk;
                 (p = static_cast<const char*>(std::memchr(p, '=', size - std::size_t(p - chunk))));
                 ++p) {
                const std::size_t end = std::size_t(p - chunk);
                if (end + 1 >= TailLength && end + 1 - TailLength < ChunkSize) {
                    const char* start = p + 1 - TailLength;
                    const int index = Lookup(scratch, start);
                    if (index >= 0 && !scratch.Holds(at + std::size_t(start - chunk)))
                        found.Utf8.append(index);
                }
                if (end + 2 >= utf16Length && end + 2 - utf16Length < ChunkSize && end + 1 < size &&
                    p[1] == 0) {
                    const char* start = p + 2 - utf16Length;
                    char narrow[TailLength];
                    bool ascii = true;
                    for (int i = 0; i < TailLength && ascii; ++i) {
                        narrow[i] = start[2 * i];
                        ascii = start[2 * i + 1] == 0;
                    }
                    const int index = ascii ? Lookup(scratch, narrow) : -1;
                    OPENSSL_cleanse(narrow, sizeof narrow);
                    if (index >= 0 && !scratch.Holds(at + std::size_t(start - chunk)))
                        found.Utf16.append(index);
                }
            }
        }
    }
    ::close(memory);
    return found;
}

qsizetype Distinct(QList<int> indexes) {
    std::sort(indexes.begin(), indexes.end());
    return std::unique(indexes.begin(), indexes.end()) - indexes.begin();
}

// Key tails, each at the start of a pair of blocks, until the plaintext, which goes on with
// `"}]`, ends 35 bytes past a multiple of 128. AES-NI decryption works in runs of eight blocks
// and returns with the last two blocks of its last run in registers: here the two blocks that
// end 35 bytes before the end of the plaintext, which hold a key's tail.
template <typename Put>
void PutTailsAtTheEnd(ScratchMapping& scratch, const Put& put, std::size_t length) {
    constexpr std::size_t Pair = 32;
    constexpr char Spaces[Pair + 1] = "                                ";
    put(Spaces, (Pair - length % Pair) % Pair);
    length += (Pair - length % Pair) % Pair;
    for (int index = 0; index < 4 || (length + 3) % 128 != 35; ++index) {
        MakeKey(*scratch, index);
        put(scratch->Key + TailStart, TailLength);
        put(Spaces, Pair - TailLength);
        length += Pair;
    }
}

// The vault file of KeyCount contacts, encrypted by the openssl command line from a plaintext
// that only the scratch mapping and a file of the openssl run ever held. Every other key is
// written with the character before its tail escaped, which the reader takes another way.
void WriteVault(ScratchMapping& scratch, const QString& folder) {
    std::size_t length = 0;
    const auto put = [&](const char* text, std::size_t size) {
        ASSERT_LE(length + size, Scratch::JsonSize);
        std::memcpy(scratch->Json + length, text, size);
        length += size;
    };
    put("[", 1);
    for (int index = 0; index < KeyCount; ++index) {
        MakeKey(*scratch, index);
        char head[64];
        const int headSize = std::snprintf(head, sizeof head, R"(%s{"Name":"c%03d","Key":")",
                                           index == 0 ? "" : ",", index);
        put(head, std::size_t(headSize));
        if (index % 2 == 1) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", scratch->Key[TailStart - 1]);
            put(scratch->Key, TailStart - 1);
            put(escape, 6);
            put(scratch->Key + TailStart, TailLength);
        } else {
            put(scratch->Key, KeyLength);
        }
        // A long note: the saves' plaintext outgrows any guess of its size.
        const char tail[] = R"(","CreatedAt":"2024-01-01T00:00:00Z","Note":"n\t)";
        put(tail, sizeof tail - 1);
        put(Scratch::Filler, sizeof Scratch::Filler - 1);
        if (index == KeyCount - 1) {
            // In a member the reader skips: the reader's own work leaves nothing of it behind.
            const char member[] = R"(","Pad":")";
            put(member, sizeof member - 1);
            PutTailsAtTheEnd(scratch, put, length);
        }
        put("\"}", 2);
    }
    put("]", 1);

    const QString plainPath = QDir(folder).filePath("plain");
    const QString cipherPath = QDir(folder).filePath("cipher");
    const int plain = ::open(QFile::encodeName(plainPath).constData(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(plain, 0);
    ASSERT_EQ(::write(plain, scratch->Json, length), ssize_t(length));
    ::close(plain);
    OPENSSL_cleanse(scratch->Json, Scratch::JsonSize);

    const QByteArray salt = BytesOfHex("00112233445566778899aabbccddeeff");
    const QByteArray iv = BytesOfHex("0f0e0d0c0b0a09080706050403020100");
    const QByteArray key = OpenSslTool::Pbkdf2Sha256(Password.toUtf8(), salt, 200000);
    const ProcessResult encrypted =
        RunTool("openssl", {"enc", "-aes-256-cbc", "-e", "-K", HexOf(key), "-iv", HexOf(iv), "-in",
                            plainPath, "-out", cipherPath});
    ASSERT_EQ(encrypted.ExitCode, 0) << encrypted.StdErr.toStdString();
    ASSERT_TRUE(QFile::remove(plainPath));
    const QByteArray vault = VaultService::FileMagic + salt + iv + ReadFileBytes(cipherPath);
    QDir().mkpath(QFileInfo(VaultService::VaultFilePath()).absolutePath());
    QFile file(VaultService::VaultFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(vault), vault.size());
}

class KeysInMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.IsValid());
        ASSERT_EQ(RAND_bytes(scratch->Seed, sizeof scratch->Seed), 1);
        for (int index = 0; index < KeyCount; ++index) {
            MakeKey(*scratch, index);
            scratch->Prefixes[index] = PrefixOf(scratch->Key + TailStart);
        }
        std::sort(scratch->Prefixes, scratch->Prefixes + KeyCount);
        ASSERT_EQ(std::adjacent_find(scratch->Prefixes, scratch->Prefixes + KeyCount),
                  scratch->Prefixes + KeyCount);
        WriteVault(scratch, home.Path());
    }

    ScratchMapping scratch;
    TempDataHome home;
};

TEST_F(KeysInMemoryTest, NoKeyIsLeftInMemoryAfterLock) {
    VaultService vault;
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    ASSERT_EQ(vault.GetAll().size(), KeyCount);
    // Saves write every key into the plaintext again.
    for (const char* name : {"Extra", "More"}) {
        auto contact = std::make_shared<Contact>();
        contact->Name = QString::fromLatin1(name);
        contact->Key = QStringLiteral("not a secret of the test");
        RunSync(vault.AddOrUpdateAsync(contact));
    }
    ASSERT_TRUE(RunSync(vault.DeleteAsync("Extra")));
    // A contact that goes takes its key along, from the saves' kept texts too.
    ASSERT_TRUE(RunSync(vault.DeleteAsync("c005")));
    auto replacement = std::make_shared<Contact>();
    replacement->Name = QStringLiteral("c006");
    replacement->Key = QStringLiteral("not a secret either");
    RunSync(vault.AddOrUpdateAsync(replacement));

    // The search sees the other keys while the vault is open.
    const Found open = Search(scratch);
    EXPECT_EQ(Distinct(open.Utf16), KeyCount - 2);
    for (const int gone : {5, 6}) {
        EXPECT_FALSE(open.Utf16.contains(gone)) << gone;
        EXPECT_FALSE(open.Utf8.contains(gone)) << gone;
    }

    vault.Lock();
    Settle();
    const Found locked = Search(scratch);
    EXPECT_EQ(Distinct(locked.Utf16), 0) << "UTF-16 copies: " << locked.Utf16.size();
    EXPECT_EQ(Distinct(locked.Utf8), 0) << "UTF-8 copies: " << locked.Utf8.size();

    // The vault still opens with every key it kept.
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    EXPECT_EQ(vault.GetAll().size(), KeyCount);
}

// A signal's frame holds the registers of the thread it stopped. Delivered on a stack of
// the test's own, which nothing overwrites before the search, it shows what was in them.
class RegistersInMemory {
public:
    RegistersInMemory() {
        void* memory =
            ::mmap(nullptr, StackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        _stack = memory == MAP_FAILED ? nullptr : memory;
    }
    ~RegistersInMemory() {
        if (_stack)
            ::munmap(_stack, StackSize);
    }

    bool Save() const {
        if (!_stack)
            return false;
        stack_t own{};
        own.ss_sp = _stack;
        own.ss_size = StackSize;
        stack_t previousStack{};
        struct sigaction action {};
        action.sa_handler = [](int) {};
        action.sa_flags = SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        struct sigaction previousAction {};
        if (::sigaltstack(&own, &previousStack) != 0)
            return false;
        const bool raised = ::sigaction(SIGUSR1, &action, &previousAction) == 0 &&
                            ::raise(SIGUSR1) == 0 &&
                            ::sigaction(SIGUSR1, &previousAction, nullptr) == 0;
        return ::sigaltstack(&previousStack, nullptr) == 0 && raised;
    }

private:
    static constexpr std::size_t StackSize = 1 << 16;
    void* _stack = nullptr;
};

// What the cipher decrypted last stays in registers and in the frames below the unlock's
// until something else overwrites them; a signal or a first call through the dynamic linker
// writes the registers onto the stack.
TEST_F(KeysInMemoryTest, NoKeyIsLeftInTheCiphersRegistersOrStack) {
    RegistersInMemory registers;
    VaultService vault;
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    vault.Lock();
    Settle();
    ASSERT_TRUE(registers.Save());
    const Found locked = Search(scratch);
    EXPECT_EQ(Distinct(locked.Utf16), 0) << "UTF-16 copies: " << locked.Utf16.size();
    EXPECT_EQ(Distinct(locked.Utf8), 0) << "UTF-8 copies: " << locked.Utf8.size();
}

} // namespace
