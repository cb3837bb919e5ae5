/*
 * Lets the user open the vault with its password and sends them back to the message page after
 * repeated wrong ones. The constructor fills the generated form with the shared texts and connects
 * the return key and the unlock button to one coroutine, and the back button to another. Unlocking
 * asks the vault service, goes to the contacts on success, and otherwise passes the failed-attempt
 * count to CountWrongEntry. The count lives in _failedAttempts for as long as the page object
 * does, and LockoutPause sets the wait before leaving.
 */
#include "pages/VaultUnlockPage/VaultUnlockPage.h"

#include "device/Delay.h"
#include "pages/CountWrongEntry.h"
#include "pages/PageColors.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "pages/StyleInputFrame.h"
#include "services/VaultService.h"
#include "toolkit/ConnectHandler.h"
#include "ui_VaultUnlockPage.h"

#include <QPointer>
#include <optional>

const QString VaultUnlockPage::TitleText = QStringLiteral("Unlock vault");
const QString VaultUnlockPage::SymbolText = QStringLiteral("\U0001F511");
const QString VaultUnlockPage::ExplanationText =
    QStringLiteral("Enter the vault password to open your contacts.");
const QString VaultUnlockPage::WrongPasswordText =
    QStringLiteral("Wrong password. Failed attempts: ");
const QString VaultUnlockPage::LockoutMessage =
    QStringLiteral("Too many wrong passwords. Returning to the message page.");

VaultUnlockPage::VaultUnlockPage(std::shared_ptr<VaultService> vault)
    : ui(std::make_unique<Ui::VaultUnlockPage>()) {
    ui->setupUi(this);
    _actions = PageActions(this, ui->StatusLabel);
    SetTitle(TitleText);
    SetBackgroundColor(QColor(PageColors::Background));
    StyleInputFrame(ui->InputFrame);
    ui->SymbolLabel->setText(SymbolText);
    ui->HeadingLabel->setText(SharedTexts::VaultHeading);
    ui->ExplanationLabel->setText(ExplanationText);
    ui->SecretEntry->setPlaceholderText(SharedTexts::VaultPasswordPlaceholder);
    ui->SecretEntry->setProperty(SharedTexts::KeyboardProperty, SharedTexts::KeyboardKind);
    ui->UnlockButton->setText(SharedTexts::UnlockText);
    ui->CancelButton->setText(SharedTexts::BackText);
    // The entry's return key unlocks as the button does; it is the page's only such key.
    ConnectHandler(ui->SecretEntry, &QLineEdit::returnPressed, this,
                   &VaultUnlockPage::OnUnlockClicked);
    ConnectHandler(ui->UnlockButton, &QPushButton::clicked, this,
                   &VaultUnlockPage::OnUnlockClicked);
    ConnectHandler(ui->CancelButton, &QPushButton::clicked, this,
                   &VaultUnlockPage::OnCancelClicked);
    SetCancelButton(ui->CancelButton);
    _vault = std::move(vault);
}

VaultUnlockPage::~VaultUnlockPage() = default;

QCoro::Task<> VaultUnlockPage::OnUnlockClicked() {
    // The page can be destroyed while this coroutine waits: self turns null then. The local copy
    // of _actions lets the later steps run without reading the page's member after an await.
    QPointer<VaultUnlockPage> self(this);
    const PageActions actions = _actions;
    // Surrounding whitespace is dropped, so an entry of only spaces counts as empty.
    const QString password = ui->SecretEntry->text().trimmed();
    if (password.isEmpty()) {
        // Neither tried nor counted.
        ShowError(SharedTexts::EmptyEntryMessage);
        co_return;
    }
    // A failure is not counted; the vault's and the shell's messages never carry the password.
    const std::optional<bool> unlocked = co_await actions.TryAsync(_vault->UnlockAsync(password));
    // An unset result means TryAsync caught a failure and handled it; a null self means the page
    // is gone, so nothing more may touch it.
    if (!self || !unlocked) {
        co_return;
    }
    if (*unlocked) {
        // The count stays: it is never reset, not even by a success.
        ui->SecretEntry->clear();
        actions.HideStatus();
        co_await actions.GoToAsync(Routes::Absolute(Routes::Contacts));
        co_return;
    }
    // CountWrongEntry updates the count and shows the error. When it answers false, the user may
    // simply try again. When it answers true, the page pauses and then leaves.
    if (!CountWrongEntry(_failedAttempts, ui->SecretEntry, WrongPasswordText, LockoutMessage,
                         [this](const QString& message) { ShowError(message); })) {
        co_return;
    }
    // The page may be closed during the 1500 ms pause, so self is checked again before navigating.
    if (co_await actions.TryAsync(Delay::WaitAsync(LockoutPause)) && self) {
        co_await actions.GoToAsync(Routes::Absolute(Routes::Message));
    }
}

QCoro::Task<> VaultUnlockPage::OnCancelClicked() {
    // The entry, the error line and the count stay as they are.
    co_await _actions.GoToAsync(Routes::Absolute(Routes::Message));
}

void VaultUnlockPage::ShowError(const QString& message) {
    _actions.ShowStatus(message, StatusTone::Error);
}
