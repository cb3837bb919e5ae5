#include "pages/MessagePage/MessagePage.h"

#include "device/MainThread.h"
#include "pages/PageActions.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/TextCipherService.h"
#include "services/VaultService.h"
#include "ui_MessagePage.h"

#include <QPalette>
#include <QPointer>
#include <QStringList>
#include <optional>

namespace {
bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

void SetPlaceholderColour(QWidget* view, const QColor& colour) {
    QPalette palette = view->palette();
    palette.setColor(QPalette::PlaceholderText, colour);
    view->setPalette(palette);
}
} // namespace

MessagePage::MessagePage(std::shared_ptr<TextCipherService> cipher,
                         std::shared_ptr<VaultService> vault)
    : ui(std::make_unique<Ui::MessagePage>()) {
    ui->setupUi(this);
    SetTitle(SharedTexts::AppName);
    SetBackgroundColor(QColor(QStringLiteral("#0A1A0A")));
    ui->HeaderLabel->setText(SharedTexts::AppName);
    ui->HeaderButton->setText(HeaderButtonText);
    ui->VaultStateLabel->setText(InitialStateText);
    ui->ContactPicker->setPlaceholderText(PickerPrompt);
    SetPlaceholderColour(ui->ContactPicker, QColor(QStringLiteral("#7A9A7A")));
    ui->VaultActionButton->setText(UnlockVaultButtonText);
    ui->LinkButton->setText(LinkText);
    ui->InputCaptionLabel->setText(InputCaption);
    ui->InputEditor->setPlaceholderText(InputPlaceholder);
    SetPlaceholderColour(ui->InputEditor, QColor(QStringLiteral("#7A9A7A")));
    ui->EncryptButton->setText(EncryptText);
    ui->DecryptButton->setText(DecryptText);
    ui->OutputCaptionLabel->setText(OutputCaption);
    ui->CopyButton->setText(CopyText);

    connect(ui->HeaderButton, &QPushButton::clicked, this, &MessagePage::OnHeaderButtonClicked);
    connect(ui->ContactPicker, &QComboBox::currentIndexChanged, this,
            &MessagePage::OnContactSelected);
    connect(ui->VaultActionButton, &QPushButton::clicked, this, &MessagePage::OnVaultActionClicked);
    connect(ui->LinkButton, &QPushButton::clicked, this, &MessagePage::OnLinkButtonClicked);
    connect(ui->EncryptButton, &QPushButton::clicked, this, &MessagePage::OnEncryptClicked);
    connect(ui->DecryptButton, &QPushButton::clicked, this, &MessagePage::OnDecryptClicked);
    connect(ui->CopyButton, &QPushButton::clicked, this, &MessagePage::OnCopyClicked);

    _cipher = std::move(cipher);
    _vault = std::move(vault);
    // Direct: the handler runs on the raising thread and only posts the refresh. The page
    // lives as long as the application and never unsubscribes.
    connect(_vault.get(), &VaultService::Changed, this, &MessagePage::OnVaultChanged,
            Qt::DirectConnection);
}

MessagePage::~MessagePage() = default;

void MessagePage::OnAppearing() {
    RefreshContacts();
}

void MessagePage::OnVaultChanged() {
    MainThread::BeginInvokeOnMainThread(this, [this] { RefreshContacts(); });
}

void MessagePage::ShowVaultState(const QString& stateText, const QString& buttonText) {
    ui->VaultStateLabel->setText(stateText);
    ui->VaultActionButton->setText(buttonText);
    ui->VaultActionButton->show();
    ui->ContactPicker->hide();
    // Emptying a picker with a selection empties the status line through OnContactSelected.
    ui->ContactPicker->clear();
    _selectedContact = nullptr;
}

void MessagePage::RefreshContacts() {
    if (!_vault->VaultExists()) {
        ShowVaultState(NoVaultText, SharedTexts::CreateVaultText);
        return;
    }
    if (!_vault->IsUnlocked()) {
        ShowVaultState(SharedTexts::VaultLockedText, UnlockVaultButtonText);
        return;
    }
    _contacts = _vault->GetAll();
    if (_contacts.isEmpty()) {
        ShowVaultState(NoContactsText, AddContactsButtonText);
        return;
    }
    ui->VaultStateLabel->setText(PickContactHint);
    ui->VaultActionButton->hide();

    // Read first: resetting the items clears the selection, which drops _selectedContact.
    const QString previousName = _selectedContact ? _selectedContact->Name : QString();
    const bool hadSelection = _selectedContact != nullptr;
    QStringList names;
    names.reserve(_contacts.size());
    for (const auto& contact : std::as_const(_contacts)) {
        names.append(contact->Name);
    }
    ui->ContactPicker->clear();
    ui->ContactPicker->addItems(names);
    ui->ContactPicker->show();

    qsizetype index = -1;
    if (hadSelection) {
        for (qsizetype i = 0; i < _contacts.size(); ++i) {
            if (_contacts[i]->Name == previousName) {
                index = i;
                break;
            }
        }
    }
    if (index < 0) {
        index = _contacts.size() - 1;
    }
    ui->ContactPicker->setCurrentIndex(static_cast<int>(index));
    _selectedContact = _contacts[index];
    ui->StatusLabel->setText(SelectedContactPrefix + _selectedContact->Name);
}

