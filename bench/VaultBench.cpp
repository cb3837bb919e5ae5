// Cost of the vault and the text cipher against the key derivation they cannot avoid, and
// how long the message page keeps the window from answering with a large message. Exits
// non-zero when a figure is over its limit.
#include "core/CryptoPrimitives.h"
#include "pages/MessagePage/MessagePage.h"
#include "services/ContactsJsonWriter.h"
#include "services/TextCipherService.h"
#include "services/VaultService.h"
#include "toolkit/LongLineEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <alloca.h>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <random>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

const QString Password = QStringLiteral("benchmark password");
const QString ContactKey = QStringLiteral("benchmark contact key");
constexpr int VaultSize = 10'000;
// The plaintext length of the vault WriteLargeVault made last.
qsizetype LargeVaultPlaintextSize = 0;
// Whether any figure was over its limit.
bool AnyOver = false;

// Keeps the compiler from dropping work whose result nothing reads.
template <typename T> void KeepResult(const T& value) {
    asm volatile("" : : "r"(&value) : "memory");
}

void Require(bool holds, const char* what) {
    if (!holds)
        throw std::runtime_error(what);
}

void BarePbkdf2(int iterations) {
    unsigned char key[32];
    const QByteArray password = ContactKey.toUtf8();
    const QByteArray salt(16, 's');
    Require(PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                              reinterpret_cast<const unsigned char*>(salt.constData()), 16,
                              iterations, EVP_sha256(), 32, key) == 1,
            "PBKDF2 failed");
    KeepResult(key);
}

// A vault of VaultSize contacts, in the vault's own format and written by its own JSON
// writer, made in one go: saving it contact by contact would rewrite the whole file ten
// thousand times.
void WriteLargeVault() {
    const std::optional<UtcDateTime> createdAt =
        UtcDateTime::TryParseIso8601(QStringLiteral("2024-05-06T07:08:09.1234567Z"));
    Require(createdAt.has_value(), "the creation time does not parse");
    QList<std::shared_ptr<Contact>> contacts;
    for (int i = 0; i < VaultSize; ++i) {
        auto contact = std::make_shared<Contact>();
        contact->Name = QStringLiteral("Contact %1").arg(i);
        contact->Key = VaultService::GenerateKey();
        contact->CreatedAt = *createdAt;
        if (i % 2)
            contact->Note = QStringLiteral("a short note");
        contacts.append(contact);
    }
    const QByteArray plaintext = ContactsJsonWriter::Write(contacts);
    LargeVaultPlaintextSize = plaintext.size();
    const QByteArray salt = CryptoPrimitives::RandomBytes(VaultService::SaltSize);
    const QByteArray iv = CryptoPrimitives::RandomBytes(VaultService::IvSize);
    const SecretBytes key = CryptoPrimitives::DeriveKey(Password, salt, VaultService::Iterations);
    const QByteArray ciphertext = CryptoPrimitives::AesCbcEncrypt(plaintext, key, iv);

    Require(QDir().mkpath(QFileInfo(VaultService::VaultFilePath()).absolutePath()),
            "cannot make the data folder");
    QFile file(VaultService::VaultFilePath());
    const QByteArray bytes = VaultService::FileMagic + salt + iv + ciphertext;
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                file.write(bytes) == bytes.size() && file.flush(),
            "cannot write the vault");
}

const QString& Message() {
    static const QString message(1024, QChar('m'));
    return message;
}

// The floor under a save: one AES-256-CBC pass and one crash-safe write of a vault's bytes,
// handed to a worker thread and awaited as the vault hands its writes over.
class BareSave {
public:
    BareSave()
        : _plaintext(LargeVaultPlaintextSize, 'x'),
          _ciphertext(_plaintext.size() + 16, Qt::Uninitialized),
          _path(QFileInfo(VaultService::VaultFilePath()).absoluteDir().filePath("bare")) {
        Require(RAND_bytes(_key, 32) == 1, "no random bytes");
    }

