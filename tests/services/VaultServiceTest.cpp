/*
 * Tests VaultService end to end against vault files that the openssl command line builds and
 * reads, so the file format is checked from outside the service. A file is a 15-byte marker, a
 * 16-byte salt, a 16-byte IV, then AES-CBC ciphertext of a JSON contact list under a PBKDF2-SHA256
 * key. The VaultServiceTest fixture gives each test a temporary data home and a service. It also
 * writes files with a fixed salt and IV, and decrypts whatever the service saved with the key
 * derived from that salt. Saves that must be caught midway are paused with HeldSaves, and a
 * file-size limit makes writes fail as a full disk would.
 */
#include "services/VaultService.h"

#include "HeldSaves.h"
#include "OpenSslTool.h"
#include "TestSupport.h"
#include "VaultJsonReference.h"
#include "core/ArgumentError.h"
#include "core/InvalidOperationError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

// Hands tests a read-only view of the service's _key member, so a test can check that Lock empties
// it.
struct VaultServiceProbe {
    static const SecretBytes& Key(const VaultService& vault) { return vault._key; }
};

namespace {

// Length of the marker written before the salt, so offsets follow from it: the salt is at bytes 15
// to 30, the IV at 31 to 46, and the ciphertext starts at 47.
const qsizetype M = 15;
const QString Password = QStringLiteral("pässword 1");
// Fixed salt and IV let the test derive the matching key once with openssl, and let
// DecryptWithOpenSsl check that the service kept the salt.
const QByteArray FixedSalt = BytesOfHex("000102030405060708090a0b0c0d0e0f");
const QByteArray FixedIv = BytesOfHex("f0e0d0c0b0a090807060504030201000");

// Creates any missing parent folders first. Some tests rely on this when they put a file where the
// application's folder should be.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The note defaults to no value at all rather than an empty string, which a save writes as a JSON
// null.
std::shared_ptr<Contact> MakeContact(const QString& name, const QString& key = "k",
                                     std::optional<QString> note = std::nullopt) {
    auto contact = std::make_shared<Contact>();
    contact->Name = name;
    contact->Key = key;
    contact->Note = std::move(note);
    return contact;
}

// Names in the order the given list holds them, so a comparison also checks the order GetAll
// returns.
QStringList Names(const QList<std::shared_ptr<Contact>>& contacts) {
    QStringList names;
    for (const auto& contact : contacts)
        names << contact->Name;
    return names;
}

// Passes only when the call throws exactly the Error type with exactly this message. An exception
// of another type is not caught here, so gtest reports it as a failure of the test.
template <typename Error, typename Call> void ExpectFailure(Call call, const char* message) {
    try {
        call();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), message);
    }
}

// Makes every write past `bytes` fail as a full disk would, also for root.
class FileSizeLimit {
public:
    // Lowers only the soft limit and keeps the hard one, so the destructor can raise it back even
    // without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &_previous);
        // With SIGXFSZ ignored, a write past the limit returns an error (EFBIG) instead of killing
        // the process, so the service sees an ordinary failed write.
        _previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, _previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit before the signal handler, so no write after this point runs under the
    // lowered limit while the signal is still ignored.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_previous);
        std::signal(SIGXFSZ, _previousHandler);
    }

private:
    rlimit _previous{};
    void (*_previousHandler)(int) = nullptr;
};

// Each test gets a fresh temporary data home through dataHome, built before vault. Path() is read
// from the service on each call, so it follows a TempDataHome made later inside a test.
class VaultServiceTest : public ::testing::Test {
protected:
    QString Path() const { return VaultService::VaultFilePath(); }

    // A vault file made only with the openssl command line, under Password.
    void WriteVaultWithOpenSsl(const QByteArray& plaintext) {
        // The ciphertext comes from openssl alone, with the same key, salt and IV a service unlock
        // would derive from the file, so a successful unlock proves the service reads the format,
        // not just its own output.
        const auto ciphertext = OpenSslTool::AesCbc(true, plaintext, OpenSslKey(), FixedIv);
        ASSERT_TRUE(ciphertext.has_value());
        // The marker is written out here, not taken from the service, so a change to the marker in
        // the service shows up as a failed unlock.
        WriteFile(Path(), QByteArrayLiteral("TOVRANI-VAULT-1") + FixedSalt + FixedIv + *ciphertext);
    }

    // The plaintext of the vault file, decrypted by openssl with the fixed salt's key.
    QByteArray DecryptWithOpenSsl() {
        // Decrypts with the key of FixedSalt. That only works because a save keeps the salt of the
        // file it replaces, which the next line checks.
        const QByteArray file = ReadFileBytes(Path());
        EXPECT_EQ(file.mid(M, 16), FixedSalt);
        const auto plaintext =
            OpenSslTool::AesCbc(false, file.mid(M + 32), OpenSslKey(), file.mid(M + 16, 16));
        EXPECT_TRUE(plaintext.has_value());
        return plaintext.value_or(QByteArray());
    }

    // The names in the vault file, in stored order, as openssl decrypts it.
    QStringList NamesInTheFile() {
        const auto saved = VaultJsonReference::Read(DecryptWithOpenSsl());
        EXPECT_EQ(saved.Is, VaultJsonReference::Outcome::Read);
        QStringList names;
        for (const auto& contact : saved.Contacts)
            names << contact.Name;
        return names;
    }

    // PBKDF2 with 200000 rounds is slow, so the key is derived on first use and cached for the
    // rest of the test. An empty array means it has not been derived yet.
    const QByteArray& OpenSslKey() {
        if (_openSslKey.isEmpty())
            _openSslKey = OpenSslTool::Pbkdf2Sha256(Password.toUtf8(), FixedSalt, 200000);
        return _openSslKey;
    }

    TempDataHome dataHome;
    VaultService vault;

private:
    QByteArray _openSslKey;
};

} // namespace

// 32 random bytes encode to 44 base64 characters: 30 bytes give 40 characters, and the last 2
// bytes give 3 more plus one '=' of padding, which the pattern requires.
TEST(VaultServiceKeyTest, GenerateKeyIsFresh44CharacterBase64) {
    const QString first = VaultService::GenerateKey();
    const QString second = VaultService::GenerateKey();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9+/]{43}=$")).match(first).hasMatch())
        << first.toStdString();
    // Decoding back to 32 bytes checks the key length, not just the text's shape. The second key
    // must differ from the first, so no fixed value is returned.
    EXPECT_EQ(QByteArray::fromBase64(first.toLatin1()).size(), 32);
    EXPECT_NE(first, second);
}

