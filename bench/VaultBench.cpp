// Cost of the vault and the text cipher against the key derivation they cannot avoid, and
// how long the message page keeps the window from answering with a large message.
#include "pages/MessagePage/MessagePage.h"
#include "services/TextCipherService.h"
#include "services/VaultService.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>
#include <vector>

namespace {

const QString Password = QStringLiteral("benchmark password");
const QString ContactKey = QStringLiteral("benchmark contact key");
constexpr int VaultSize = 10'000;
// The plaintext length of the vault WriteLargeVault made last.
qsizetype LargeVaultPlaintextSize = 0;

void BarePbkdf2(int iterations) {
    unsigned char key[32];
    const QByteArray password = ContactKey.toUtf8();
    const QByteArray salt(16, 's');
    PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.constData()), 16, iterations,
                      EVP_sha256(), 32, key);
    benchmark::DoNotOptimize(key);
}

// A vault of VaultSize contacts, written directly with OpenSSL: saving it contact by
// contact would rewrite the whole file ten thousand times.
void WriteLargeVault() {
    nlohmann::ordered_json contacts = nlohmann::ordered_json::array();
    for (int i = 0; i < VaultSize; ++i) {
        contacts.push_back({{"Name", "Contact " + std::to_string(i)},
                            {"Key", VaultService::GenerateKey().toStdString()},
                            {"CreatedAt", "2024-05-06T07:08:09.1234567Z"},
                            {"Note", i % 2 ? nlohmann::ordered_json("a short note") : nullptr}});
    }
    const std::string plaintext = contacts.dump();
    LargeVaultPlaintextSize = static_cast<qsizetype>(plaintext.size());
    unsigned char salt[16], iv[16], key[32];
    RAND_bytes(salt, 16);
    RAND_bytes(iv, 16);
    const QByteArray password = Password.toUtf8();
    PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()), salt, 16,
                      VaultService::Iterations, EVP_sha256(), 32, key);
    QByteArray ciphertext(static_cast<qsizetype>(plaintext.size()) + 16, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(ciphertext.data());
    int written = 0, last = 0;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_EncryptUpdate(context, out, &written,
                      reinterpret_cast<const unsigned char*>(plaintext.data()),
                      static_cast<int>(plaintext.size()));
    EVP_EncryptFinal_ex(context, out + written, &last);
    EVP_CIPHER_CTX_free(context);
    ciphertext.truncate(written + last);

    QDir().mkpath(QFileInfo(VaultService::VaultFilePath()).absolutePath());
    QFile file(VaultService::VaultFilePath());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(VaultService::FileMagic + QByteArray(reinterpret_cast<char*>(salt), 16) +
               QByteArray(reinterpret_cast<char*>(iv), 16) + ciphertext);
}

const QString& Message() {
    static const QString message(1024, QChar('m'));
    return message;
}

void Pbkdf2_100k(benchmark::State& state) {
    for (auto _ : state)
        BarePbkdf2(TextCipherService::Iterations);
}

void Encrypt_1KiB(benchmark::State& state) {
    const TextCipherService cipher;
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.Encrypt(Message(), ContactKey));
}

void Decrypt_1KiB(benchmark::State& state) {
    const TextCipherService cipher;
    const QString encrypted = cipher.Encrypt(Message(), ContactKey);
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.Decrypt(encrypted, ContactKey));
}

void Pbkdf2_200k(benchmark::State& state) {
    for (auto _ : state)
        BarePbkdf2(VaultService::Iterations);
}

void Unlock_10000(benchmark::State& state) {
    WriteLargeVault();
    VaultService vault;
    for (auto _ : state) {
        if (!QCoro::waitFor(vault.UnlockAsync(Password)))
            state.SkipWithError("unlock failed");
    }
}

void AddOrUpdate_10000(benchmark::State& state) {
    WriteLargeVault();
    VaultService vault;
    if (!QCoro::waitFor(vault.UnlockAsync(Password))) {
        state.SkipWithError("unlock failed");
        return;
    }
    for (auto _ : state) {
        auto contact = std::make_shared<Contact>();
        contact->Name = QStringLiteral("Contact 5000");
        contact->Key = ContactKey;
        QCoro::waitFor(vault.AddOrUpdateAsync(contact));
    }
}

