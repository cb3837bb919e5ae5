#include "pages/SetupPinPage/SetupPinPage.h"

#include "pages/InputFrame.h"
#include "ui_SetupPinPage.h"

#include "pages/PinTexts.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/PinService.h"
#include "toolkit/Shell.h"

#include <QPointer>
#include <exception>
#include <stdexcept>

SetupPinPage::SetupPinPage(std::shared_ptr<PinService> pinService)
    : ui(std::make_unique<Ui::SetupPinPage>()) {
    ui->setupUi(this);
    SetTitle(TitleText);
    SetBackgroundColor(QColor(0x0A, 0x1A, 0x0A));
    SetNavBarIsVisible(false);

    ui->SymbolLabel->setText(SymbolText);
    ui->AppNameLabel->setText(SharedTexts::AppName);
    ui->ExplanationLabel->setText(ExplanationText);
    ui->PromptLabel->setText(InitialPrompt);
    StyleInputFrame(ui->SecretFrame);
    ui->SecretEntry->setPlaceholderText(PinTexts::EntryPlaceholder);
    ui->SecretEntry->setProperty(PinTexts::KeyboardProperty, SharedTexts::KeyboardKind);
    ui->SubmitButton->setText(InitialButtonText);

    // The entry's return key runs nothing on this page.
    connect(ui->SubmitButton, &QPushButton::clicked, this, [this] { OnSubmitClicked(); });
    SubmitOnReturn(ui->SecretEntry, ui->SubmitButton);

    _pinService = std::move(pinService);
}

SetupPinPage::~SetupPinPage() = default;

QCoro::Task<> SetupPinPage::OnSubmitClicked() {
    QPointer<SetupPinPage> self(this);
    const std::shared_ptr<PinService> pinService = _pinService;
    const QString pin = ui->SecretEntry->text().trimmed();
    if (pin.size() < MinimumLength || pin.size() > MaximumLength) {
        ShowError(LengthMessage);
        co_return;
    }
    if (!_confirming) {
        _firstPin = pin;
        _confirming = true;
        ui->PromptLabel->setText(ConfirmPrompt);
        ui->SecretEntry->clear();
        ui->SubmitButton->setText(ConfirmButtonText);
        ui->StatusLabel->setVisible(false);
        co_return;
    }
    if (pin != _firstPin) {
        ShowError(SharedTexts::MismatchMessage);
        Reset();
        co_return;
    }
    QString failure;
    bool failed = false;
    try {
        co_await pinService->SetPinAsync(pin);
        if (!self) {
            co_return;
        }
        Shell* shell = Shell::Current();
        if (shell == nullptr) {
            throw std::runtime_error("No shell is running.");
        }
        co_await shell->GoToAsync(Routes::Absolute(Routes::Message));
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        failed = true;
    }
    if (self && failed) {
        ShowError(SharedTexts::FailurePrefix + failure);
        Reset();
    }
}

void SetupPinPage::ShowError(const QString& message) {
    ui->StatusLabel->setText(message);
    ui->StatusLabel->setVisible(true);
}

void SetupPinPage::Reset() {
    _confirming = false;
    _firstPin.clear();
    ui->PromptLabel->setText(InitialPrompt);
    ui->SecretEntry->clear();
    ui->SubmitButton->setText(InitialButtonText);
}