    bool Run() {
        unsigned char iv[16];
        Require(RAND_bytes(iv, 16) == 1, "no random bytes");
        auto* out = reinterpret_cast<unsigned char*>(_ciphertext.data());
        int written = 0, last = 0;
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        const bool encrypted =
            context != nullptr &&
            EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, _key, iv) == 1 &&
            EVP_EncryptUpdate(context, out, &written,
                              reinterpret_cast<const unsigned char*>(_plaintext.constData()),
                              static_cast<int>(_plaintext.size())) == 1 &&
            EVP_EncryptFinal_ex(context, out + written, &last) == 1;
        EVP_CIPHER_CTX_free(context);
        Require(encrypted, "AES failed");
        const QByteArray bytes =
            VaultService::FileMagic + QByteArray(32, 's') + _ciphertext.left(written + last);
        return QCoro::waitFor([](QString path, QByteArray bytes) -> QCoro::Task<bool> {
            // GCC 12 destroys temporaries inside a co_await expression twice.
            const QFuture<bool> writing =
                QtConcurrent::run([path, bytes] { return Write(path, bytes); });
            co_return co_await writing;
        }(_path, bytes));
    }

private:
    // What any save that survives a crash must do: a new file, synced, renamed over the old
    // one, the folder synced.
    static bool Write(const QString& path, const QByteArray& bytes) {
        const QByteArray temp = QFile::encodeName(path + ".tmp");
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const bool synced =
            ::write(fd, bytes.constData(), bytes.size()) == bytes.size() && ::fsync(fd) == 0;
        ::close(fd);
        if (!synced || ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0)
            return false;
        const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                  O_RDONLY | O_CLOEXEC);
        ::fsync(folder);
        ::close(folder);
        return true;
    }

    QByteArray _plaintext;
    QByteArray _ciphertext;
    unsigned char _key[32];
    QString _path;
};

double Milliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Whose processor time a ratio counts; processor time leaves out the time spent waiting, for
// the disk or for a processor that other programs held.
enum class Counted {
    Process, // every thread: the vault reads its file on a worker
    // The thread that calls: where both sides hand the same write to a worker, what differs is
    // computed here, and the kernel's share of the write only scatters the figures.
    CallingThread,
};

struct Cost {
    double Processor = 0;
    double Wall = 0;
};

Cost CostOf(Counted counted, const std::function<void()>& work) {
    const clockid_t clock =
        counted == Counted::Process ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_THREAD_CPUTIME_ID;
    const double wall = Milliseconds(CLOCK_MONOTONIC);
    const double processor = Milliseconds(clock);
    work();
    return {Milliseconds(clock) - processor, Milliseconds(CLOCK_MONOTONIC) - wall};
}

// Where a run's stack lies moves its speed by a few percent (cache sets, addresses of the
// stack and the heap that alias), and a process keeps one place for its lifetime: each run
// starts its stack at another offset, both sides from the same spread of offsets.
[[gnu::noinline]] void RunAtStackOffset(std::size_t offset, const std::function<void()>& work) {
    auto* pad = static_cast<char*>(alloca(offset + 16));
    KeepResult(pad);
    work();
}

// Interpolated between the two nearest values.
double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (at - static_cast<double>(below)) * (values[above] - values[below]);
}

// A ratio of processor times: the median of the single pairs' ratios over `pairs` pairs of
// runs, baseline first in one pair and measured first in the next. The two runs of a pair
// come back to back, so a change of the machine's speed (other programs on the same cores, a
// clock that steps down) moves both alike. Its spread is the middle half of the pairs' ratios.
struct Ratio {
    double Value = 0;
    double Low = 0;
    double High = 0;
    double MeasuredMs = 0; // each side's median time as the ratio counts it
    double BaselineMs = 0;
    double MeasuredWallMs = 0; // the measured side's median time on the clock
    Counted Whose = Counted::Process;
};

Ratio Interleaved(int pairs, Counted counted, const std::function<void()>& measured,
                  const std::function<void()>& baseline) {
    measured(); // warm caches and the allocator first
    baseline();
    std::vector<double> ratios, measuredMs, baselineMs, measuredWall;
    std::minstd_rand offsets(1);
    const auto shifted = [&offsets](const std::function<void()>& work) {
        const std::size_t offset = offsets() % 256 * 16;
        return [offset, &work] { RunAtStackOffset(offset, work); };
    };
    for (int pair = 0; pair < pairs; ++pair) {
        Cost base, time;
        if (pair % 2 == 0) {
            base = CostOf(counted, shifted(baseline));
            time = CostOf(counted, shifted(measured));
        } else {
            time = CostOf(counted, shifted(measured));
            base = CostOf(counted, shifted(baseline));
        }
        ratios.push_back(time.Processor / base.Processor);
        measuredMs.push_back(time.Processor);
        baselineMs.push_back(base.Processor);
        measuredWall.push_back(time.Wall);
    }
    Ratio ratio;
    ratio.Value = Quantile(ratios, 0.5);
    ratio.Low = Quantile(ratios, 0.25);
    ratio.High = Quantile(ratios, 0.75);
    ratio.MeasuredMs = Quantile(measuredMs, 0.5);
    ratio.BaselineMs = Quantile(baselineMs, 0.5);
    ratio.MeasuredWallMs = Quantile(measuredWall, 0.5);
    ratio.Whose = counted;
    return ratio;
}

