/*
 * Builds the hand-entry contact form: the constructor wires the buttons and fills the key editor
 * with a generated key, and each handler reads the entries when it runs. Save trims the name and
 * key, rejects either when empty with its own message, asks ConfirmReplaceAsync, stamps the
 * creation time and hands the vault's add-or-update to PageActions, which goes back only when it
 * went through. The two share buttons pass the name and key through ShareAsync to a route address
 * and store nothing. Every message goes through the PageActions made after the form, since it
 * needs the form's status label.
 */
#include "pages/NewContactPage/NewContactPage.h"

#include "model/Contact.h"
#include "pages/ConfirmReplaceAsync.h"
#include "pages/PageColors.h"
#include "pages/Routes.h"
#include "pages/ShareAddress.h"
#include "pages/SharedTexts.h"
#include "pages/StyleInputFrame.h"
#include "services/VaultService.h"
#include "toolkit/ConnectHandler.h"
#include "ui_NewContactPage.h"

#include <QColor>

const QString NewContactPage::TitleText = QStringLiteral("New contact");
const QString NewContactPage::NameCaptionText = QStringLiteral("Name");
const QString NewContactPage::NamePlaceholderText = QStringLiteral("Contact name");
const QString NewContactPage::NoteCaptionText = QStringLiteral("Note (optional)");
const QString NewContactPage::NotePlaceholderText = QStringLiteral("A note about this contact");
const QString NewContactPage::NewKeyText = QStringLiteral("New key");
const QString NewContactPage::SaveText = QStringLiteral("Save contact");
const QString NewContactPage::NewKeyConfirmation = QStringLiteral("A new key was generated.");
const QString NewContactPage::CopyConfirmation = QStringLiteral("Key copied to the clipboard.");
const QString NewContactPage::MissingInputMessage =
    QStringLiteral("Please enter a name and a key first.");
const QString NewContactPage::NameMissingMessage = QStringLiteral("Please enter a name.");
const QString NewContactPage::KeyMissingMessage = QStringLiteral("Please enter a key.");

NewContactPage::NewContactPage(std::shared_ptr<VaultService> vault)
    : ui(std::make_unique<Ui::NewContactPage>()) {
    ui->setupUi(this);
    // Made only after setupUi, because it needs ui->StatusLabel; until then the default
    // PageActions shows nothing.
    _actions = PageActions(this, ui->StatusLabel);
    SetTitle(TitleText);
    SetBackgroundColor(QColor(PageColors::Background));
    StyleInputFrame(ui->NameFrame);
    StyleInputFrame(ui->NoteFrame);
    StyleInputFrame(ui->KeyFrame);
    ui->NameCaptionLabel->setText(NameCaptionText);
    ui->NameEntry->setPlaceholderText(NamePlaceholderText);
    ui->NoteCaptionLabel->setText(NoteCaptionText);
    ui->NoteEntry->setPlaceholderText(NotePlaceholderText);
    ui->KeyCaptionLabel->setText(SharedTexts::KeyCaption);
    ui->NewKeyButton->setText(NewKeyText);
    ui->CopyKeyButton->setText(SharedTexts::CopyKeyText);
    ui->SaveButton->setText(SaveText);
    ui->SendCardButton->setText(SharedTexts::SendCardText);
    ui->ShowQrButton->setText(SharedTexts::ShowQrText);
    connect(ui->NewKeyButton, &QPushButton::clicked, this, &NewContactPage::OnNewKeyClicked);
    ConnectHandler(ui->CopyKeyButton, &QPushButton::clicked, this,
                   &NewContactPage::OnCopyKeyClicked);
    ConnectHandler(ui->SaveButton, &QPushButton::clicked, this, &NewContactPage::OnSaveClicked);
    ConnectHandler(ui->SendCardButton, &QPushButton::clicked, this,
                   &NewContactPage::OnSendCardClicked);
    ConnectHandler(ui->ShowQrButton, &QPushButton::clicked, this, &NewContactPage::OnShowQrClicked);
    // Return in the name and note entries runs nothing: saving at once would store the
    // generated key before the shared one is pasted.
    _vault = std::move(vault);
    // Every new page starts with a fresh key, which the user may keep or overwrite with a pasted
    // one.
    ui->KeyEditor->SetText(VaultService::GenerateKey());
}

