#include "pages/VaultUnlockPage/VaultUnlockPage.h"

#include "device/Delay.h"
#include "pages/InputFrame.h"
#include "pages/PageActions.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/LockTexts.h"
#include "services/VaultService.h"
#include "toolkit/Shell.h"
#include "ui_VaultUnlockPage.h"

#include <QPointer>
#include <exception>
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
    SetTitle(TitleText);
    SetBackgroundColor(QColor(QStringLiteral("#0A1A0A")));
    StyleInputFrame(ui->InputFrame);
    ui->SymbolLabel->setText(SymbolText);
    ui->HeadingLabel->setText(SharedTexts::VaultHeading);
    ui->ExplanationLabel->setText(ExplanationText);
    ui->SecretEntry->setPlaceholderText(SharedTexts::VaultPasswordPlaceholder);
    ui->SecretEntry->setProperty("Keyboard", SharedTexts::KeyboardKind);
    ui->UnlockButton->setText(SharedTexts::UnlockText);
    ui->CancelButton->setText(SharedTexts::BackText);
    connect(ui->SecretEntry, &QLineEdit::returnPressed, this, &VaultUnlockPage::OnUnlockClicked);
    connect(ui->UnlockButton, &QPushButton::clicked, this, &VaultUnlockPage::OnUnlockClicked);
    connect(ui->CancelButton, &QPushButton::clicked, this, &VaultUnlockPage::OnCancelClicked);
    SetCancelButton(ui->CancelButton);
    _vault = std::move(vault);
}

VaultUnlockPage::~VaultUnlockPage() = default;

void VaultUnlockPage::OnUnlockClicked() {
    UnlockClickedAsync();
}

void VaultUnlockPage::OnCancelClicked() {
    CancelClickedAsync();
}

QCoro::Task<> VaultUnlockPage::UnlockClickedAsync() {
    QPointer<VaultUnlockPage> self(this);
    const QString password = ui->SecretEntry->text().trimmed();
    if (password.isEmpty()) {
        // Neither tried nor counted.
        ShowError(LockTexts::FallbackTitle);
        co_return;
    }
    const std::shared_ptr<VaultService> vault = _vault;
    QString failure;
    try {
        const bool unlocked = co_await vault->UnlockAsync(password);
        if (!self) {
            co_return;
        }
        if (unlocked) {
            // The count stays: it is never reset, not even by a success.
            ui->SecretEntry->clear();
            ui->StatusLabel->hide();
            if (Shell* shell = Shell::Current()) {
                co_await shell->GoToAsync(Routes::Absolute(Routes::Contacts));
            }
            co_return;
        }
        ++_failedAttempts;
        ShowError(WrongPasswordText + QString::number(_failedAttempts) +
                  SharedTexts::WrongEntryClosing);
        ui->SecretEntry->clear();
        if (_failedAttempts < LockoutAttempts) {
            co_return;
        }
        ShowError(LockoutMessage);
        co_await Delay::WaitAsync(LockoutPause);
        if (!self) {
            co_return;
        }
        if (Shell* shell = Shell::Current()) {
            co_await shell->GoToAsync(Routes::Absolute(Routes::Message));
        }
        co_return;
    } catch (const std::exception& error) {
        // Not counted; the vault's and the shell's messages never carry the password.
        failure = QString::fromUtf8(error.what());
    }
    if (!self) {
        co_return;
    }
    ShowError(SharedTexts::FailurePrefix + failure);
}

QCoro::Task<> VaultUnlockPage::CancelClickedAsync() {
    // The entry, the error line and the count stay as they are.
    QPointer<VaultUnlockPage> self(this);
    const QString address = Routes::Absolute(Routes::Message);
    const std::optional<QString> failure = co_await TryGoToAsync(address);
    if (failure && self) {
        ShowError(SharedTexts::FailurePrefix + *failure);
    }
}

void VaultUnlockPage::ShowError(const QString& message) {
    ui->StatusLabel->setText(message);
    ui->StatusLabel->show();
}
