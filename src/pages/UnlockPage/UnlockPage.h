#pragma once

#include "pages/PageActions.h"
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
    static const QString TitleText;
    static const QString SymbolText;
    static const QString InstructionText;
    static const QString BiometricText;
    static const QString ResetText;
    // Followed by the count and SharedTexts::WrongEntryClosing.
    static const QString WrongPinText;
    static const QString LockoutText;
    static const QString BiometricFailedText;
    static const QString BiometricErrorPrefix;
    static const QString ResetTitle;
    static const QString ResetMessage;
    static const QString ResetAccept;
    // A third secure-storage entry that the reset clears; nothing else uses it.
    static const QString ResetExtraKey;

    static constexpr int LockoutDelayMs = 2000;

    explicit UnlockPage(std::shared_ptr<PinService> pinService);
    ~UnlockPage() override;

private:
    QCoro::Task<> InitializeAsync();
    QCoro::Task<> OnUnlockClicked();
    // The entry's return key.
    QCoro::Task<> OnPinCompleted();
    QCoro::Task<> OnBiometricClicked();
    QCoro::Task<> UnlockWithPinAsync();
    // Also the automatic check when the page is made.
    QCoro::Task<> UnlockWithBiometricsAsync();
    QCoro::Task<> OnResetClicked();
    void ShowError(const QString& message);

    std::unique_ptr<Ui::UnlockPage> ui;
    PageActions _actions;
    std::shared_ptr<PinService> _pinService;
    qint32 _failedAttempts = 0;
};