TEST_F(VaultServiceTest, FileLivesInTheApplicationDataDirectory) {
    EXPECT_EQ(Path(), QDir(dataHome.AppDataPath()).filePath(QStringLiteral("contacts.vault")));
    EXPECT_FALSE(vault.VaultExists());
}

// None of these calls may create a file, which the last check confirms.
TEST_F(VaultServiceTest, LockedVaultRefusesEveryContentOperation) {
    EXPECT_FALSE(vault.IsUnlocked());
    ExpectFailure<InvalidOperationError>([&] { vault.GetAll(); }, VaultService::VaultLockedMessage);
    ExpectFailure<InvalidOperationError>([&] { vault.Get("a"); }, VaultService::VaultLockedMessage);
    // The asynchronous ones fail through their task, never before handing it out.
    std::optional<QCoro::Task<>> add;
    std::optional<QCoro::Task<bool>> remove;
    // Creating the tasks must not throw. The lock check only happens when the tasks run, so both
    // failures have to come out of RunSync.
    EXPECT_NO_THROW(add.emplace(vault.AddOrUpdateAsync(MakeContact("a"))));
    EXPECT_NO_THROW(remove.emplace(vault.DeleteAsync("a")));
    ExpectFailure<InvalidOperationError>([&] { RunSync(std::move(*add)); },
                                         VaultService::VaultLockedMessage);
    ExpectFailure<InvalidOperationError>([&] { RunSync(std::move(*remove)); },
                                         VaultService::VaultLockedMessage);
    EXPECT_FALSE(vault.VaultExists());
}

// A string of blanks counts as a password. An empty vault file is 15 marker bytes, 16 salt, 16 IV
// and one 16-byte cipher block: 63 bytes in all. Create does not emit Changed.
TEST_F(VaultServiceTest, CreateMakesAnEmptyUnlockedVaultWithoutChanged) {
    QSignalSpy changed(&vault, &VaultService::Changed);
    RunSync(vault.CreateAsync(QStringLiteral("   "))); // blanks are a password
    EXPECT_TRUE(vault.IsUnlocked());
    EXPECT_TRUE(vault.VaultExists());
    EXPECT_TRUE(vault.GetAll().isEmpty());
    EXPECT_EQ(ReadFileBytes(Path()).size(), M + 48);
    EXPECT_TRUE(ReadFileBytes(Path()).startsWith("TOVRANI-VAULT-1"));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(VaultServiceTest, CreateRefusesAnEmptyPasswordAndAnExistingFile) {
    ExpectFailure<ArgumentError>([&] { RunSync(vault.CreateAsync(QString())); },
                                 VaultService::PasswordRequiredMessage);
    EXPECT_FALSE(vault.IsUnlocked());
    EXPECT_FALSE(vault.VaultExists());

    // Any existing file blocks creation, readable or not, and the check is made before anything is
    // written, so the bytes stay the same.
    WriteFile(Path(), "anything");
    ExpectFailure<InvalidOperationError>([&] { RunSync(vault.CreateAsync(Password)); },
                                         VaultService::VaultExistsMessage);
    EXPECT_FALSE(vault.IsUnlocked());
    EXPECT_EQ(ReadFileBytes(Path()), QByteArray("anything"));
}

// The file mixes member orders, a null entry, an unknown member with nested values and an escaped
// quote. All of these must be read.
TEST_F(VaultServiceTest, UnlocksAFileAssembledWithOpenSsl) {
    WriteVaultWithOpenSsl(
        R"([{"Name":"Zoë","Key":"k1","CreatedAt":"2024-02-29T23:59:59.1234567Z","Note":null},)"
        R"(null,{"Extra":[1,{"x":2}],"Note":"hi \"there\"","Key":"k2","Name":"Ann",)"
        R"("CreatedAt":"2023-01-01T00:00:00Z"}])");
    QSignalSpy changed(&vault, &VaultService::Changed);
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    EXPECT_EQ(changed.count(), 0);
    // GetAll lists Ann before Zoë although the file holds Zoë first, so the listing is sorted
    // rather than kept in file order.
    EXPECT_EQ(Names(vault.GetAll()), QStringList({"Ann", "Zoë"}));
    // Looked up in capitals: lookup by name ignores case.
    const auto ann = vault.Get(QStringLiteral("ANN"));
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->Key, QStringLiteral("k2"));
    EXPECT_EQ(ann->Note, std::optional<QString>(QStringLiteral("hi \"there\"")));
    EXPECT_EQ(ann->CreatedAt.ToIso8601(), QStringLiteral("2023-01-01T00:00:00Z"));
    EXPECT_FALSE(vault.Get(QStringLiteral("Zoë"))->Note.has_value());

    // A save keeps the file's salt, the stored order and every date byte for byte.
    auto bob = MakeContact("Bob", "k3", QStringLiteral("n"));
    // A date with one fractional digit, to check that a save keeps each date's own precision.
    bob->CreatedAt = *UtcDateTime::TryParseIso8601(QStringLiteral("2025-06-07T08:09:10.5Z"));
    RunSync(vault.AddOrUpdateAsync(bob));
    // The expected output shows what a save does. The null entry and the Extra member are dropped,
    // and members are written as Name, Key, CreatedAt, Note. File order is kept with Bob appended.
    // Dates keep their digits: 7 fractional for Zoë, none for Ann, one for Bob.
    EXPECT_EQ(
        DecryptWithOpenSsl(),
        QByteArray(R"([{"Name":"Zoë","Key":"k1","CreatedAt":"2024-02-29T23:59:59.1234567Z",)"
                   R"("Note":null},{"Name":"Ann","Key":"k2","CreatedAt":"2023-01-01T00:00:00Z",)"
                   R"("Note":"hi \"there\""},{"Name":"Bob","Key":"k3",)"
                   R"("CreatedAt":"2025-06-07T08:09:10.5Z","Note":"n"}])"));
}

