#pragma once

#include "toolkit/ContentPage.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class PinService;

namespace Ui {
class UnlockPage;
}

// Asks for the PIN, or the device's biometric check where it is available. Wrong PINs are
// counted for the life of the page; the fifth and every later one ends the application.
class UnlockPage : public ContentPage {
    Q_OBJECT
public:
    static inline const QString TitleText = QStringLiteral("Unlock");
    static inline const QString SymbolText = QStringLiteral("\U0001F510");
    static inline const QString InstructionText = QStringLiteral("Enter your PIN to unlock.");
    static inline const QString BiometricText = QStringLiteral("Use biometrics");
    static inline const QString ResetText = QStringLiteral("Forgot your PIN? Reset");
    // Followed by the count and SharedTexts::WrongEntryClosing.
    static inline const QString WrongPinText = QStringLiteral("Wrong PIN, attempt ");
    static inline const QString LockoutText =
        QStringLiteral("Too many wrong PINs. Tovrani will close now.");
    static inline const QString BiometricFailedText =
        QStringLiteral("Biometric check failed. Please enter your PIN.");
    static inline const QString BiometricErrorPrefix = QStringLiteral("Biometric error: ");
    static inline const QString ResetTitle = QStringLiteral("Reset PIN");
    static inline const QString ResetMessage =
        QStringLiteral("This removes your PIN. You will choose a new one next.");
    static inline const QString ResetAccept = QStringLiteral("Reset");
    // A third secure-storage entry that the reset clears; nothing else uses it.
    static inline const QString ResetExtraKey = QStringLiteral("tovrani.pin.extra");

    static constexpr qint32 LockoutAttempts = 5;
    static constexpr int LockoutDelayMs = 2000;

    explicit UnlockPage(std::shared_ptr<PinService> pinService);
    ~UnlockPage() override;

private:
    QCoro::Task<> InitializeAsync();
    void OnUnlockClicked();
    void OnPinCompleted();
    void OnBiometricClicked();
    QCoro::Task<> UnlockWithPinAsync();
    QCoro::Task<> UnlockWithBiometricsAsync();
    QCoro::Task<> OnResetClicked();
    void ShowError(const QString& message);

    std::unique_ptr<Ui::UnlockPage> ui;
    std::shared_ptr<PinService> _pinService;
    qint32 _failedAttempts = 0;
};
