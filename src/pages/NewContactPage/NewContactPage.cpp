#include "pages/NewContactPage/NewContactPage.h"

#include "model/Contact.h"
#include "pages/InputFrame.h"
#include "pages/PageActions.h"
#include "pages/Routes.h"
#include "pages/ShareAddress.h"
#include "pages/SharedTexts.h"
#include "services/VaultService.h"
#include "toolkit/Shell.h"
#include "ui_NewContactPage.h"

#include <QColor>
#include <QPointer>
#include <exception>
#include <optional>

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
    SetTitle(TitleText);
    SetBackgroundColor(QColor(QStringLiteral("#0A1A0A")));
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
    connect(ui->CopyKeyButton, &QPushButton::clicked, this, &NewContactPage::OnCopyKeyClicked);
    connect(ui->SaveButton, &QPushButton::clicked, this, &NewContactPage::OnSaveClicked);
    connect(ui->SendCardButton, &QPushButton::clicked, this, &NewContactPage::OnSendCardClicked);
    connect(ui->ShowQrButton, &QPushButton::clicked, this, &NewContactPage::OnShowQrClicked);
    SubmitOnReturn(ui->NameEntry, ui->SaveButton);
    SubmitOnReturn(ui->NoteEntry, ui->SaveButton);
    _vault = std::move(vault);
    ui->KeyEditor->setPlainText(VaultService::GenerateKey());
}

NewContactPage::~NewContactPage() = default;

void NewContactPage::OnNewKeyClicked() {
    ui->KeyEditor->setPlainText(VaultService::GenerateKey());
    ShowStatus(NewKeyConfirmation, false);
}

void NewContactPage::OnCopyKeyClicked() {
    CopyKeyClickedAsync();
}

void NewContactPage::OnSaveClicked() {
    SaveClickedAsync();
}

void NewContactPage::OnSendCardClicked() {
    ShareAsync(Routes::SendContact);
}

void NewContactPage::OnShowQrClicked() {
    ShareAsync(Routes::ContactQr);
}

QCoro::Task<> NewContactPage::CopyKeyClickedAsync() {
    QPointer<NewContactPage> self(this);
    const QString key = ui->KeyEditor->toPlainText();
    if (key.trimmed().isEmpty()) {
        co_return;
    }
    // Copied exactly as it stands, surrounding blanks and line breaks included.
    const std::optional<QString> failure = co_await TryCopyAsync(key);
    if (!self) {
        co_return;
    }
    if (failure) {
        ShowStatus(SharedTexts::FailurePrefix + *failure, true);
    } else {
        ShowStatus(CopyConfirmation, false);
    }
}

QCoro::Task<> NewContactPage::SaveClickedAsync() {
    QPointer<NewContactPage> self(this);
    const QString name = ui->NameEntry->text().trimmed();
    const QString key = ui->KeyEditor->toPlainText().trimmed();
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
    const QString note = ui->NoteEntry->text().trimmed();
    if (!note.isEmpty()) {
        contact->Note = note;
    }
    contact->CreatedAt = UtcDateTime::Now();
    const std::shared_ptr<VaultService> vault = _vault;
    QString failure;
    try {
        co_await vault->AddOrUpdateAsync(contact);
        if (!self) {
            co_return;
        }
        if (Shell* shell = Shell::Current()) {
            co_await shell->GoToAsync(Routes::Back);
        }
        co_return;
    } catch (const std::exception& error) {
        // The vault's and the shell's messages never carry the key.
        failure = QString::fromUtf8(error.what());
    }
    if (self) {
        ShowStatus(SharedTexts::FailurePrefix + failure, true);
    }
}

QCoro::Task<> NewContactPage::ShareAsync(QString route) {
    QPointer<NewContactPage> self(this);
    QString name;
    QString key;
    if (!TryGetInputs(name, key)) {
        co_return;
    }
    // Only the note stays behind; nothing is stored.
    const QString address = ShareAddress(route, name, key);
    // The shell names the route only, never the query.
    const std::optional<QString> failure = co_await TryGoToAsync(address);
    if (failure && self) {
        ShowStatus(SharedTexts::FailurePrefix + *failure, true);
    }
}

bool NewContactPage::TryGetInputs(QString& name, QString& key) {
    name = ui->NameEntry->text().trimmed();
    key = ui->KeyEditor->toPlainText().trimmed();
    if (name.isEmpty() || key.isEmpty()) {
        ShowStatus(MissingInputMessage, true);
        return false;
    }
    return true;
}

void NewContactPage::ShowStatus(const QString& message, bool isError) {
    const QColor colour(isError ? SharedTexts::ErrorColorText : SharedTexts::NormalColorText);
    ui->StatusLabel->setText(message);
    ui->StatusLabel->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px;").arg(colour.name(QColor::HexRgb)));
    ui->StatusLabel->show();
}