// The floor under a save: one AES-256-CBC pass and one crash-safe write of a vault's bytes.
class BareSave {
public:
    BareSave()
        : _plaintext(LargeVaultPlaintextSize, 'x'),
          _ciphertext(_plaintext.size() + 16, Qt::Uninitialized),
          _path(QFileInfo(VaultService::VaultFilePath()).absoluteDir().filePath("bare")) {
        RAND_bytes(_key, 32);
    }

    bool Run() {
        unsigned char iv[16];
        RAND_bytes(iv, 16);
        auto* out = reinterpret_cast<unsigned char*>(_ciphertext.data());
        int written = 0, last = 0;
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, _key, iv);
        EVP_EncryptUpdate(context, out, &written,
                          reinterpret_cast<const unsigned char*>(_plaintext.constData()),
                          static_cast<int>(_plaintext.size()));
        EVP_EncryptFinal_ex(context, out + written, &last);
        EVP_CIPHER_CTX_free(context);
        // What any save that survives a crash must do: a new file, synced, renamed over the
        // old one, the folder synced.
        const QByteArray bytes =
            VaultService::FileMagic + QByteArray(32, 's') + _ciphertext.left(written + last);
        const QByteArray temp = QFile::encodeName(_path + ".tmp");
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const bool synced =
            ::write(fd, bytes.constData(), bytes.size()) == bytes.size() && ::fsync(fd) == 0;
        ::close(fd);
        if (!synced || ::rename(temp.constData(), QFile::encodeName(_path).constData()) != 0)
            return false;
        const int folder = ::open(QFile::encodeName(QFileInfo(_path).absolutePath()).constData(),
                                  O_RDONLY | O_CLOEXEC);
        ::fsync(folder);
        ::close(folder);
        return true;
    }

private:
    QByteArray _plaintext;
    QByteArray _ciphertext;
    unsigned char _key[32];
    QString _path;
};

void BareSave_10000(benchmark::State& state) {
    WriteLargeVault();
    BareSave save;
    for (auto _ : state) {
        if (!save.Run())
            state.SkipWithError("write failed");
    }
}

BENCHMARK(Pbkdf2_100k)->Unit(benchmark::kMillisecond);
BENCHMARK(Encrypt_1KiB)->Unit(benchmark::kMillisecond);
BENCHMARK(Decrypt_1KiB)->Unit(benchmark::kMillisecond);
BENCHMARK(Pbkdf2_200k)->Unit(benchmark::kMillisecond);
BENCHMARK(Unlock_10000)->Unit(benchmark::kMillisecond);
BENCHMARK(AddOrUpdate_10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareSave_10000)->Unit(benchmark::kMillisecond);

using Clock = std::chrono::steady_clock;

double MillisecondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time of this process: what a computation costs, without the time it waited
// for a processor that other programs held.
double ProcessorMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double ProcessorMillisecondsOf(const std::function<void()>& work) {
    const double start = ProcessorMilliseconds();
    work();
    return ProcessorMilliseconds() - start;
}

// A ratio whose two sides take turns (baseline, measured, baseline, measured, ...), each
// side's fastest run kept: a clock that changes speed meanwhile moves both alike, and the
// fastest run is the one least disturbed by the rest of the machine.
struct Ratio {
    double Value = 0;
    double Measured = 0; // fastest run, ms
    double Baseline = 0;
    double LowestPair = 0; // the spread of the ratio over the single pairs
    double HighestPair = 0;
};

enum class Cost { Processor, Wall };