// Each case overwrites the same file and unlocks it with a new service, so nothing carries over
// between cases. Count is checked only for files that unlock.
TEST_F(VaultServiceTest, PlaintextShapes) {
    const struct {
        QByteArray Plaintext;
        bool Unlocks;
        int Count;
    } cases[] = {
        {"null", true, 0},
        {"[]", true, 0},
        {R"([null,{"Name":"A","Key":"k"}])", true, 1},
        {R"({"Name":"A","Key":"k"})", false, 0},
        {"[1]", false, 0},
        {R"([{"Name":5,"Key":"k"}])", false, 0},
        {R"([{"Name":"A","Key":"k","Note":7}])", false, 0},
        {R"([{"Name":"A","Key":"k","CreatedAt":"yesterday"}])", false, 0},
        {R"([{"name":"A","Key":"k"}])", true, 1}, // names are exact: "name" is ignored
        {"[{", false, 0},
        {"", false, 0},
        {"[[]]", false, 0},
        {R"("text")", false, 0},
        {"null null", false, 0},
        {R"([{"Name":"A","Key":"k"},])", false, 0},
        {R"([{"Name":{"x":1},"Key":"k"}])", false, 0},
        {R"([{"Name":"A","Key":"k","CreatedAt":null}])", false, 0},
        {R"([{"Name":"A","Key":"k","Extra":{"a":[1,{"b":null}]},"Note":null}])", true, 1},
        {R"([{"Name":"A","Key":"k"},{"Name":"B","Key":"k","More":[[],{}]}])", true, 2},
        // The whole plaintext is the document: a NUL byte and what follows are malformed.
        {QByteArray("[]\0{{{ not json", 16), false, 0},
        {QByteArray("[]\0", 3), false, 0},
        {QByteArray("null\0", 5), false, 0},
        // Any valid value of an ignored member is skipped, numbers of any size included.
        {R"([{"Name":"A","Key":"k","X":1e400}])", true, 1},
        {R"([{"X":-1e999,"Name":"A","Key":"k"}])", true, 1},
        {R"([{"Name":"A","Key":"k","X":1)" + QByteArray(400, '0') + "}]", true, 1},
        // An escaped surrogate without its partner is valid JSON, in any member.
        {R"([{"Name":"a","Key":"k","x":"\ud800"}])", true, 1},
        {R"([{"Name":"\ud800b","Key":"k"}])", true, 1},
        {R"([{"Name":"a","Key":"k","Note":"\udc00\ud800"}])", true, 1},
        {R"([{"Name":"a","Key":"k","Note":"\ud800\u"}])", false, 0},
        // Every copy of a repeated member is checked; the last one counts.
        {R"([{"Name":1,"Name":"b","Key":"k"}])", false, 0},
        {R"([{"Name":"b","Key":"k","Key":[]}])", false, 0},
    };
    for (const auto& entry : cases) {
        WriteVaultWithOpenSsl(entry.Plaintext);
        VaultService fresh;
        // Percent-encoding makes NUL bytes and other control bytes visible in a failure message.
        const std::string shown = entry.Plaintext.toPercentEncoding().toStdString();
        EXPECT_EQ(RunSync(fresh.UnlockAsync(Password)), entry.Unlocks) << shown;
        EXPECT_EQ(fresh.IsUnlocked(), entry.Unlocks) << shown;
        // A refused file must also leave the new service locked, which the IsUnlocked check above
        // covers for every case.
        if (entry.Unlocks) {
            EXPECT_EQ(fresh.GetAll().size(), entry.Count) << shown;
        }
    }
}

// U+FEFF at the start of each text and right after an escape: read as written, kept by the
// next save byte for byte, and a new key that starts with one survives Lock and Unlock.
TEST_F(VaultServiceTest, U_FEFFSurvivesReadSaveLockAndUnlock) {
    // The UTF-8 bytes of U+FEFF, placed at the start of each text and right after an escaped
    // quote, where a reader might strip them.
    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray first = R"([{"Name":")" + bom + R"(Zo","Key":")" + bom +
                             R"(k1","CreatedAt":"2024-02-29T23:59:59.1234567Z","Note":")" + bom +
                             R"(a\")" + bom + R"(b"}])";
    WriteVaultWithOpenSsl(first);
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    // The lookup needs the leading U+FEFF, and the plain "Zo" below finds nothing. So the mark is
    // kept as part of the name and not skipped.
    const auto zo = vault.Get(QStringLiteral("\uFEFFZo"));
    ASSERT_TRUE(zo);
    EXPECT_EQ(zo->Name, QStringLiteral("\uFEFFZo"));
    EXPECT_EQ(zo->Key, QStringLiteral("\uFEFFk1"));
    EXPECT_EQ(zo->Note, std::optional<QString>(QStringLiteral("\uFEFFa\"\uFEFFb")));
    EXPECT_FALSE(vault.Get(QStringLiteral("Zo")));

    auto added = MakeContact(QStringLiteral("\uFEFFAnn"), QStringLiteral("\uFEFF\uFEFFk2"),
                             QStringLiteral("\uFEFF"));
    added->CreatedAt = *UtcDateTime::TryParseIso8601(QStringLiteral("2025-01-02T03:04:05Z"));
    RunSync(vault.AddOrUpdateAsync(added));
    // The save's plaintext is the original with its closing bracket removed and the new entry
    // appended. This shows the first entry is written back byte for byte, marks included.
    EXPECT_EQ(DecryptWithOpenSsl(),
              first.chopped(1) + R"(,{"Name":")" + bom + R"(Ann","Key":")" + bom + bom +
                  R"(k2","CreatedAt":"2025-01-02T03:04:05Z","Note":")" + bom + R"("}])");

    vault.Lock();
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    const auto ann = vault.Get(QStringLiteral("\uFEFFann"));
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->Key, QStringLiteral("\uFEFF\uFEFFk2"));
    EXPECT_EQ(ann->Note, std::optional<QString>(QStringLiteral("\uFEFF")));
    EXPECT_EQ(vault.Get(QStringLiteral("\uFEFFZo"))->Key, QStringLiteral("\uFEFFk1"));
}