void PrintRatio(const char* label, const Ratio& ratio, double limit) {
    const bool over = ratio.Value >= limit;
    AnyOver = AnyOver || over;
    std::printf("%-48s %7.3f  (limit %.2f) %-4s  %s, %.2f / %.2f ms, pairs %.3f..%.3f\n", label,
                ratio.Value, limit, over ? "OVER" : "ok",
                ratio.Whose == Counted::Process ? "process" : "calling thread", ratio.MeasuredMs,
                ratio.BaselineMs, ratio.Low, ratio.High);
}

void PrintRatios() {
    std::printf("Ratios of processor time, each the median of interleaved pairs (whose time, each "
                "side's median time, the middle half of the single pairs' ratios):\n");
    WriteLargeVault();
    VaultService vault;
    Require(QCoro::waitFor(vault.UnlockAsync(Password)), "the large vault does not unlock");
    auto contact = std::make_shared<Contact>();
    contact->Name = QStringLiteral("Contact 5000");
    contact->Key = ContactKey;
    BareSave save;
    // Both sides hand the same crash-safe write to a worker and wait for it: what differs is
    // computed on the calling thread, and the kernel's share of the write only scatters the
    // figures. It runs before the unlocks, which scatter the heap it walks.
    const Ratio saving = Interleaved(
        200, Counted::CallingThread, [&] { QCoro::waitFor(vault.AddOrUpdateAsync(contact)); },
        [&] { Require(save.Run(), "the bare write failed"); });
    PrintRatio("AddOrUpdateAsync 10,000 / bare encrypt + write", saving, 3.0);
    const bool slowSave = saving.MeasuredWallMs >= 50;
    AnyOver = AnyOver || slowSave;
    std::printf("%-48s %7.2f ms  (limit 50 ms) %s\n", "AddOrUpdateAsync on 10,000 contacts, median",
                saving.MeasuredWallMs, slowSave ? "OVER" : "ok");

    const TextCipherService cipher;
    const QString encrypted = cipher.Encrypt(Message(), ContactKey);
    Require(!encrypted.isEmpty(), "encryption failed");
    PrintRatio(
        "Encrypt 1 KiB / PBKDF2 100,000",
        Interleaved(
            80, Counted::Process,
            [&] { Require(!cipher.Encrypt(Message(), ContactKey).isEmpty(), "encryption failed"); },
            [] { BarePbkdf2(TextCipherService::Iterations); }),
        1.05);
    PrintRatio(
        "Decrypt 1 KiB / PBKDF2 100,000",
        Interleaved(
            80, Counted::Process,
            [&] { Require(!cipher.Decrypt(encrypted, ContactKey).isEmpty(), "decryption failed"); },
            [] { BarePbkdf2(TextCipherService::Iterations); }),
        1.05);
    PrintRatio("UnlockAsync 10,000 contacts / PBKDF2 200,000",
               Interleaved(
                   80, Counted::Process,
                   [&] { Require(QCoro::waitFor(vault.UnlockAsync(Password)), "unlock failed"); },
                   [] { BarePbkdf2(VaultService::Iterations); }),
               1.25);
}

// The longest time the event loop could not run while `action` runs and the window then
// settles: a zero-interval timer notes each turn of the loop, and the longest gap between
// two turns is the longest time a click or a repaint would have waited.
double LongestStallMs(const std::function<void()>& action, const std::function<bool()>& done) {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QEventLoop loop;
    // Lazy layout and painting come after the action's own work: wait until the page is done
    // and then for a quiet half second.
    qint64 doneAt = -1;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (doneAt < 0 && done())
            doneAt = now;
        if ((doneAt >= 0 && now - doneAt > 500'000'000) || now > 120'000'000'000)
            loop.quit();
    });
    clock.start();
    ticker.start();
    watcher.start();
    QTimer::singleShot(0, action);
    loop.exec();
    Require(doneAt >= 0, "the message page did not finish within two minutes");
    return static_cast<double>(longest) / 1e6;
}

