/*
 * Builds the PIN set-up page and hands the two-step work to a TwoStepEntry. The entry gets the
 * page's prompt, entry and button, the texts, the length limits and callbacks for the error line.
 * The page keeps the entry state itself, _firstPin and _confirming, and passes both by reference
 * on each submit and reset. A confirmed PIN is stored through PinService::SetPinAsync and leads to
 * the message page, and leaving the page starts the entry over.
 */
#include "pages/SetupPinPage/SetupPinPage.h"

#include "pages/PageColors.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "pages/StyleInputFrame.h"
#include "services/PinService.h"
#include "toolkit/ConnectHandler.h"
#include "ui_SetupPinPage.h"

const QString SetupPinPage::TitleText = QStringLiteral("Set up PIN");
const QString SetupPinPage::SymbolText = QStringLiteral("\U0001F511");
// The numbers in this text and in LengthMessage repeat MinimumLength and MaximumLength; changing
// one means changing the others.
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
    _actions = PageActions(this, ui->StatusLabel);
    SetTitle(TitleText);
    SetBackgroundColor(QColor(PageColors::Background));
    SetNavBarIsVisible(false);

    ui->SymbolLabel->setText(SymbolText);
    ui->AppNameLabel->setText(SharedTexts::AppName);
    ui->ExplanationLabel->setText(ExplanationText);
    ui->PromptLabel->setText(InitialPrompt);
    StyleInputFrame(ui->SecretFrame);
    ui->SecretEntry->setPlaceholderText(SharedTexts::PinPlaceholder);
    ui->SecretEntry->setProperty(SharedTexts::KeyboardProperty, SharedTexts::KeyboardKind);
    ui->SubmitButton->setText(InitialButtonText);

    // The return key of the entry runs nothing on this page.
    ConnectHandler(ui->SubmitButton, &QPushButton::clicked, this, &SetupPinPage::OnSubmitClicked);
    // Built only here, after setupUi has made the three views it keeps pointers to. The callbacks
    // route errors to the page's status line.
    _steps.emplace(TwoStepEntry::Views{ui->PromptLabel, ui->SecretEntry, ui->SubmitButton},
                   TwoStepTexts{InitialPrompt, ConfirmPrompt, InitialButtonText, ConfirmButtonText,
                                LengthMessage, SharedTexts::MismatchMessage, MinimumLength,
                                MaximumLength},
                   TwoStepErrorLine{[this](const QString& message) { ShowError(message); },
                                    [this] { _actions.HideStatus(); }});

    _pinService = std::move(pinService);
}

SetupPinPage::~SetupPinPage() = default;

void SetupPinPage::OnDisappearing() {
    Reset();
}

QCoro::Task<> SetupPinPage::OnSubmitClicked() {
    // The store lambda holds its own copy of the service, so the service outlives the page while
    // the store runs.
    const std::shared_ptr<PinService> pinService = _pinService;
    // The task is returned, not awaited, and works on the page's fields. For example, "1234" moves
    // to confirmation; "1234" again stores it and goes to the message page; "12" shows
    // LengthMessage and keeps the step.
    return _steps->SubmitAsync(
        _firstPin, _confirming, _actions,
        [pinService](const QString& pin) { return pinService->SetPinAsync(pin); },
        Routes::Absolute(Routes::Message));
}

void SetupPinPage::ShowError(const QString& message) {
    _actions.ShowStatus(message, StatusTone::Error);
}

void SetupPinPage::Reset() {
    // This wipes the first PIN and restores the initial prompt and button. The error line is left
    // as it is.
    _steps->Reset(_firstPin, _confirming);
}