// Texts with escaped surrogates that have no partner, in a file made by openssl: read as the
// units they name, written back as the same escapes, and unchanged after Lock and Unlock.
TEST_F(VaultServiceTest, LoneSurrogatesSurviveReadSaveLockAndUnlock) {
    // Each text holds an unpaired surrogate, and the Note holds a low one before a high one, so
    // none of them can form a valid pair.
    const QByteArray contact =
        R"({"Name":"\ud800b","Key":"k\udfff","CreatedAt":"2024-02-29T23:59:59Z","Note":"\udc00\ud800"})";
    WriteVaultWithOpenSsl(R"([{"Name":"a","Key":"k","CreatedAt":"2024-01-01T00:00:00Z","Note":)"
                          R"(null,"x":"\ud800"},)" +
                          contact + "]");
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    // The name as a lone high surrogate unit followed by 'b', which is what the escape names once
    // read.
    const QString name = QString(QChar(0xD800)) + QStringLiteral("b");
    const auto read = vault.Get(name);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Key, QStringLiteral("k") + QChar(0xDFFF));
    EXPECT_EQ(read->Note, QString(QChar(0xDC00)) + QChar(0xD800));

    // A save of the unchanged contact writes each text as it was read.
    RunSync(vault.AddOrUpdateAsync(MakeContact(QStringLiteral("c"), QStringLiteral("k"))));
    const QByteArray saved = DecryptWithOpenSsl();
    // The contact sits between "a" and the newly appended "c", so finding it with a comma on each
    // side shows it was written back in the same escaped form.
    EXPECT_TRUE(saved.contains("," + contact + ",")) << saved.toStdString();

    vault.Lock();
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    const auto again = vault.Get(name);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Name, read->Name);
    EXPECT_EQ(again->Key, read->Key);
    EXPECT_EQ(again->Note, read->Note);
    EXPECT_EQ(again->CreatedAt, read->CreatedAt);
    // The surrogate-led name sorts after "c" because the code unit 0xD800 is above every ASCII
    // letter.
    EXPECT_EQ(Names(vault.GetAll()), QStringList({"a", "c", name}));
}

// A date is either refused on the first read or still readable after the next save.
TEST_F(VaultServiceTest, DatesAtBothEndsNeverMakeTheNextSaveUnreadable) {
    // Each offset date is moved to UTC. A date whose UTC value would fall before year 1 or after
    // year 9999 is refused on unlock, so the save never writes a date it could not read back.
    const struct {
        const char* Date;
        const char* Saved; // nullptr: the vault does not unlock
    } cases[] = {
        {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
        {"0001-01-01T00:00:00+01:00", nullptr},
        {"0001-01-01T00:00:00-01:00", "0001-01-01T01:00:00Z"},
        {"0001-01-01T00:00:00", "0001-01-01T00:00:00Z"},
        {"9999-12-31T23:59:59.9999999Z", "9999-12-31T23:59:59.9999999Z"},
        {"9999-12-31T23:59:59-01:00", nullptr},
        {"9999-12-31T23:59:59+01:00", "9999-12-31T22:59:59Z"},
        {"9999-12-31T23:59:59.9999999", "9999-12-31T23:59:59.9999999Z"},
    };
    // Each case writes a new file and opens it with its own service, so one case's save does not
    // reach the next case.
    for (const auto& entry : cases) {
        WriteVaultWithOpenSsl(R"([{"Name":"A","Key":"k","CreatedAt":")" + QByteArray(entry.Date) +
                              R"(","Note":null}])");
        VaultService fresh;
        const bool unlocked = RunSync(fresh.UnlockAsync(Password));
        ASSERT_EQ(unlocked, entry.Saved != nullptr) << entry.Date;
        if (!unlocked)
            continue;
        RunSync(fresh.AddOrUpdateAsync(MakeContact("B")));
        // Adding B shows how A's date is written: for example, 0001-01-01T00:00:00-01:00 becomes
        // 0001-01-01T01:00:00Z, and a date without an offset is saved with Z added.
        EXPECT_TRUE(DecryptWithOpenSsl().startsWith(R"([{"Name":"A","Key":"k","CreatedAt":")" +
                                                    QByteArray(entry.Saved) + "\""))
            << entry.Date;
        fresh.Lock();
        ASSERT_TRUE(RunSync(fresh.UnlockAsync(Password))) << entry.Date;
        // The stored form must read back to the same text, so a second save would write it
        // unchanged.
        EXPECT_EQ(fresh.Get("a")->CreatedAt.ToIso8601(), QString::fromLatin1(entry.Saved));
    }
}

TEST_F(VaultServiceTest, MissingCreatedAtIsTheTimeOfReading) {
    WriteVaultWithOpenSsl(R"([{"Name":"A","Key":"k"}])");
    const UtcDateTime before = UtcDateTime::Now();
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    const auto contact = vault.Get("a");
    ASSERT_TRUE(contact);
    // The date is set while the file is read, so it lies between the two clock readings around the
    // unlock.
    EXPECT_LE(before, contact->CreatedAt);
    EXPECT_LE(contact->CreatedAt, UtcDateTime::Now());
}

// A failed unlock must not disturb a vault that is already open, and must leave a new service
// locked.
TEST_F(VaultServiceTest, BadFilesAnswerNoAndKeepTheOpenVault) {
    // Before any file exists, an unlock reports false rather than throwing.
    EXPECT_FALSE(RunSync(vault.UnlockAsync(Password))); // no file yet
    RunSync(vault.CreateAsync(Password));
    RunSync(vault.AddOrUpdateAsync(MakeContact("Ann")));
    const QByteArray good = ReadFileBytes(Path());
    QByteArray foreignMagic = good;
    // Only the first byte of the marker changes, so the file fails on the marker alone. Salt, IV
    // and ciphertext stay valid.
    foreignMagic[0] = 'X';

    const struct {
        const char* Case;
        std::optional<QByteArray> File;
        QString Password;
    } cases[] = {
        {"no file", std::nullopt, Password},
        {"M + 31 bytes", good.left(M + 31), Password},
        {"M + 32 bytes", good.left(M + 32), Password},
        {"foreign magic", foreignMagic, Password},
        {"wrong password", good, QStringLiteral("pässword 2")},
        {"trimmed password", good, QStringLiteral("pässword 1 ")},
    };
    // The file is removed each round, so the no-file case really has no file and each other case
    // starts from its own bytes.
    for (const auto& entry : cases) {
        // 15 + 32 bytes is marker, salt and IV with no ciphertext, and 15 + 31 ends inside the IV;
        // both must be refused.
        QFile::remove(Path());
        if (entry.File)
            WriteFile(Path(), *entry.File);
        EXPECT_FALSE(RunSync(vault.UnlockAsync(entry.Password))) << entry.Case;
        // The open service keeps its earlier contents, Ann alone, whatever the failed unlock read.
        EXPECT_TRUE(vault.IsUnlocked()) << entry.Case;
        EXPECT_EQ(Names(vault.GetAll()), QStringList{"Ann"}) << entry.Case;
        // A new service shows that the same file and password also fail from a locked state.
        VaultService locked;
        EXPECT_FALSE(RunSync(locked.UnlockAsync(entry.Password))) << entry.Case;
        EXPECT_FALSE(locked.IsUnlocked()) << entry.Case;
    }
}