NewContactPage::~NewContactPage() = default;

void NewContactPage::OnNewKeyClicked() {
    // Replaces whatever the editor holds, a pasted key included, without asking.
    ui->KeyEditor->SetText(VaultService::GenerateKey());
    ShowStatus(NewKeyConfirmation, false);
}

QCoro::Task<> NewContactPage::OnCopyKeyClicked() {
    // The guard and the copy of _actions let the coroutine finish safely if the page is closed
    // while the clipboard is awaited.
    QPointer<NewContactPage> self(this);
    const PageActions actions = _actions;
    const QString key = ui->KeyEditor->Text();
    // A key of blanks only is not copied, and no message says so.
    if (key.trimmed().isEmpty()) {
        co_return;
    }
    // Copied exactly as it stands, surrounding blanks and line breaks included.
    if (co_await actions.CopyAsync(key) && self) {
        ShowStatus(CopyConfirmation, false);
    }
}

QCoro::Task<> NewContactPage::OnSaveClicked() {
    // Both are trimmed before the checks. The name is checked first, so with both empty only
    // NameMissingMessage is shown.
    const QString name = ui->NameEntry->text().trimmed();
    const QString key = ui->KeyEditor->Text().trimmed();
    if (name.isEmpty()) {
        ShowStatus(NameMissingMessage, true);
        co_return;
    }
    if (key.isEmpty()) {
        ShowStatus(KeyMissingMessage, true);
        co_return;
    }
    auto contact = std::make_shared<Contact>();
    contact->Name = name;
    contact->Key = key;
    // A note of blanks only leaves the contact's Note as the Contact type sets it.
    const QString note = ui->NoteEntry->text().trimmed();
    if (!note.isEmpty()) {
        contact->Note = note;
    }
    // Copies taken before the first co_await, so the rest does not read members of a page that may
    // be gone by then.
    const PageActions actions = _actions;
    const std::shared_ptr<VaultService> vault = _vault;
    // Declined: the stored contact and this page stay as they are.
    if (!co_await ConfirmReplaceAsync(actions, vault, name, key)) {
        co_return;
    }
    // Stamped after the confirmation, so the time is that of the save, not of the click.
    contact->CreatedAt = UtcDateTime::Now();
    // The vault's and the shell's messages never carry the key.
    co_await actions.RunThenGoToAsync(vault->AddOrUpdateAsync(contact), Routes::Back);
}

QCoro::Task<> NewContactPage::OnSendCardClicked() {
    return ShareAsync(Routes::SendContact);
}

QCoro::Task<> NewContactPage::OnShowQrClicked() {
    return ShareAsync(Routes::ContactQr);
}

QCoro::Task<> NewContactPage::ShareAsync(QString route) {
    QString name;
    QString key;
    if (!TryGetInputs(name, key)) {
        co_return;
    }
    // Only the note stays behind; nothing is stored. The shell names the route only, never
    // the query.
    co_await _actions.GoToAsync(ShareAddress(route, name, key));
}

// Unlike save, a missing name or key gives one combined message. Both outputs are filled with the
// trimmed texts even when it answers false.
bool NewContactPage::TryGetInputs(QString& name, QString& key) {
    name = ui->NameEntry->text().trimmed();
    key = ui->KeyEditor->Text().trimmed();
    if (name.isEmpty() || key.isEmpty()) {
        ShowStatus(MissingInputMessage, true);
        return false;
    }
    return true;
}

void NewContactPage::ShowStatus(const QString& message, bool isError) {
    // false maps to the success tone, not the normal one.
    _actions.ShowStatus(message, isError ? StatusTone::Error : StatusTone::Success);
}
