// Cost of the vault and the text cipher against the key derivation they cannot avoid.
#include "services/TextCipherService.h"
#include "services/VaultService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/rand.h>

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

// The floor under a save: one AES-256-CBC pass and one QSaveFile write of a vault's bytes.
void BareSave_10000(benchmark::State& state) {
    WriteLargeVault();
    QByteArray plaintext(LargeVaultPlaintextSize, 'x');
    unsigned char key[32], iv[16];
    RAND_bytes(key, 32);
    QByteArray ciphertext(plaintext.size() + 16, Qt::Uninitialized);
    const QString path = QFileInfo(VaultService::VaultFilePath()).absoluteDir().filePath("bare");
    for (auto _ : state) {
        RAND_bytes(iv, 16);
        auto* out = reinterpret_cast<unsigned char*>(ciphertext.data());
        int written = 0, last = 0;
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv);
        EVP_EncryptUpdate(context, out, &written,
                          reinterpret_cast<const unsigned char*>(plaintext.constData()),
                          static_cast<int>(plaintext.size()));
        EVP_EncryptFinal_ex(context, out + written, &last);
        EVP_CIPHER_CTX_free(context);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(VaultService::FileMagic + QByteArray(32, 's') +
                       ciphertext.left(written + last)) < 0 ||
            !file.commit())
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

// Prints the usual table, then the ratios and limits that matter.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                _milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n");
        Ratio("Encrypt 1 KiB / PBKDF2 100,000", "Encrypt_1KiB", "Pbkdf2_100k", 1.05);
        Ratio("Decrypt 1 KiB / PBKDF2 100,000", "Decrypt_1KiB", "Pbkdf2_100k", 1.05);
        Ratio("UnlockAsync 10,000 contacts / PBKDF2 200,000", "Unlock_10000", "Pbkdf2_200k", 1.25);
        Ratio("AddOrUpdateAsync 10,000 / bare encrypt + write", "AddOrUpdate_10000",
              "BareSave_10000", 2.5);
        const double add = Time("AddOrUpdate_10000");
        std::printf("%-48s %8.2f ms  (limit 50 ms)  %s\n", "AddOrUpdateAsync on 10,000 contacts",
                    add, add >= 0 && add < 50 ? "ok" : "OVER");
    }

private:
    double Time(const std::string& name) const {
        const auto found = _milliseconds.find(name);
        return found == _milliseconds.end() ? -1 : found->second;
    }

    void Ratio(const char* label, const std::string& measured, const std::string& baseline,
               double limit) const {
        const double ratio = Time(measured) / Time(baseline);
        std::printf("%-48s %8.3f     (limit %.2f)   %s\n", label, ratio, limit,
                    Time(measured) >= 0 && Time(baseline) > 0 && ratio < limit ? "ok" : "OVER");
    }

    std::map<std::string, double> _milliseconds;
};

} // namespace

int main(int argc, char** argv) {
    // Never touch the user's own vault: the data directory is a throw-away folder.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    QCoreApplication::setApplicationName(QStringLiteral("Tovrani"));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