// The name covers every escaping rule in one text, and the note adds line breaks, a tab and
// quotes.
TEST_F(VaultServiceTest, SavedTextsAreEscapedAsJsonRequires) {
    // Quote, backslash, every kind of control character, DEL, slash and text beyond ASCII.
    const QString name =
        QString::fromUtf8("Q\"B\\S/\x01\x1f\b\f\n\r\t\x7f \xc3\xa9 \xf0\x9f\x98\x80");
    const QString note = QStringLiteral("line 1\nline 2\t\"quoted\"");
    WriteVaultWithOpenSsl("[]");
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    RunSync(vault.AddOrUpdateAsync(MakeContact(name, "k", note)));
    const QByteArray json = DecryptWithOpenSsl();
    EXPECT_TRUE(json.startsWith(QByteArray(R"([{"Name":"Q\"B\\S/\u0001\u001f\b\f\n\r\t)") +
                                "\x7f \xc3\xa9 \xf0\x9f\x98\x80\","))
        << json.toStdString();
    // An independent JSON reader gives back exactly the texts that were saved.
    const ProcessResult read = RunTool(
        QStringLiteral("python3"),
        {"-c", "import json,sys; d=json.loads(sys.stdin.buffer.read().decode('utf-8')); "
               "sys.stdout.buffer.write((d[0]['Name'] + '\\0' + d[0]['Note']).encode('utf-8'))"},
        json);
    // Python's json module rebuilds both texts joined by a NUL character, so one output compares
    // name and note at once.
    ASSERT_EQ(read.ExitCode, 0) << read.StdErr.toStdString();
    EXPECT_EQ(QString::fromUtf8(read.StdOut), name + QChar(0) + note);
    vault.Lock();
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    EXPECT_EQ(vault.Get(name)->Note, std::optional<QString>(note));
}

// Adding and then deleting Ann gives back the same contact list, so the plaintext and the file
// size match. Only the fresh IV, and the ciphertext it changes, should differ.
TEST_F(VaultServiceTest, SavesChangeOnlyTheIvAndCiphertext) {
    RunSync(vault.CreateAsync(Password));
    const QByteArray first = ReadFileBytes(Path());
    RunSync(vault.AddOrUpdateAsync(MakeContact("Ann")));
    RunSync(vault.DeleteAsync("Ann"));
    const QByteArray second = ReadFileBytes(Path());
    ASSERT_EQ(first.size(), second.size());
    // The marker and salt, the first 31 bytes, stay the same across saves.
    EXPECT_EQ(first.left(M + 16), second.left(M + 16));
    EXPECT_NE(first.mid(M + 16, 16), second.mid(M + 16, 16));
    EXPECT_NE(first.mid(M + 32), second.mid(M + 32));
}

// The file is written by openssl with an empty list, so every later entry comes from the service's
// own saves.
TEST_F(VaultServiceTest, AddOrUpdateReplacesByNameIgnoringCase) {
    WriteVaultWithOpenSsl("[]");
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    QSignalSpy changed(&vault, &VaultService::Changed);
    RunSync(vault.AddOrUpdateAsync(MakeContact("Zed", "k1")));
    RunSync(vault.AddOrUpdateAsync(MakeContact("adam", "k2")));
    RunSync(vault.AddOrUpdateAsync(MakeContact("Bob", "k3")));
    auto replacement = MakeContact("ZED", "k4", QStringLiteral("new"));
    RunSync(vault.AddOrUpdateAsync(replacement));
    // Each of the four saves emits Changed once, replacement included.
    EXPECT_EQ(changed.count(), 4);

    // GetAll sorts ignoring case, so "adam" comes before "Bob"; a plain byte order would put the
    // capital B first.
    EXPECT_EQ(Names(vault.GetAll()), QStringList({"adam", "Bob", "ZED"}));
    // Get returns the same shared object that was passed in, not a copy, so pointer equality
    // holds.
    EXPECT_EQ(vault.Get("zed"), replacement); // the stored record itself
    EXPECT_EQ(vault.Get("nobody"), nullptr);
    // The file keeps insertion order; the replaced entry stays in its place.
    const auto saved = VaultJsonReference::Read(DecryptWithOpenSsl());
    ASSERT_EQ(saved.Is, VaultJsonReference::Outcome::Read);
    ASSERT_EQ(saved.Contacts.size(), 3);
    EXPECT_EQ(saved.Contacts[0].Name, "ZED");
    EXPECT_EQ(saved.Contacts[0].Key, "k4");
    EXPECT_EQ(saved.Contacts[1].Name, "adam");
    EXPECT_EQ(saved.Contacts[2].Name, "Bob");
}

// A name is found under another spelling exactly when Qt's case-insensitive comparison calls
// the two equal, plain ASCII or not.
TEST_F(VaultServiceTest, NamesMatchAsQtComparesThemIgnoringCase) {
    // One vault serves every case: each round adds, looks up and then deletes its name, so the
    // vault is empty before the next round.
    WriteVaultWithOpenSsl("[]");
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    const struct {
        const char16_t* Stored;
        const char16_t* Asked;
        bool Same;
    } cases[] = {
        {u"Ann", u"aNN", true},
        {u"Ann", u"Anne", false},
        {u"Ann", u"Anm", false},
        {u"Ann", u"Ann ", false},
        {u"a@[", u"A`{", false}, // the neighbours of the ASCII letters fold to nothing
        {u"Zoë", u"ZOË", true},
        {u"Ärger", u"äRGER", true},
        {u"Kim", u"\u212Aim", true}, // the Kelvin sign folds to k
        {u"kim", u"\u212Ain", false},
        {u"ß", u"SS", false},
        {u"\U00010400x", u"\U00010428X", true},
        {u"\U00010400x", u"\U00010428y", false},
    };
    for (const auto& entry : cases) {
        const QString stored = QString::fromUtf16(entry.Stored);
        const QString asked = QString::fromUtf16(entry.Asked);
        SCOPED_TRACE(asked.toStdString());
        // First checks that Qt itself gives the expected answer, so a failure below is due to the
        // vault and not the table.
        ASSERT_EQ(QString::compare(stored, asked, Qt::CaseInsensitive) == 0, entry.Same);
        RunSync(vault.AddOrUpdateAsync(MakeContact(stored)));
        const auto found = vault.Get(asked);
        EXPECT_EQ(found != nullptr, entry.Same);
        if (found) {
            EXPECT_EQ(found->Name, stored);
        }
        // The delete uses the stored spelling, which must always succeed, to clear the vault for
        // the next case.
        ASSERT_TRUE(RunSync(vault.DeleteAsync(stored)));
    }
}

