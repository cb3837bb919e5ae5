#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// The application lock: a salted SHA-256 digest of the PIN in the secure storage, and the
// device's biometric check as the other way in. Accepts any text as a PIN, trims nothing and
// counts nothing; the pages own those rules. Keeps no state of its own.
class PinService {
public:
    static inline const QString PinHashKey = QStringLiteral("tovrani.pin.hash");
    static inline const QString PinSaltKey = QStringLiteral("tovrani.pin.salt");
    static constexpr qsizetype SaltLength = 32;

    static inline const QString SetPinErrorPrefix = QStringLiteral("Could not save the PIN: ");
    static inline const QString BiometricTitle = QStringLiteral("Unlock Tovrani");
    static inline const QString BiometricSubtitle = QStringLiteral("Confirm that it is you");
    static inline const QString BiometricDescription =
        QStringLiteral("Unlock Tovrani with your face or fingerprint.");
    // The prompt's fallback and cancel buttons; the unlock pages show the same texts.
    static inline const QString FallbackTitle = QStringLiteral("Type your PIN or password");
    static inline const QString CancelTitle = QStringLiteral("Cancel");

    PinService() = default;

    // Answers no on any failure.
    QCoro::Task<bool> HasPinAsync();
    // Raises std::runtime_error with SetPinErrorPrefix followed by the failure's message.
    QCoro::Task<> SetPinAsync(QString pin);
    // Answers no on any failure.
    QCoro::Task<bool> VerifyPinAsync(QString pin);
    // Completes normally whatever happens.
    QCoro::Task<> ResetAsync();
    // Answer no on any failure.
    QCoro::Task<bool> IsBiometricAvailableAsync();
    QCoro::Task<bool> AuthenticateWithBiometricsAsync();

    static QByteArray NewSalt();
    // Standard Base64 of SHA-256 over the PIN's UTF-8 bytes directly followed by the salt.
    static QString HashPin(const QString& pin, const QByteArray& salt);
};
