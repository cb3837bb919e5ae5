/*
 * Runs the PIN unlock page. The constructor starts InitializeAsync, which shows the biometric
 * button only when biometrics are available and, with a PIN set, tries a biometric unlock at once.
 * A PIN from the button or the entry's return key is verified through PinService. A match goes to
 * the message page, and a mismatch is counted by CountWrongEntry, whose lockout answer leads to a
 * delay and then to quitting. The reset button asks first, then resets the PIN and removes one
 * secure-storage entry before going to set-up.
 */
#include "pages/UnlockPage/UnlockPage.h"

#include "device/Delay.h"
#include "device/SecureStorage.h"
#include "pages/CountWrongEntry.h"
#include "pages/PageColors.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "pages/StyleInputFrame.h"
#include "services/PinService.h"
#include "toolkit/Application.h"
#include "toolkit/ConnectHandler.h"
#include "toolkit/StartDetached.h"
#include "ui_UnlockPage.h"

#include <QPointer>
#include <chrono>
#include <exception>

const QString UnlockPage::TitleText = QStringLiteral("Unlock");
const QString UnlockPage::SymbolText = QStringLiteral("\U0001F510");
const QString UnlockPage::InstructionText = QStringLiteral("Enter your PIN to unlock.");
const QString UnlockPage::BiometricText = QStringLiteral("Use biometrics");
const QString UnlockPage::ResetText = QStringLiteral("Forgot your PIN? Reset");
const QString UnlockPage::WrongPinText = QStringLiteral("Wrong PIN, attempt ");
const QString UnlockPage::LockoutText =
    QStringLiteral("Too many wrong PINs. Tovrani will close now.");
const QString UnlockPage::BiometricFailedText =
    QStringLiteral("Biometric check failed. Please enter your PIN.");
const QString UnlockPage::BiometricErrorPrefix = QStringLiteral("Biometric error: ");
const QString UnlockPage::ResetTitle = QStringLiteral("Reset PIN");
const QString UnlockPage::ResetMessage =
    QStringLiteral("This removes your PIN. You will choose a new one next.");
const QString UnlockPage::ResetAccept = QStringLiteral("Reset");
// This is the key of the secure-storage entry removed on a reset.
const QString UnlockPage::ResetExtraKey = QStringLiteral("tovrani.pin.extra");

UnlockPage::UnlockPage(std::shared_ptr<PinService> pinService)
    : ui(std::make_unique<Ui::UnlockPage>()) {
    ui->setupUi(this);
    _actions = PageActions(this, ui->StatusLabel);
    SetTitle(TitleText);
    SetBackgroundColor(QColor(PageColors::Background));
    SetNavBarIsVisible(false);

    ui->SymbolLabel->setText(SymbolText);
    ui->AppNameLabel->setText(SharedTexts::AppName);
    ui->InstructionLabel->setText(InstructionText);
    StyleInputFrame(ui->SecretFrame);
    ui->SecretEntry->setPlaceholderText(SharedTexts::PinPlaceholder);
    ui->SecretEntry->setProperty(SharedTexts::KeyboardProperty, SharedTexts::KeyboardKind);
    ui->UnlockButton->setText(SharedTexts::UnlockText);
    ui->BiometricButton->setText(BiometricText);
    ui->ResetButton->setText(ResetText);

    // The entry's return key unlocks as the button does; it is the page's only such key.
    ConnectHandler(ui->SecretEntry, &QLineEdit::returnPressed, this, &UnlockPage::OnPinCompleted);
    ConnectHandler(ui->UnlockButton, &QPushButton::clicked, this, &UnlockPage::OnUnlockClicked);
    ConnectHandler(ui->BiometricButton, &QPushButton::clicked, this,
                   &UnlockPage::OnBiometricClicked);
    ConnectHandler(ui->ResetButton, &QPushButton::clicked, this, &UnlockPage::OnResetClicked);

    _pinService = std::move(pinService);
    // Started from the constructor, not on appearing, so the availability check and the automatic
    // biometric attempt run once per page object.
    StartDetached(InitializeAsync(), QStringLiteral("Preparing the unlock page"));
}

UnlockPage::~UnlockPage() = default;

QCoro::Task<> UnlockPage::InitializeAsync() {
    QPointer<UnlockPage> self(this);
    const std::shared_ptr<PinService> pinService = _pinService;
    try {
        // An exception from any await in this try hides the biometric button, as though biometrics
        // were unavailable.
        const bool available = co_await pinService->IsBiometricAvailableAsync();
        if (!self) {
            co_return;
        }
        ui->BiometricButton->setVisible(available);
        if (!available) {
            co_return;
        }
        // This page is the shell's first item and is made before the start navigation has
        // decided; with no PIN set the automatic check must not open the application.
        const bool hasPin = co_await pinService->HasPinAsync();
        if (!self || !hasPin) {
            co_return;
        }
        co_await UnlockWithBiometricsAsync();
    } catch (const std::exception&) {
        if (self) {
            ui->BiometricButton->setVisible(false);
        }
    }
}