void MessagePage::OnContactSelected() {
    const int index = ui->ContactPicker->currentIndex();
    _selectedContact = index >= 0 && index < _contacts.size() ? _contacts[index] : nullptr;
    ui->StatusLabel->setText(_selectedContact ? SelectedContactPrefix + _selectedContact->Name
                                              : QString());
}

bool MessagePage::EnsureContactSelected() {
    if (_selectedContact) {
        return true;
    }
    ui->StatusLabel->setText(NoContactText);
    return false;
}

void MessagePage::OnEncryptClicked() {
    if (!EnsureContactSelected()) {
        return;
    }
    const QString message = ui->InputEditor->toPlainText();
    if (IsBlank(message)) {
        ui->StatusLabel->setText(EmptyInputText);
        return;
    }
    // Exactly as typed: spaces around the message are part of it.
    const QString result = _cipher->Encrypt(message, _selectedContact->Key);
    if (result.isEmpty()) {
        ui->StatusLabel->setText(EncryptionFailedText);
        return;
    }
    ui->OutputEditor->setPlainText(result);
    ui->StatusLabel->setText(EncryptedPrefix + _selectedContact->Name + ConfirmationSuffix);
}

void MessagePage::OnDecryptClicked() {
    if (!EnsureContactSelected()) {
        return;
    }
    QPlainTextEdit* source =
        IsBlank(ui->OutputEditor->toPlainText()) ? ui->InputEditor : ui->OutputEditor;
    const QString encrypted = source->toPlainText();
    if (IsBlank(encrypted)) {
        ui->StatusLabel->setText(NothingToDecryptText);
        return;
    }
    const QString result = _cipher->Decrypt(encrypted, _selectedContact->Key);
    if (result.isEmpty()) {
        ui->StatusLabel->setText(DecryptionFailedText);
        return;
    }
    ui->InputEditor->setPlainText(result);
    // No encrypted text stays behind, so only encrypted text ever reaches the clipboard.
    ui->OutputEditor->setPlainText(QString());
    ui->StatusLabel->setText(DecryptedPrefix + _selectedContact->Name + ConfirmationSuffix);
}

void MessagePage::OnCopyClicked() {
    CopyClickedAsync();
}

QCoro::Task<> MessagePage::CopyClickedAsync() {
    QPointer<MessagePage> self(this);
    const QString text = ui->OutputEditor->toPlainText();
    if (IsBlank(text)) {
        ui->StatusLabel->setText(NothingToCopyText);
        co_return;
    }
    const std::optional<QString> failure = co_await TryCopyAsync(text);
    if (self) {
        self->ui->StatusLabel->setText(failure ? SharedTexts::FailurePrefix + *failure
                                               : CopiedText);
    }
}

void MessagePage::OnHeaderButtonClicked() {
    GoToContactsOrSetup();
}

void MessagePage::OnVaultActionClicked() {
    GoToContactsOrSetup();
}

QCoro::Task<> MessagePage::GoToContactsOrSetup() {
    // The vault's state now, not the one of the last refresh.
    const QString route = !_vault->VaultExists()  ? Routes::CreateVault
                          : !_vault->IsUnlocked() ? Routes::VaultUnlock
                                                  : Routes::Contacts;
    const QString address = Routes::Absolute(route);
    co_await GoToAsync(address);
}

void MessagePage::OnLinkButtonClicked() {
    const QString address = Routes::About;
    GoToAsync(address);
}

QCoro::Task<> MessagePage::GoToAsync(QString address) {
    QPointer<MessagePage> self(this);
    const std::optional<QString> failure = co_await TryGoToAsync(address);
    if (failure && self) {
        self->ui->StatusLabel->setText(SharedTexts::FailurePrefix + *failure);
    }
}
