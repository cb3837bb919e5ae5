/*
 * Keeps the application PIN as a Base64 SHA-256 digest plus a Base64 salt in the secure storage,
 * and offers the device's biometric check beside it. SetPinAsync draws a fresh salt through
 * NewSalt, hashes with HashPin and writes the digest, then the salt. VerifyPinAsync reads both
 * back and repeats the hash, and ResetAsync removes both. Every method but SetPinAsync turns
 * failures into false or a quiet completion.
 */
#include "services/PinService.h"

#include "core/Base64.h"
#include "core/CryptoPrimitives.h"
#include "core/SecretBytes.h"
#include "device/SecureStorage.h"
#include "services/BiometricService.h"

#include <cstring>
#include <exception>
#include <openssl/evp.h>
#include <stdexcept>

QCoro::Task<bool> PinService::HasPinAsync() {
    try {
        const auto storage = SecureStorage::Default();
        const auto hash = co_await storage->GetAsync(PinHashKey);
        co_return hash.has_value() && !hash->isEmpty();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> PinService::SetPinAsync(QString pin) {
    QString failure;
    try {
        const auto storage = SecureStorage::Default();
        const QByteArray salt = NewSalt();
        const QString hash = HashPin(pin, salt);

        // The two writes are not atomic. Should the salt fail after the digest was written,
        // the old digest goes back, so the PIN that worked before still works (or no PIN is
        // set) rather than a digest that no salt matches.
        std::optional<QString> previousHash;
        // Stays false when reading the old digest fails. Both a failed read and a read that finds
        // nothing lead to removing the digest if the salt write fails later.
        bool previousKnown = false;
        try {
            previousHash = co_await storage->GetAsync(PinHashKey);
            previousKnown = true;
        } catch (...) {
        }

        // A failure here goes straight to the outer catch, with no rollback attempted.
        co_await storage->SetAsync(PinHashKey, hash);
        try {
            co_await storage->SetAsync(PinSaltKey, Base64::Encode(salt));
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        if (failure.isNull())
            co_return;
        // Errors of the rollback are swallowed so that the salt's failure is the one reported.
        try {
            if (previousKnown && previousHash)
                co_await storage->SetAsync(PinHashKey, *previousHash);
            else
                co_await storage->RemoveAsync(PinHashKey);
        } catch (...) {
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // Reached only with a failure message, either from the salt write after the rollback or from
    // the outer catch.
    throw std::runtime_error((SetPinErrorPrefix + failure).toStdString());
}

QCoro::Task<bool> PinService::VerifyPinAsync(QString pin) {
    try {
        const auto storage = SecureStorage::Default();
        const auto hash = co_await storage->GetAsync(PinHashKey);
        const auto saltText = co_await storage->GetAsync(PinSaltKey);
        // A missing or empty digest or salt means no PIN is set, so every PIN is rejected.
        if (!hash || hash->isEmpty() || !saltText || saltText->isEmpty())
            co_return false;
        const auto salt = Base64::TryDecode(*saltText);
        if (!salt)
            co_return false;
        // Both sides are Base64 text, where letters differ by case, hence the case-sensitive
        // comparison.
        co_return HashPin(pin, *salt).compare(*hash, Qt::CaseSensitive) == 0;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> PinService::ResetAsync() {
    try {
        const auto storage = SecureStorage::Default();
        co_await storage->RemoveAsync(PinHashKey);
        co_await storage->RemoveAsync(PinSaltKey);
    } catch (...) {
    }
}

QCoro::Task<bool> PinService::IsBiometricAvailableAsync() {
    try {
        co_return co_await BiometricService::GetAvailabilityAsync() ==
            BiometricAvailability::Available;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> PinService::AuthenticateWithBiometricsAsync() {
    try {
        // When no check is available, no prompt is shown and the answer is no. Any result but
        // Succeeded also answers no.
        if (!co_await IsBiometricAvailableAsync())
            co_return false;
        BiometricRequest request;
        request.Title = BiometricTitle;
        request.Subtitle = BiometricSubtitle;
        request.Description = BiometricDescription;
        request.FallbackTitle = PinService::FallbackTitle;
        request.CancelTitle = PinService::CancelTitle;
        const BiometricResult result =
            co_await BiometricService::AuthenticateAsync(std::move(request));
        co_return result.Status == BiometricStatus::Succeeded;
    } catch (...) {
        co_return false;
    }
}

QByteArray PinService::NewSalt() {
    return CryptoPrimitives::RandomBytes(static_cast<int>(SaltLength));
}

QString PinService::HashPin(const QString& pin, const QByteArray& salt) {
    QByteArray pinBytes = pin.toUtf8();
    // The digest input holds the PIN, so it lives in memory that is wiped after use.
    SecretBytes input(static_cast<std::size_t>(pinBytes.size() + salt.size()));
    if (!pinBytes.isEmpty())
        std::memcpy(input.Data(), pinBytes.constData(), static_cast<std::size_t>(pinBytes.size()));
    // The PIN's UTF-8 copy is wiped as soon as it has been copied into the wiped buffer.
    SecretBytes::WipeByteArray(pinBytes);
    if (!salt.isEmpty())
        std::memcpy(input.Data() + (input.Size() - static_cast<std::size_t>(salt.size())),
                    salt.constData(), static_cast<std::size_t>(salt.size()));

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(input.Data(), input.Size(), digest, &digestLength, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("The SHA-256 digest failed.");
    return Base64::Encode(
        QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(digestLength)));
}
