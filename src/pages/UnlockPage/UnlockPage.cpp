#include "pages/UnlockPage/UnlockPage.h"

#include "pages/InputFrame.h"
#include "ui_UnlockPage.h"

#include "device/Delay.h"
#include "device/SecureStorage.h"
#include "pages/PinTexts.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/LockTexts.h"
#include "services/PinService.h"
#include "toolkit/Application.h"
#include "toolkit/Shell.h"

#include <QPointer>
#include <chrono>
#include <exception>

namespace {
// The navigation that every page asks of the current shell.
QCoro::Task<> GoToAsync(const QString& route) {
    Shell* shell = Shell::Current();
    if (shell == nullptr) {
        throw std::runtime_error("No shell is running.");
    }
    co_await shell->GoToAsync(Routes::Absolute(route));
}
} // namespace

UnlockPage::UnlockPage(std::shared_ptr<PinService> pinService)
    : ui(std::make_unique<Ui::UnlockPage>()) {
    ui->setupUi(this);
    SetTitle(TitleText);
    SetBackgroundColor(QColor(0x0A, 0x1A, 0x0A));
    SetNavBarIsVisible(false);

    ui->SymbolLabel->setText(SymbolText);
    ui->AppNameLabel->setText(SharedTexts::AppName);
    ui->InstructionLabel->setText(InstructionText);
    StyleInputFrame(ui->SecretFrame);
    ui->SecretEntry->setPlaceholderText(PinTexts::EntryPlaceholder);
    ui->SecretEntry->setProperty(PinTexts::KeyboardProperty, SharedTexts::KeyboardKind);
    ui->UnlockButton->setText(SharedTexts::UnlockText);
    ui->BiometricButton->setText(BiometricText);
    ui->ResetButton->setText(ResetText);

    connect(ui->SecretEntry, &QLineEdit::returnPressed, this, &UnlockPage::OnPinCompleted);
    connect(ui->UnlockButton, &QPushButton::clicked, this, &UnlockPage::OnUnlockClicked);
    connect(ui->BiometricButton, &QPushButton::clicked, this, &UnlockPage::OnBiometricClicked);
    connect(ui->ResetButton, &QPushButton::clicked, this, [this] { OnResetClicked(); });

    _pinService = std::move(pinService);
    InitializeAsync();
}

UnlockPage::~UnlockPage() = default;

QCoro::Task<> UnlockPage::InitializeAsync() {
    QPointer<UnlockPage> self(this);
    const std::shared_ptr<PinService> pinService = _pinService;
    try {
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

void UnlockPage::OnUnlockClicked() {
    UnlockWithPinAsync();
}

void UnlockPage::OnPinCompleted() {
    UnlockWithPinAsync();
}

void UnlockPage::OnBiometricClicked() {
    UnlockWithBiometricsAsync();
}

QCoro::Task<> UnlockPage::UnlockWithPinAsync() {
    QPointer<UnlockPage> self(this);
    const std::shared_ptr<PinService> pinService = _pinService;
    const QString pin = ui->SecretEntry->text().trimmed();
    if (pin.isEmpty()) {
        ShowError(LockTexts::FallbackTitle);
        co_return;
    }
    QString failure;
    bool failed = false;
    try {
        const bool matches = co_await pinService->VerifyPinAsync(pin);
        if (!self) {
            co_return;
        }
        if (matches) {
            co_await GoToAsync(Routes::Message);
            co_return;
        }
        ++_failedAttempts;
        ShowError(WrongPinText + QString::number(_failedAttempts) + SharedTexts::WrongEntryClosing);
        ui->SecretEntry->clear();
        if (_failedAttempts < LockoutAttempts) {
            co_return;
        }
        ShowError(LockoutText);
        co_await Delay::WaitAsync(std::chrono::milliseconds(LockoutDelayMs));
        if (auto* application = Application::Current()) {
            application->Quit();
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        failed = true;
    }
    if (self && failed) {
        ShowError(SharedTexts::FailurePrefix + failure);
    }
}

QCoro::Task<> UnlockPage::UnlockWithBiometricsAsync() {
    QPointer<UnlockPage> self(this);
    const std::shared_ptr<PinService> pinService = _pinService;
    QString failure;
    bool failed = false;
    try {
        const bool confirmed = co_await pinService->AuthenticateWithBiometricsAsync();
        if (!self) {
            co_return;
        }
        if (!confirmed) {
            ShowError(BiometricFailedText);
            co_return;
        }
        // A confirmed check opens the application only over a PIN that is set; without one
        // (a reset meanwhile, or a start that has not decided yet) it leads to set-up.
        const bool hasPin = co_await pinService->HasPinAsync();
        if (!self) {
            co_return;
        }
        co_await GoToAsync(hasPin ? Routes::Message : Routes::SetupPin);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        failed = true;
    }
    if (self && failed) {
        ShowError(BiometricErrorPrefix + failure);
    }
}

QCoro::Task<> UnlockPage::OnResetClicked() {
    QPointer<UnlockPage> self(this);
    const std::shared_ptr<PinService> pinService = _pinService;
    try {
        const bool accepted = co_await DisplayDestructiveAlertAsync(
            ResetTitle, ResetMessage, ResetAccept, LockTexts::CancelTitle);
        if (!self || !accepted) {
            co_return;
        }
    } catch (const std::exception&) {
        // An alert that cannot be shown was not accepted.
        co_return;
    }
    try {
        co_await pinService->ResetAsync();
        const auto storage = SecureStorage::Default();
        co_await storage->RemoveAsync(ResetExtraKey);
    } catch (...) {
        // The reset leads to set-up whatever the removals did.
    }
    if (!self) {
        co_return;
    }
    try {
        co_await GoToAsync(Routes::SetupPin);
    } catch (const std::exception& error) {
        if (self) {
            ShowError(SharedTexts::FailurePrefix + QString::fromUtf8(error.what()));
        }
    }
}

void UnlockPage::ShowError(const QString& message) {
    ui->StatusLabel->setText(message);
    ui->StatusLabel->setVisible(true);
}
