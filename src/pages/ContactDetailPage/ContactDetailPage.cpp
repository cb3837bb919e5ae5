/*
 * Shows one stored contact. OnAppearing looks the record up again in the vault by the query name
 * and fills the name, note, date and key editor. The buttons copy the stored key, hand name and
 * key to the send or QR page, or delete the contact after a destructive confirmation. The shared
 * state is _contact: it is set only by OnAppearing, and every handler returns early while it is
 * null. When the vault is locked or no name was given, OnAppearing returns before the lookup, so
 * the earlier record and labels stay.
 */
#include "pages/ContactDetailPage/ContactDetailPage.h"

#include "model/Contact.h"
#include "pages/PageColors.h"
#include "pages/Routes.h"
#include "pages/ShareAddress.h"
#include "pages/SharedTexts.h"
#include "pages/StyleInputFrame.h"
#include "services/VaultService.h"
#include "toolkit/ConnectHandler.h"
#include "ui_ContactDetailPage.h"

#include <QColor>
#include <QPointer>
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

// The vault is only stored here; nothing is read from it until the page appears.
ContactDetailPage::ContactDetailPage(std::shared_ptr<VaultService> vault)
    : ui(std::make_unique<Ui::ContactDetailPage>()) {
    ui->setupUi(this);
    _actions = PageActions(this, ui->StatusLabel);
    SetTitle(TitleText);
    SetBackgroundColor(QColor(PageColors::Background));
    StyleInputFrame(ui->KeyFrame);
    ui->KeyCaptionLabel->setText(SharedTexts::KeyCaption);
    ui->CopyKeyButton->setText(SharedTexts::CopyKeyText);
    ui->SendCardButton->setText(SharedTexts::SendCardText);
    ui->ShowQrButton->setText(SharedTexts::ShowQrText);
    ui->DeleteButton->setText(DeleteText);
    ConnectHandler(ui->CopyKeyButton, &QPushButton::clicked, this,
                   &ContactDetailPage::OnCopyKeyClicked);
    ConnectHandler(ui->SendCardButton, &QPushButton::clicked, this,
                   &ContactDetailPage::OnSendCardClicked);
    ConnectHandler(ui->ShowQrButton, &QPushButton::clicked, this,
                   &ContactDetailPage::OnShowQrClicked);
    ConnectHandler(ui->DeleteButton, &QPushButton::clicked, this,
                   &ContactDetailPage::OnDeleteClicked);
    _vault = std::move(vault);
}

ContactDetailPage::~ContactDetailPage() = default;

void ContactDetailPage::OnAppearing() {
    // Looked up again on every showing, also after coming back from the send or QR page.
    if (!_vault->IsUnlocked() || _contactName.isEmpty()) {
        return;
    }
    // The property holds the name as it came from the query, so it goes through Routes::QueryValue
    // before the lookup. A name not found sets _contact to null, which disables every button.
    _contact = _vault->Get(Routes::QueryValue(_contactName));
    if (!_contact) {
        return;
    }
    ui->NameLabel->setText(_contact->Name);
    const QString note = _contact->Note.value_or(QString());
    ui->NoteLabel->setText(note);
    // The note label is hidden when the note is absent or empty, so no blank line is left.
    ui->NoteLabel->setVisible(!note.isEmpty());
    // The creation time is shown in local time with the shared date format.
    ui->DateLabel->setText(DatePrefix + _contact->CreatedAt.ToLocalText(SharedTexts::DateFormat));
    ui->KeyEditor->SetText(_contact->Key);
}

QCoro::Task<> ContactDetailPage::OnCopyKeyClicked() {
    // Needed because the copy suspends the coroutine and the page may be gone when it resumes.
    QPointer<ContactDetailPage> self(this);
    if (!_contact) {
        co_return;
    }
    // The stored key, whatever the editor shows.
    if (co_await _actions.CopyAsync(_contact->Key) && self) {
        // The confirmation is shown only when the copy reports success and the page still exists.
        ShowStatus(CopyConfirmation);
    }
}

QCoro::Task<> ContactDetailPage::OnSendCardClicked() {
    // The task from ShareAsync is returned as it is; only the route differs between the two share
    // buttons.
    return ShareAsync(Routes::SendContact);
}

QCoro::Task<> ContactDetailPage::OnShowQrClicked() {
    return ShareAsync(Routes::ContactQr);
}

QCoro::Task<> ContactDetailPage::ShareAsync(QString route) {
    if (!_contact) {
        co_return;
    }
    // The shell names the route only, never the query.
    co_await _actions.GoToAsync(ShareAddress(route, _contact->Name, _contact->Key));
}

QCoro::Task<> ContactDetailPage::OnDeleteClicked() {
    QPointer<ContactDetailPage> self(this);
    if (!_contact) {
        co_return;
    }
    // The actions and the name are copied before the alert suspends. After resuming, the delete
    // then no longer reads _contact, which another showing of the page may have replaced.
    const PageActions actions = _actions;
    const QString name = _contact->Name;
    const QString message = DeleteMessageStart + name + DeleteMessageEnd;
    const Alert alert{DeleteTitle, message, DeleteAcceptText, DeleteCancelText,
                      AlertKind::Destructive};
    // A declined alert or a destroyed page ends the handler, and nothing is deleted.
    if (!co_await actions.AskAsync(alert) || !self) {
        co_return;
    }
    // Goes back whether or not the vault still held the contact.
    co_await actions.RunThenGoToAsync(_vault->DeleteAsync(name), Routes::Back);
}

void ContactDetailPage::ShowStatus(const QString& message) {
    // One colour for every status of this page.
    _actions.ShowStatus(message, StatusTone::Success);
}
