#include "pages/SetupPinPage/SetupPinPage.h"

#include "pages/InputFrame.h"
#include "pages/PageColors.h"
#include "pages/PinTexts.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/PinService.h"
#include "ui_SetupPinPage.h"

#include <QPointer>

const QString SetupPinPage::TitleText = QStringLiteral("Set up PIN");
const QString SetupPinPage::SymbolText = QStringLiteral("\U0001F511");
const QString SetupPinPage::ExplanationText =
    QStringLiteral("Choose a PIN of 4 to 6 characters to protect Tovrani.");
const QString SetupPinPage::InitialPrompt = QStringLiteral("Enter a new PIN");
const QString SetupPinPage::ConfirmPrompt = QStringLiteral("Enter the PIN again");
const QString SetupPinPage::InitialButtonText = QStringLiteral("Next");
const QString SetupPinPage::ConfirmButtonText = QStringLiteral("Save PIN");
const QString SetupPinPage::LengthMessage = QStringLiteral("The PIN must have 4 to 6 characters.");

SetupPinPage::SetupPinPage(std::shared_ptr<PinService> pinService)
    : ui(std::make_unique<Ui::SetupPinPage>()) {
    ui->setupUi(this);
    _actions = PageActions(this, ui->StatusLabel, StatusLook::FromForm());
    SetTitle(TitleText);
    SetBackgroundColor(QColor(PageColors::Background));
    SetNavBarIsVisible(false);

    ui->SymbolLabel->setText(SymbolText);
    ui->AppNameLabel->setText(SharedTexts::AppName);
    ui->ExplanationLabel->setText(ExplanationText);
    ui->PromptLabel->setText(InitialPrompt);
    StyleInputFrame(ui->SecretFrame);
    ui->SecretEntry->setPlaceholderText(PinTexts::EntryPlaceholder);
    ui->SecretEntry->setProperty(PinTexts::KeyboardProperty, SharedTexts::KeyboardKind);
    ui->SubmitButton->setText(InitialButtonText);

    connect(ui->SubmitButton, &QPushButton::clicked, this, &SetupPinPage::OnSubmitClicked);
    SubmitOnReturn(ui->SecretEntry, ui->SubmitButton);

    _pinService = std::move(pinService);
}

SetupPinPage::~SetupPinPage() = default;

QCoro::Task<> SetupPinPage::OnSubmitClicked() {
    QPointer<SetupPinPage> self(this);
    const PageActions actions = _actions;
    const QString pin = ui->SecretEntry->text().trimmed();
    if (pin.size() < MinimumLength || pin.size() > MaximumLength) {
        actions.ShowStatus(LengthMessage, StatusTone::Error);
        co_return;
    }
    if (!_confirming) {
        _firstPin = pin;
        _confirming = true;
        ui->PromptLabel->setText(ConfirmPrompt);
        ui->SecretEntry->clear();
        ui->SubmitButton->setText(ConfirmButtonText);
        actions.HideStatus();
        co_return;
    }
    if (pin != _firstPin) {
        actions.ShowStatus(SharedTexts::MismatchMessage, StatusTone::Error);
        Reset();
        co_return;
    }
    if (!co_await actions.RunThenGoToAsync(_pinService->SetPinAsync(pin),
                                           Routes::Absolute(Routes::Message)) &&
        self) {
        Reset();
    }
}

void SetupPinPage::Reset() {
    _confirming = false;
    _firstPin.clear();
    ui->PromptLabel->setText(InitialPrompt);
    ui->SecretEntry->clear();
    ui->SubmitButton->setText(InitialButtonText);
}