// The message page in a window, on an open vault with one contact.
struct MessagePageFixture {
    std::shared_ptr<VaultService> vault = std::make_shared<VaultService>();
    std::unique_ptr<MessagePage> page;

    MessagePageFixture() {
        QFile::remove(VaultService::VaultFilePath());
        QCoro::waitFor(vault->CreateAsync(Password));
        page = std::make_unique<MessagePage>(std::make_shared<TextCipherService>(), vault);
        page->resize(420, 780);
        page->show();
        (void)QTest::qWaitForWindowExposed(page.get());
        auto contact = std::make_shared<Contact>();
        contact->Name = QStringLiteral("Bob");
        contact->Key = ContactKey;
        QCoro::waitFor(vault->AddOrUpdateAsync(contact));
        QTest::qWait(50); // the refresh that selects Bob
    }

    LongLineEditor* Editor(const char* name) const {
        return page->findChild<LongLineEditor*>(QString::fromLatin1(name));
    }
    QString Status() const { return page->findChild<QLabel*>("StatusLabel")->text(); }
};

QString LargeMessage(qsizetype bytes) {
    // Words and line ends as a long letter has them, all ASCII: one character is one byte.
    static const QString line = QStringLiteral(
        "The quick brown fox jumps over the lazy dog, and then over it again and again.\n");
    QString text;
    text.reserve(bytes);
    while (text.size() + line.size() <= bytes)
        text += line;
    text += QString(bytes - text.size(), QLatin1Char('x'));
    return text;
}

double EncryptAndShowStallMs(qsizetype bytes) {
    MessagePageFixture fixture;
    fixture.Editor("InputEditor")->SetText(LargeMessage(bytes));
    QTest::qWait(100);
    auto* button = fixture.page->findChild<QPushButton*>("EncryptButton");
    return LongestStallMs(
        [button] { button->click(); },
        [&] { return fixture.Status().startsWith(MessagePage::EncryptedPrefix); });
}

// A received encrypted text is one line of Base64; a letter has lines of words.
QString OneLine(qsizetype bytes) {
    QByteArray random(bytes * 3 / 4, Qt::Uninitialized);
    Require(RAND_bytes(reinterpret_cast<unsigned char*>(random.data()),
                       static_cast<int>(random.size())) == 1,
            "no random bytes");
    return QString::fromLatin1(random.toBase64());
}

double PasteStallMs(const QString& text) {
    MessagePageFixture fixture;
    LongLineEditor* input = fixture.Editor("InputEditor");
    QGuiApplication::clipboard()->setText(text);
    input->setFocus();
    return LongestStallMs(
        [input] { QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier); },
        [input, &text] { return input->document()->characterCount() >= text.size(); });
}

void PrintStalls() {
    std::printf("\nLongest event-loop stall of the message page:\n");
    constexpr qsizetype MiB = 1024 * 1024;
    const auto line = [](const char* label, double ms, bool limited) {
        if (limited) {
            AnyOver = AnyOver || ms > 300;
            std::printf("%-48s %8.0f ms  (limit 300 ms) %s\n", label, ms,
                        ms <= 300 ? "ok" : "OVER");
        } else
            std::printf("%-48s %8.0f ms  (aim under 3 s)\n", label, ms);
    };
    line("Encrypt 1 MB and show it", EncryptAndShowStallMs(MiB), true);
    line("Paste 1 MB (one encrypted line)", PasteStallMs(OneLine(MiB)), true);
    line("Paste 1 MB (a letter of short lines)", PasteStallMs(LargeMessage(MiB)), true);
    line("Encrypt 10 MB and show it", EncryptAndShowStallMs(10 * MiB), false);
    line("Paste 10 MB (one encrypted line)", PasteStallMs(OneLine(10 * MiB)), false);
    line("Paste 10 MB (a letter of short lines)", PasteStallMs(LargeMessage(10 * MiB)), false);
}

} // namespace

int main(int argc, char** argv) {
    // Never touch the user's own vault: the data directory is a throw-away folder.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setApplicationName(QStringLiteral("Tovrani"));
    QApplication app(argc, argv);
    try {
        PrintRatios();
        PrintStalls();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The benchmark failed: %s\n", error.what());
        return 2;
    }
    if (AnyOver) {
        std::printf("\nA figure is over its limit.\n");
        return 1;
    }
    return 0;
}