// The button and the return key share one path, UnlockWithPinAsync.
QCoro::Task<> UnlockPage::OnUnlockClicked() {
    co_await UnlockWithPinAsync();
}

QCoro::Task<> UnlockPage::OnPinCompleted() {
    co_await UnlockWithPinAsync();
}

QCoro::Task<> UnlockPage::OnBiometricClicked() {
    co_await UnlockWithBiometricsAsync();
}

QCoro::Task<> UnlockPage::UnlockWithPinAsync() {
    QPointer<UnlockPage> self(this);
    const PageActions actions = _actions;
    // The PIN is trimmed, so " 1234 " is verified as "1234".
    const QString pin = ui->SecretEntry->text().trimmed();
    if (pin.isEmpty()) {
        // Neither checked nor counted.
        ShowError(SharedTexts::EmptyEntryMessage);
        co_return;
    }
    // An empty answer means the verification itself failed. Nothing is counted then, and the page
    // stays.
    const std::optional<bool> matches = co_await actions.TryAsync(_pinService->VerifyPinAsync(pin));
    if (!self || !matches) {
        co_return;
    }
    if (*matches) {
        co_await actions.GoToAsync(Routes::Absolute(Routes::Message));
        co_return;
    }
    // A true answer is taken as lockout, and the page then waits and quits. False means the wrong
    // PIN was only counted, with its message shown through ShowError.
    if (!CountWrongEntry(_failedAttempts, ui->SecretEntry, WrongPinText, LockoutText,
                         [this](const QString& message) { ShowError(message); })) {
        co_return;
    }
    // The lockout text stays on screen for LockoutDelayMs. If the wait fails, the application is
    // not quit.
    if (!co_await actions.TryAsync(Delay::WaitAsync(std::chrono::milliseconds(LockoutDelayMs)))) {
        co_return;
    }
    // With no current application nothing is quit.
    if (auto* application = Application::Current()) {
        application->Quit();
    }
}

QCoro::Task<> UnlockPage::UnlockWithBiometricsAsync() {
    QPointer<UnlockPage> self(this);
    const PageActions actions = _actions;
    const std::shared_ptr<PinService> pinService = _pinService;
    // A check that fails outright is told apart from one the user did not pass.
    const PageActions biometric = actions.WithFailurePrefix(BiometricErrorPrefix);
    const std::optional<bool> confirmed =
        co_await biometric.TryAsync(pinService->AuthenticateWithBiometricsAsync());
    // With no answer, or with the page gone, the attempt ends with no further text.
    if (!confirmed || !self) {
        co_return;
    }
    // False means the check ran and the user did not pass it.
    if (!*confirmed) {
        ShowError(BiometricFailedText);
        co_return;
    }
    // A confirmed check opens the application only over a PIN that is set; without one
    // (a reset meanwhile, or a start that has not decided yet) it leads to set-up.
    const std::optional<bool> hasPin = co_await biometric.TryAsync(pinService->HasPinAsync());
    if (!hasPin || !self) {
        co_return;
    }
    // For example, a confirmed check after a reset finds no PIN and goes to set-up instead of the
    // message page.
    co_await actions.GoToAsync(Routes::Absolute(*hasPin ? Routes::Message : Routes::SetupPin));
}

QCoro::Task<> UnlockPage::OnResetClicked() {
    QPointer<UnlockPage> self(this);
    const PageActions actions = _actions;
    const std::shared_ptr<PinService> pinService = _pinService;
    const Alert alert{ResetTitle, ResetMessage, ResetAccept, SharedTexts::ResetCancelText,
                      AlertKind::Destructive};
    // A cancelled question, or a page gone while asking, leaves the PIN untouched.
    if (!co_await actions.AskAsync(alert) || !self) {
        co_return;
    }
    // The storage entry is removed only if ResetAsync did not throw, since both calls share one
    // try.
    try {
        co_await pinService->ResetAsync();
        const auto storage = SecureStorage::Default();
        co_await storage->RemoveAsync(ResetExtraKey);
    } catch (...) {
        // The reset leads to set-up whatever the removals did.
    }
    if (self) {
        co_await actions.GoToAsync(Routes::Absolute(Routes::SetupPin));
    }
}

// Every error of this page goes to the status line in the error tone.
void UnlockPage::ShowError(const QString& message) {
    _actions.ShowStatus(message, StatusTone::Error);
}
