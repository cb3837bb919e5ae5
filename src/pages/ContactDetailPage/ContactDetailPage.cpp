#include "pages/ContactDetailPage/ContactDetailPage.h"

#include "model/Contact.h"
#include "pages/InputFrame.h"
#include "pages/PageActions.h"
#include "pages/Routes.h"
#include "pages/ShareAddress.h"
#include "pages/SharedTexts.h"
#include "services/VaultService.h"
#include "toolkit/Shell.h"
#include "ui_ContactDetailPage.h"

#include <QColor>
#include <QPointer>
#include <QUrl>
#include <exception>
#include <optional>

const QString ContactDetailPage::TitleText = QStringLiteral("Contact");
const QString ContactDetailPage::DeleteText = QStringLiteral("Delete contact");
const QString ContactDetailPage::CopyConfirmation = QStringLiteral("Key copied.");
const QString ContactDetailPage::DatePrefix = QStringLiteral("Created: ");
const QString ContactDetailPage::DeleteTitle = QStringLiteral("Delete contact");
const QString ContactDetailPage::DeleteMessageStart = QStringLiteral("Delete ");
const QString ContactDetailPage::DeleteMessageEnd =
    QStringLiteral(" and its key from this device? This cannot be undone.");
const QString ContactDetailPage::DeleteAcceptText = QStringLiteral("Delete");
const QString ContactDetailPage::DeleteCancelText = QStringLiteral("Keep");

ContactDetailPage::ContactDetailPage(std::shared_ptr<VaultService> vault)
    : ui(std::make_unique<Ui::ContactDetailPage>()) {
    ui->setupUi(this);
    SetTitle(TitleText);
    SetBackgroundColor(QColor(QStringLiteral("#0A1A0A")));
    StyleInputFrame(ui->KeyFrame);
    ui->KeyCaptionLabel->setText(SharedTexts::KeyCaption);
    ui->CopyKeyButton->setText(SharedTexts::CopyKeyText);
    ui->SendCardButton->setText(SharedTexts::SendCardText);
    ui->ShowQrButton->setText(SharedTexts::ShowQrText);
    ui->DeleteButton->setText(DeleteText);
    connect(ui->CopyKeyButton, &QPushButton::clicked, this, &ContactDetailPage::OnCopyKeyClicked);
    connect(ui->SendCardButton, &QPushButton::clicked, this, &ContactDetailPage::OnSendCardClicked);
    connect(ui->ShowQrButton, &QPushButton::clicked, this, &ContactDetailPage::OnShowQrClicked);
    connect(ui->DeleteButton, &QPushButton::clicked, this, &ContactDetailPage::OnDeleteClicked);
    _vault = std::move(vault);
}

ContactDetailPage::~ContactDetailPage() = default;

void ContactDetailPage::OnAppearing() {
    // Looked up again on every showing, also after coming back from the send or QR page.
    if (!_vault->IsUnlocked() || _contactName.isEmpty()) {
        return;
    }
    _contact = _vault->Get(QUrl::fromPercentEncoding(_contactName.toUtf8()));
    if (!_contact) {
        return;
    }
    ui->NameLabel->setText(_contact->Name);
    const QString note = _contact->Note.value_or(QString());
    ui->NoteLabel->setText(note);
    ui->NoteLabel->setVisible(!note.isEmpty());
    ui->DateLabel->setText(DatePrefix + _contact->CreatedAt.ToLocalText(SharedTexts::DateFormat));
    ui->KeyEditor->setPlainText(_contact->Key);
}

void ContactDetailPage::OnCopyKeyClicked() {
    CopyKeyClickedAsync();
}

void ContactDetailPage::OnSendCardClicked() {
    ShareAsync(Routes::SendContact);
}

void ContactDetailPage::OnShowQrClicked() {
    ShareAsync(Routes::ContactQr);
}

void ContactDetailPage::OnDeleteClicked() {
    DeleteClickedAsync();
}

QCoro::Task<> ContactDetailPage::CopyKeyClickedAsync() {
    QPointer<ContactDetailPage> self(this);
    if (!_contact) {
        co_return;
    }
    // The stored key, whatever the editor shows.
    const QString key = _contact->Key;
    const std::optional<QString> failure = co_await TryCopyAsync(key);
    if (self) {
        ShowStatus(failure ? SharedTexts::FailurePrefix + *failure : CopyConfirmation);
    }
}

QCoro::Task<> ContactDetailPage::ShareAsync(QString route) {
    QPointer<ContactDetailPage> self(this);
    if (!_contact) {
        co_return;
    }
    const QString address = ShareAddress(route, _contact->Name, _contact->Key);
    // The shell names the route only, never the query.
    const std::optional<QString> failure = co_await TryGoToAsync(address);
    if (failure && self) {
        ShowStatus(SharedTexts::FailurePrefix + *failure);
    }
}

QCoro::Task<> ContactDetailPage::DeleteClickedAsync() {
    QPointer<ContactDetailPage> self(this);
    if (!_contact) {
        co_return;
    }
    const QString name = _contact->Name;
    const QString message = DeleteMessageStart + name + DeleteMessageEnd;
    const std::shared_ptr<VaultService> vault = _vault;
    QString failure;
    try {
        const bool accepted = co_await DisplayDestructiveAlertAsync(
            DeleteTitle, message, DeleteAcceptText, DeleteCancelText);
        if (!self || !accepted) {
            co_return;
        }
        // Goes back whether or not the vault still held the contact.
        co_await vault->DeleteAsync(name);
        if (!self) {
            co_return;
        }
        if (Shell* shell = Shell::Current()) {
            co_await shell->GoToAsync(Routes::Back);
        }
        co_return;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (self) {
        ShowStatus(SharedTexts::FailurePrefix + failure);
    }
}

void ContactDetailPage::ShowStatus(const QString& message) {
    ui->StatusLabel->setText(message);
    ui->StatusLabel->show();
}