// Processor time for work that only computes; wall time for work that waits for the disk.
Ratio Interleaved(int rounds, const std::function<void()>& measured,
                  const std::function<void()>& baseline, Cost cost = Cost::Processor) {
    const auto timeOf = cost == Cost::Processor ? ProcessorMillisecondsOf : MillisecondsOf;
    measured(); // warm caches and the allocator first
    baseline();
    Ratio ratio;
    ratio.Measured = ratio.Baseline = 1e300;
    ratio.LowestPair = 1e300;
    // At least `rounds` pairs, and on until neither fastest run has improved by more than
    // half a percent for `rounds` pairs (a burst of load elsewhere can hold one side off its
    // floor for a while), at most ten times as many.
    int quiet = 0;
    for (int round = 0; round < rounds * 10 && (round < rounds || quiet < rounds); ++round) {
        const double base = timeOf(baseline);
        const double time = timeOf(measured);
        const bool improved = base < ratio.Baseline * 0.995 || time < ratio.Measured * 0.995;
        quiet = improved ? 0 : quiet + 1;
        ratio.Baseline = std::min(ratio.Baseline, base);
        ratio.Measured = std::min(ratio.Measured, time);
        ratio.LowestPair = std::min(ratio.LowestPair, time / base);
        ratio.HighestPair = std::max(ratio.HighestPair, time / base);
    }
    ratio.Value = ratio.Measured / ratio.Baseline;
    return ratio;
}

void PrintRatio(const char* label, const Ratio& ratio, double limit) {
    const bool ok = ratio.Value < limit;
    std::printf("%-48s %7.3f  (limit %.2f) %-4s  fastest %.2f / %.2f ms, pairs %.3f..%.3f\n", label,
                ratio.Value, limit, ok ? "ok" : "OVER", ratio.Measured, ratio.Baseline,
                ratio.LowestPair, ratio.HighestPair);
}

void PrintRatios() {
    std::printf("\nRatios, interleaved, fastest run of each side:\n");
    const TextCipherService cipher;
    const QString encrypted = cipher.Encrypt(Message(), ContactKey);
    PrintRatio("Encrypt 1 KiB / PBKDF2 100,000",
               Interleaved(
                   20, [&] { benchmark::DoNotOptimize(cipher.Encrypt(Message(), ContactKey)); },
                   [] { BarePbkdf2(TextCipherService::Iterations); }),
               1.05);
    PrintRatio("Decrypt 1 KiB / PBKDF2 100,000",
               Interleaved(
                   20, [&] { benchmark::DoNotOptimize(cipher.Decrypt(encrypted, ContactKey)); },
                   [] { BarePbkdf2(TextCipherService::Iterations); }),
               1.05);

    WriteLargeVault();
    VaultService vault;
    PrintRatio("UnlockAsync 10,000 contacts / PBKDF2 200,000",
               Interleaved(
                   15, [&] { QCoro::waitFor(vault.UnlockAsync(Password)); },
                   [] { BarePbkdf2(VaultService::Iterations); }),
               1.25);
    auto contact = std::make_shared<Contact>();
    contact->Name = QStringLiteral("Contact 5000");
    contact->Key = ContactKey;
    BareSave save;
    const Ratio add = Interleaved(
        50, [&] { QCoro::waitFor(vault.AddOrUpdateAsync(contact)); }, [&] { save.Run(); },
        Cost::Wall);
    PrintRatio("AddOrUpdateAsync 10,000 / bare encrypt + write", add, 2.5);
    std::printf("%-48s %7.2f ms  (limit 50 ms) %s\n", "AddOrUpdateAsync on 10,000 contacts",
                add.Measured, add.Measured < 50 ? "ok" : "OVER");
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

    QPlainTextEdit* Editor(const char* name) const {
        return page->findChild<QPlainTextEdit*>(QString::fromLatin1(name));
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
    fixture.Editor("InputEditor")->setPlainText(LargeMessage(bytes));
    QTest::qWait(100);
    auto* button = fixture.page->findChild<QPushButton*>("EncryptButton");
    return LongestStallMs(
        [button] { button->click(); },
        [&] { return fixture.Status().startsWith(MessagePage::EncryptedPrefix); });
}

// A received encrypted text is one line of Base64; a letter has lines of words.
QString OneLine(qsizetype bytes) {
    QByteArray random(bytes * 3 / 4, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char*>(random.data()), static_cast<int>(random.size()));
    return QString::fromLatin1(random.toBase64());
}

double PasteStallMs(const QString& text) {
    MessagePageFixture fixture;
    QPlainTextEdit* input = fixture.Editor("InputEditor");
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
        if (limited)
            std::printf("%-48s %8.0f ms  (limit 300 ms) %s\n", label, ms,
                        ms <= 300 ? "ok" : "OVER");
        else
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    PrintStalls();
    return 0;
}