// Ann is saved first so the test can show that a refused call leaves her key, the list and the
// file as they were.
TEST_F(VaultServiceTest, AddOrUpdateRefusesBlankNamesAndKeys) {
    RunSync(vault.CreateAsync(Password));
    RunSync(vault.AddOrUpdateAsync(MakeContact("Ann")));
    const QByteArray before = ReadFileBytes(Path());
    QSignalSpy changed(&vault, &VaultService::Changed);
    const struct {
        std::shared_ptr<Contact> Entry;
        const char* Message;
    } cases[] = {
        {nullptr, VaultService::NameRequiredMessage},
        {MakeContact(QString(), "k"), VaultService::NameRequiredMessage},
        {MakeContact(" \t\n", "k"), VaultService::NameRequiredMessage},
        {MakeContact("Ann", QString()), VaultService::KeyRequiredMessage},
        {MakeContact("Bob", "   "), VaultService::KeyRequiredMessage},
    };
    // Each case must throw when its task runs. A null contact and names or keys made only of
    // whitespace count as missing.
    for (const auto& entry : cases)
        ExpectFailure<ArgumentError>([&] { RunSync(vault.AddOrUpdateAsync(entry.Entry)); },
                                     entry.Message);
    EXPECT_EQ(vault.Get("Ann")->Key, QStringLiteral("k"));
    EXPECT_EQ(vault.GetAll().size(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(ReadFileBytes(Path()), before);
}

// Both contacts are saved before the byte snapshot, so any later write would show up as a change.
TEST_F(VaultServiceTest, DeleteRemovesByNameIgnoringCase) {
    RunSync(vault.CreateAsync(Password));
    RunSync(vault.AddOrUpdateAsync(MakeContact("Ann")));
    RunSync(vault.AddOrUpdateAsync(MakeContact("Bob")));
    const QByteArray before = ReadFileBytes(Path());
    QSignalSpy changed(&vault, &VaultService::Changed);

    // An unknown name returns false without writing the file or emitting Changed.
    EXPECT_FALSE(RunSync(vault.DeleteAsync("Cy")));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(ReadFileBytes(Path()), before); // nothing written

    EXPECT_TRUE(RunSync(vault.DeleteAsync("aNN")));
    EXPECT_EQ(changed.count(), 1);
    // A second service reads the file to show the delete was saved, not just applied in memory.
    VaultService reader;
    ASSERT_TRUE(RunSync(reader.UnlockAsync(Password)));
    EXPECT_EQ(Names(reader.GetAll()), QStringList{"Bob"});
}

// Lock emits Changed even on a vault that was never opened, which is the first count checked.
TEST_F(VaultServiceTest, LockZeroesTheKeyAndAlwaysRaisesChanged) {
    QSignalSpy changed(&vault, &VaultService::Changed);
    vault.Lock();
    EXPECT_EQ(changed.count(), 1);

    RunSync(vault.CreateAsync(Password));
    RunSync(vault.AddOrUpdateAsync(MakeContact("Ann")));
    // Held by reference, so after Lock the same member is checked again through the probe.
    const SecretBytes& key = VaultServiceProbe::Key(vault);
    ASSERT_EQ(key.Size(), 32u);
    const QByteArray liveKey = BytesOf(key);
    // A live key of all zeros would make the wipe check below prove nothing, so it is ruled out
    // first.
    ASSERT_NE(liveKey, QByteArray(32, '\0'));
    // The key's own bytes, seen as Lock releases them (SecretBytes proves its wipe itself).
    static QList<QByteArray> released;
    // The list is static because the observer must be a plain function pointer, and only a lambda
    // without captures converts to one.
    released.clear();
    SecretBytes::SetReleaseObserver([](const unsigned char* data, std::size_t size) {
        released.append(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    });
    // Clears the observer if an assertion ends the test early, so it does not outlive this test.
    const auto stopObserving = qScopeGuard([] { SecretBytes::SetReleaseObserver(nullptr); });
    vault.Lock();
    SecretBytes::SetReleaseObserver(nullptr);
    EXPECT_TRUE(VaultServiceProbe::Key(vault).IsEmpty());
    // The released buffer held 32 zero bytes and never the live key, so the key was overwritten
    // before its memory was freed.
    EXPECT_TRUE(released.contains(QByteArray(32, '\0')));
    EXPECT_FALSE(released.contains(liveKey));
    EXPECT_FALSE(vault.IsUnlocked());
    // Three signals in all: the first Lock, the add of Ann, and this Lock. Create emits none.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_THROW(vault.GetAll(), InvalidOperationError);
    // Lock empties memory only; the file stays and unlocks again with its contents.
    EXPECT_TRUE(vault.VaultExists());
    EXPECT_TRUE(RunSync(vault.UnlockAsync(Password)));
    EXPECT_EQ(Names(vault.GetAll()), QStringList{"Ann"});
}

// Reset emits Changed once, locks and deletes the file. A second Reset with no file left does not
// throw.
TEST_F(VaultServiceTest, ResetLocksAndDeletesTheFile) {
    RunSync(vault.CreateAsync(Password));
    QSignalSpy changed(&vault, &VaultService::Changed);
    RunSync(vault.ResetAsync());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(vault.IsUnlocked());
    EXPECT_FALSE(vault.VaultExists());
    RunSync(vault.ResetAsync()); // nothing left to delete
    RunSync(vault.CreateAsync(Password));
    EXPECT_TRUE(vault.VaultExists());
}

// All 20 tasks are created before any is run, so their saves can overlap. The names are padded to
// c00 to c19, so each one differs.
TEST_F(VaultServiceTest, OverlappingSavesEndWithTheLatestContents) {
    RunSync(vault.CreateAsync(Password));
    std::vector<QCoro::Task<>> saves;
    for (int i = 0; i < 20; ++i)
        saves.push_back(
            vault.AddOrUpdateAsync(MakeContact(QStringLiteral("c%1").arg(i, 2, 10, QChar('0')))));
    // Waiting on them in order; a separate reader then sees all 20 contacts, so no later save
    // wrote an older list.
    for (auto& save : saves)
        RunSync(std::move(save));
    VaultService reader;
    ASSERT_TRUE(RunSync(reader.UnlockAsync(Password)));
    EXPECT_EQ(reader.GetAll().size(), 20);
}

// A one-contact file used as the starting state by the save and unlock race tests.
const QByteArray AnnOnly =
    R"([{"Name":"Ann","Key":"k","CreatedAt":"2024-01-01T00:00:00Z","Note":null}])";

// The held tasks always run to their end, so that none outlives the vault when a step fails.

// A slow disk: a save under way when the vault is locked ends as a success after the unlock
// has begun. The unlock reads the file that save leaves, so the next save keeps its contact.
TEST_F(VaultServiceTest, AnUnlockWaitsForTheSaveUnderWayAndTheNextSaveKeepsIt) {
    WriteVaultWithOpenSsl(AnnOnly);
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    std::optional<QCoro::Task<>> xavier;
    std::optional<QCoro::Task<bool>> unlock;
    {
        // Holds saves once their bytes are written. Leaving this block ends slowDisk, after which
        // the held saves go on.
        HeldSaves slowDisk(HeldSaves::Step::Written);
        xavier.emplace(vault.AddOrUpdateAsync(MakeContact("Xavier")));
        EXPECT_TRUE(slowDisk.WaitUntilHeld(1));
        // Locked while Xavier's save is still held, so the unlock below starts from a locked
        // vault.
        vault.Lock();
        unlock.emplace(vault.UnlockAsync(Password));
        // The unlock is waiting for the held save rather than reading the file now, and meanwhile
        // the vault stays locked.
        EXPECT_TRUE(slowDisk.WaitUntilReadsWait());
        EXPECT_FALSE(vault.IsUnlocked());
    }
    EXPECT_NO_THROW(RunSync(std::move(*xavier)));
    // The unlock read the file Xavier's save left, so Xavier is in memory and the next save writes
    // all three names.
    ASSERT_TRUE(RunSync(std::move(*unlock)));
    EXPECT_EQ(Names(vault.GetAll()), QStringList({"Ann", "Xavier"}));
    RunSync(vault.AddOrUpdateAsync(MakeContact("Yvonne")));
    EXPECT_EQ(NamesInTheFile(), QStringList({"Ann", "Xavier", "Yvonne"}));
}

// An unlock of the open vault that a save overtakes between its read and its install reads
// again: the contents it installs are those the save wrote, not the older ones it read.
TEST_F(VaultServiceTest, AnUnlockOvertakenByASaveReadsTheSavedFile) {
    // Here the vault stays open, so the unlock replaces contents that are already there.
    WriteVaultWithOpenSsl(AnnOnly);
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    std::optional<QCoro::Task<>> bert;
    std::optional<QCoro::Task<bool>> unlock;
    std::optional<QCoro::Task<>> zed;
    {
        // Holds each save once its bytes are written. The counts passed to the waits below are
        // totals reached so far.
        HeldSaves slowDisk(HeldSaves::Step::Written);
        bert.emplace(vault.AddOrUpdateAsync(MakeContact("Bert")));
        EXPECT_TRUE(slowDisk.WaitUntilHeld(1));
        unlock.emplace(vault.UnlockAsync(Password));
        // The unlock's read is now waiting behind Bert's held save.
        EXPECT_TRUE(slowDisk.WaitUntilReadsWait(1));
        // Behind Bert's save; the unlock reads the file Bert's leaves while this one is held.
        zed.emplace(vault.AddOrUpdateAsync(MakeContact("Zed")));
        // Lets Bert's save finish, so Zed's save becomes the second held one, and the unlock waits
        // again behind it.
        slowDisk.ReleaseOne();
        EXPECT_TRUE(slowDisk.WaitUntilHeld(2));
        // A second wait by the unlock means it read again after Zed's save, rather than installing
        // what it read after Bert alone.
        EXPECT_TRUE(slowDisk.WaitUntilReadsWait(2));
    }
    EXPECT_NO_THROW(RunSync(std::move(*bert)));
    EXPECT_NO_THROW(RunSync(std::move(*zed)));
    ASSERT_TRUE(RunSync(std::move(*unlock)));
    // Both saves are in the installed contents, and the next save keeps them.
    EXPECT_EQ(Names(vault.GetAll()), QStringList({"Ann", "Bert", "Zed"}));
    RunSync(vault.AddOrUpdateAsync(MakeContact("Yvonne")));
    EXPECT_EQ(NamesInTheFile(), QStringList({"Ann", "Bert", "Zed", "Yvonne"}));
}

// An unlock waits for a save that then fails no longer than the save runs, and reads what
// is there: here a folder in the vault's place, which opens nothing.
TEST_F(VaultServiceTest, AnUnlockWaitingForASaveThatFailsAnswersWhenItEnds) {
    // The save fails because a folder takes the vault's place, and the waiting unlock then finds
    // only that folder.
    WriteVaultWithOpenSsl(AnnOnly);
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    std::optional<QCoro::Task<>> bob;
    std::optional<QCoro::Task<bool>> unlock;
    {
        HeldSaves slowDisk(HeldSaves::Step::Written);
        bob.emplace(vault.AddOrUpdateAsync(MakeContact("Bob")));
        EXPECT_TRUE(slowDisk.WaitUntilHeld(1));
        // The save's new file can no longer take the vault's place.
        EXPECT_TRUE(QFile::remove(Path()));
        // A folder now stands at the vault's path, so the held save's new file cannot replace it.
        EXPECT_TRUE(QDir().mkdir(Path()));
        vault.Lock();
        unlock.emplace(vault.UnlockAsync(Password));
        EXPECT_TRUE(slowDisk.WaitUntilReadsWait());
    }
    // The save reports its failure as a runtime_error once released.
    EXPECT_THROW(RunSync(std::move(*bob)), std::runtime_error);
    // The unlock ends as soon as the failed save does, answers false and leaves the vault locked.
    EXPECT_FALSE(RunSync(std::move(*unlock)));
    EXPECT_FALSE(vault.IsUnlocked());
    // The folder is removed so the data home can be cleared afterwards.
    ASSERT_TRUE(QDir().rmdir(Path()));
}

// Returns the error text of a failed creation, or "(created)", so a test can compare either with
// one expectation.
std::string CreateFailure(VaultService& vault, const QString& password) {
    try {
        RunSync(vault.CreateAsync(password));
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(created)";
}

// A creation whose save failed left no vault: it can be tried again, and succeeds once the
// cause is gone. A vault whose file was written is then protected as before.
TEST_F(VaultServiceTest, AFailedCreateSaveCanBeTriedAgain) {
    // A folder where the file should be, or a file where the application's folder should be. Both
    // must fail with the named reason.
    const struct {
        const char* Case;
        bool Folder; // a folder where the file should be, or a file where its folder should be
        const char* Reason;
    } cases[] = {
        {"a folder in the way of the file", true, "a folder is in the way"},
        {"a file in the way of the folder", false, "a file is in the way of its folder"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        // This TempDataHome replaces the fixture's for this round, and Path() follows it because
        // the service asks for the path each time.
        TempDataHome home;
        VaultService fresh;
        const QString blocker = item.Folder ? Path() : home.AppDataPath();
        if (item.Folder)
            ASSERT_TRUE(QDir().mkpath(blocker));
        else
            WriteFile(blocker, "x");
        // Two attempts show that a failed creation does not count as an existing vault.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::string failure = CreateFailure(fresh, Password);
            EXPECT_NE(failure.find(item.Reason), std::string::npos) << failure;
            // After a failed save the service is open with an empty list, yet it has no vault, so
            // Create may run again.
            EXPECT_TRUE(fresh.IsUnlocked());
            EXPECT_TRUE(fresh.GetAll().isEmpty());
            EXPECT_FALSE(fresh.VaultExists());
        }
        if (item.Folder)
            ASSERT_TRUE(QDir(blocker).removeRecursively());
        else
            ASSERT_TRUE(QFile::remove(blocker));

        // With the blocker gone, creation succeeds under a new password and writes the 63-byte
        // empty file.
        RunSync(fresh.CreateAsync(QStringLiteral("second")));
        EXPECT_EQ(ReadFileBytes(Path()).size(), M + 48);
        // The file is removed on purpose: the service still counts its written vault, so Create
        // must now refuse.
        ASSERT_TRUE(QFile::remove(Path()));
        // VaultExists stays true once the vault's file has been written, even after the file is
        // gone.
        EXPECT_TRUE(fresh.VaultExists());
        EXPECT_EQ(CreateFailure(fresh, Password), VaultService::VaultExistsMessage);
        RunSync(fresh.AddOrUpdateAsync(MakeContact("Ann")));
        fresh.Lock();
        EXPECT_TRUE(RunSync(fresh.UnlockAsync(QStringLiteral("second"))));
        EXPECT_EQ(Names(fresh.GetAll()), QStringList{"Ann"});
    }
}

// Contacts added to a vault whose file was never written are not dropped by a new creation.
TEST_F(VaultServiceTest, AnOpenVaultHoldingContactsCountsAsTheVaultWithoutItsFile) {
    // A folder at the vault's path makes every save fail.
    ASSERT_TRUE(QDir().mkpath(Path()));
    EXPECT_THROW(RunSync(vault.CreateAsync(Password)), std::runtime_error);
    // The add fails to save but keeps Ann in memory, and that is enough to make this open vault
    // count as existing.
    EXPECT_THROW(RunSync(vault.AddOrUpdateAsync(MakeContact("Ann"))), std::runtime_error);
    EXPECT_TRUE(vault.VaultExists());
    EXPECT_EQ(CreateFailure(vault, Password), VaultService::VaultExistsMessage);
    EXPECT_EQ(Names(vault.GetAll()), QStringList{"Ann"});
}

// Failed saves must change memory but neither the file nor Changed, and a later successful save
// must write the whole list.
TEST_F(VaultServiceTest, FailedSaveKeepsTheChangeInMemoryAndThePreviousFile) {
    RunSync(vault.CreateAsync(Password));
    RunSync(vault.AddOrUpdateAsync(MakeContact("Ann")));
    const QByteArray before = ReadFileBytes(Path());
    QSignalSpy changed(&vault, &VaultService::Changed);
    {
        // 64 bytes cannot hold a vault with any contact: the marker, salt and IV take 47, and the
        // encrypted JSON of one contact needs more than 17 bytes.
        FileSizeLimit full(64);
        EXPECT_THROW(RunSync(vault.AddOrUpdateAsync(MakeContact("Bob"))), std::runtime_error);
        // The delete also runs under the limit, so its save fails too, even though only Bob is
        // then left in memory.
        EXPECT_THROW(RunSync(vault.DeleteAsync("Ann")), std::runtime_error);
    }
    // Neither failed save emitted Changed, though both changes stay in memory, leaving Bob alone.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(Names(vault.GetAll()), QStringList{"Bob"});
    EXPECT_EQ(ReadFileBytes(Path()), before);
    // A failed save leaves no file behind in the folder besides the vault.
    EXPECT_EQ(QDir(dataHome.AppDataPath()).entryList(QDir::Files), QStringList{"contacts.vault"});
    {
        // A second service reads the unchanged file, which still holds Ann only.
        VaultService reader;
        ASSERT_TRUE(RunSync(reader.UnlockAsync(Password)));
        EXPECT_EQ(Names(reader.GetAll()), QStringList{"Ann"});
    }
    // The next successful save writes the whole current list.
    RunSync(vault.AddOrUpdateAsync(MakeContact("Cy")));
    VaultService reader;
    ASSERT_TRUE(RunSync(reader.UnlockAsync(Password)));
    EXPECT_EQ(Names(reader.GetAll()), QStringList({"Bob", "Cy"}));
}

// The vault is encrypted, yet no other local user may copy it: the folder the application
// creates is 0700, and every save writes the file 0600, narrowing one that was wider.
TEST_F(VaultServiceTest, FolderAndFileAreTheOwnersAlone) {
    // Under a umask of 022 plain creation would give 0755 and 0644, so 0700 and 0600 must be set
    // by the service itself. The guard restores the old mask.
    const mode_t previousMask = umask(022);
    const auto restoreMask = qScopeGuard([previousMask] { umask(previousMask); });
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        EXPECT_EQ(stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        return info.st_mode & 07777;
    };
    // The folder must not exist yet, so the 0700 mode checked below comes from the service
    // creating it.
    ASSERT_FALSE(QFileInfo::exists(dataHome.AppDataPath()));
    RunSync(vault.CreateAsync(Password));
    EXPECT_EQ(modeOf(dataHome.AppDataPath()), 0700u);
    EXPECT_EQ(modeOf(Path()), 0600u);

    // The file is widened by hand so the next save has to narrow it again.
    ASSERT_EQ(chmod(QFile::encodeName(Path()).constData(), 0644), 0);
    ASSERT_EQ(modeOf(Path()), 0644u);
    RunSync(vault.AddOrUpdateAsync(MakeContact("Ann")));
    // The save set 0600 again, and the folder stays 0700.
    EXPECT_EQ(modeOf(Path()), 0600u);
    EXPECT_EQ(modeOf(dataHome.AppDataPath()), 0700u);
    vault.Lock();
    EXPECT_TRUE(RunSync(vault.UnlockAsync(Password)));
    EXPECT_EQ(Names(vault.GetAll()), QStringList({"Ann"}));
}
