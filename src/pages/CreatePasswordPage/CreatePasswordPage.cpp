/*
 * Sets up the create-password page and hands the two-step entry to TwoStepEntry. The page supplies
 * its views, texts and length limits, along with an error line that writes to or hides its status
 * label. Each submit passes _firstPassword and _confirming by reference, so the step state lives
 * in the page. The last step creates the vault and goes to the absolute contacts route. Leaving
 * the page resets the same fields through TwoStepEntry.
 */
#include "pages/CreatePasswordPage/CreatePasswordPage.h"

#include "pages/PageColors.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "pages/StyleInputFrame.h"
#include "services/VaultService.h"
#include "toolkit/ConnectHandler.h"
#include "ui_CreatePasswordPage.h"

const QString CreatePasswordPage::TitleText = SharedTexts::CreateVaultText;
const QString CreatePasswordPage::ExplanationText =
    QStringLiteral("Choose a password for the vault that keeps your contacts on this device. "
                   "It cannot be recovered if you forget it.");
const QString CreatePasswordPage::InitialPromptText =
    QStringLiteral("New password (4 to 12 characters)");
const QString CreatePasswordPage::ConfirmPromptText = QStringLiteral("Enter the password again");
const QString CreatePasswordPage::InitialButtonText = QStringLiteral("Continue");
const QString CreatePasswordPage::ConfirmButtonText = QStringLiteral("Confirm");
const QString CreatePasswordPage::LengthMessage =
    QStringLiteral("The password must be 4 to 12 characters long.");

CreatePasswordPage::CreatePasswordPage(std::shared_ptr<VaultService> vault)
    : ui(std::make_unique<Ui::CreatePasswordPage>()) {
    ui->setupUi(this);
    _actions = PageActions(this, ui->StatusLabel);
    SetTitle(TitleText);
    SetBackgroundColor(QColor(PageColors::Background));
    StyleInputFrame(ui->InputFrame);
    ui->SymbolLabel->setText(SharedTexts::VaultSymbol);
    ui->HeadingLabel->setText(SharedTexts::VaultHeading);
    ui->ExplanationLabel->setText(ExplanationText);
    ui->PromptLabel->setText(InitialPromptText);
    ui->SecretEntry->setPlaceholderText(SharedTexts::VaultPasswordPlaceholder);
    ui->SecretEntry->setProperty(SharedTexts::KeyboardProperty, SharedTexts::KeyboardKind);
    ui->SubmitButton->setText(InitialButtonText);
    // The return key of the entry runs nothing on this page.
    ConnectHandler(ui->SubmitButton, &QPushButton::clicked, this,
                   &CreatePasswordPage::OnSubmitClicked);
    // Built here rather than in the initialiser list because it needs the views, which exist only
    // after setupUi. The optional allows that late construction.
    _steps.emplace(TwoStepEntry::Views{ui->PromptLabel, ui->SecretEntry, ui->SubmitButton},
                   TwoStepTexts{InitialPromptText, ConfirmPromptText, InitialButtonText,
                                ConfirmButtonText, LengthMessage, SharedTexts::MismatchMessage,
                                MinimumLength, MaximumLength},
                   TwoStepErrorLine{[this](const QString& message) { ShowError(message); },
                                    [this] { _actions.HideStatus(); }});
    _vault = std::move(vault);
}

CreatePasswordPage::~CreatePasswordPage() = default;

void CreatePasswordPage::OnDisappearing() {
    Reset();
}

QCoro::Task<> CreatePasswordPage::OnSubmitClicked() {
    // The vault's and the shell's messages never carry the password.
    const std::shared_ptr<VaultService> vault = _vault;
    return _steps->SubmitAsync(
        _firstPassword, _confirming, _actions,
        [vault](const QString& password) { return vault->CreateAsync(password); },
        Routes::Absolute(Routes::Contacts));
}

void CreatePasswordPage::Reset() {
    // Both fields go to TwoStepEntry, so the entry starts over from the first step and the stored
    // first password is dropped.
    _steps->Reset(_firstPassword, _confirming);
}

void CreatePasswordPage::ShowError(const QString& message) {
    _actions.ShowStatus(message, StatusTone::Error);
}
