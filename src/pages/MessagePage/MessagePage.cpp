/*
 * Lets the user encrypt a message for one vault contact, or decrypt a text from one.
 * RefreshContacts decides what the top of the page shows, and runs on appearing and after every
 * vault change posted back to the main thread. It either shows a state line and action button for
 * a missing, locked or empty vault, dropping all contacts, or fills the picker and restores the
 * previous choice. _contacts and _selectedContact are shared by the picker handler and the encrypt
 * and decrypt handlers, which need a selection and pass its Key to TextCipherService. An empty
 * result counts as failure.
 */
#include "pages/MessagePage/MessagePage.h"

#include "device/MainThread.h"
#include "pages/PageColors.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/TextCipherService.h"
#include "services/VaultService.h"
#include "toolkit/ConnectHandler.h"
#include "toolkit/LongLineEditor.h"
#include "ui_MessagePage.h"

#include <QPalette>
#include <QStringList>

const QString MessagePage::HeaderButtonText = QStringLiteral("\U0001F465");
const QString MessagePage::HeaderButtonDescription = SharedTexts::ContactsTitle;
const QString MessagePage::InitialStateText = QStringLiteral("Checking the vault\u2026");
const QString MessagePage::PickerPrompt = QStringLiteral("Choose a contact");
const QString MessagePage::LinkText = QStringLiteral("About Tovrani");
const QString MessagePage::InputCaption = QStringLiteral("Message");
const QString MessagePage::InputPlaceholder =
    QStringLiteral("Type a message, or paste an encrypted text to decrypt");
const QString MessagePage::EncryptText = QStringLiteral("Encrypt");
const QString MessagePage::DecryptText = QStringLiteral("Decrypt");
const QString MessagePage::OutputCaption = QStringLiteral("Encrypted text");
const QString MessagePage::CopyText = QStringLiteral("Copy");
const QString MessagePage::NoVaultText =
    QStringLiteral("No vault yet. Create one to keep your contacts.");
const QString MessagePage::UnlockVaultButtonText = QStringLiteral("Unlock vault");
const QString MessagePage::NoContactsText = QStringLiteral("The vault holds no contacts.");
const QString MessagePage::AddContactsButtonText = QStringLiteral("Add contacts");
const QString MessagePage::PickContactHint = QStringLiteral("Write to:");
const QString MessagePage::SelectedContactPrefix = QStringLiteral("Selected: ");
const QString MessagePage::NoContactText = QStringLiteral("Please select a contact first.");
const QString MessagePage::EmptyInputText = QStringLiteral("Please type a message.");
const QString MessagePage::NothingToDecryptText = QStringLiteral("Nothing to decrypt.");
const QString MessagePage::EncryptionFailedText = QStringLiteral("Encryption failed.");
const QString MessagePage::DecryptionFailedText =
    QStringLiteral("Decryption failed. Is the text meant for this contact?");
const QString MessagePage::EncryptedPrefix = QStringLiteral("Encrypted for ");
const QString MessagePage::DecryptedPrefix = QStringLiteral("Decrypted from ");
const QString MessagePage::ConfirmationSuffix = QStringLiteral(".");
const QString MessagePage::NothingToCopyText = QStringLiteral("Nothing to copy.");
const QString MessagePage::CopiedText = QStringLiteral("Copied to the clipboard.");

namespace {
// Whitespace-only text counts as blank. This is used for checks only; the text itself is passed on
// untrimmed.
bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// Copies the widget's palette and changes only the placeholder role, so the other colours stay as
// they were.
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
    _actions = PageActions(this, ui->StatusLabel);
    SetTitle(SharedTexts::AppName);
    SetBackgroundColor(QColor(PageColors::Background));
    ui->HeaderLabel->setText(SharedTexts::AppName);
    ui->HeaderButton->setText(HeaderButtonText);
    ui->HeaderButton->setToolTip(HeaderButtonDescription);
    ui->HeaderButton->setAccessibleName(HeaderButtonDescription);
    ui->VaultStateLabel->setText(InitialStateText);
    ui->ContactPicker->setPlaceholderText(PickerPrompt);
    SetPlaceholderColour(ui->ContactPicker, QColor(PageColors::Muted));
    ui->VaultActionButton->setText(UnlockVaultButtonText);
    ui->LinkButton->setText(LinkText);
    ui->InputCaptionLabel->setText(InputCaption);
    ui->InputEditor->setPlaceholderText(InputPlaceholder);
    SetPlaceholderColour(ui->InputEditor, QColor(PageColors::Muted));
    ui->EncryptButton->setText(EncryptText);
    ui->DecryptButton->setText(DecryptText);
    ui->OutputCaptionLabel->setText(OutputCaption);
    // The output only ever holds one line of Base64; the input keeps written paragraphs whole.
    ui->OutputEditor->SetRowLength(LongLineEditor::EncodedTextRowLength);
    ui->CopyButton->setText(CopyText);

    ConnectHandler(ui->HeaderButton, &QPushButton::clicked, this,
                   &MessagePage::OnHeaderButtonClicked);
    // Handlers that return a task go through ConnectHandler, while plain void slots use connect.
    connect(ui->ContactPicker, &QComboBox::currentIndexChanged, this,
            &MessagePage::OnContactSelected);
    ConnectHandler(ui->VaultActionButton, &QPushButton::clicked, this,
                   &MessagePage::OnVaultActionClicked);
    ConnectHandler(ui->LinkButton, &QPushButton::clicked, this, &MessagePage::OnLinkButtonClicked);
    connect(ui->EncryptButton, &QPushButton::clicked, this, &MessagePage::OnEncryptClicked);
    connect(ui->DecryptButton, &QPushButton::clicked, this, &MessagePage::OnDecryptClicked);
    ConnectHandler(ui->CopyButton, &QPushButton::clicked, this, &MessagePage::OnCopyClicked);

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
    // The refresh runs on the main thread, whichever thread raised Changed, since it touches
    // widgets.
    MainThread::BeginInvokeOnMainThread(this, [this] { RefreshContacts(); });
}

void MessagePage::ShowVaultState(const QString& stateText, const QString& buttonText) {
    ui->VaultStateLabel->setText(stateText);
    ui->VaultActionButton->setText(buttonText);
    // Every vault state other than an unlocked vault with contacts goes through here: the action
    // button shows and the picker hides.
    ui->VaultActionButton->show();
    ui->ContactPicker->hide();
    // Emptying a picker with a selection empties the status line through OnContactSelected.
    ui->ContactPicker->clear();
    // Set here as well, because a picker that had no selection emits no index change when cleared.
    _selectedContact = nullptr;
    // No contact, and so no key, stays in the page past a lock: the next open vault's
    // refresh fills the list again.
    _contacts.clear();
}

void MessagePage::RefreshContacts() {
    if (!_vault->VaultExists()) {
        // The checks run in order: no vault, then locked, then no contacts. Each shows its own
        // state and button.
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
    // hadSelection, not an empty name, marks whether a choice existed, so a contact with an empty
    // name can still be restored.
    const bool hadSelection = _selectedContact != nullptr;
    QStringList names;
    names.reserve(_contacts.size());
    for (const auto& contact : std::as_const(_contacts)) {
        names.append(contact->Name);
    }
    ui->ContactPicker->clear();
    ui->ContactPicker->addItems(names);
    ui->ContactPicker->show();

    // The previous name is looked up in the new list. If it now sits at row 2, row 2 is chosen.
    // With no previous choice or no match, the last contact is chosen, which is row 4 of five.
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
    // The selection and status are also set directly, so they hold whether or not setCurrentIndex
    // emitted a change.
    ui->ContactPicker->setCurrentIndex(static_cast<int>(index));
    _selectedContact = _contacts[index];
    _actions.ShowStatus(SelectedContactPrefix + _selectedContact->Name);
}

void MessagePage::OnContactSelected() {
    const int index = ui->ContactPicker->currentIndex();
    // The range check covers the -1 sent while the picker is cleared, and any index outside the
    // current contacts.
    _selectedContact = index >= 0 && index < _contacts.size() ? _contacts[index] : nullptr;
    _actions.ShowStatus(_selectedContact ? SelectedContactPrefix + _selectedContact->Name
                                         : QString());
}

bool MessagePage::EnsureContactSelected() {
    if (_selectedContact) {
        return true;
    }
    // Every action that needs a contact reports the missing choice in the status line and stops.
    _actions.ShowStatus(NoContactText);
    return false;
}

void MessagePage::OnEncryptClicked() {
    if (!EnsureContactSelected()) {
        return;
    }
    const QString message = ui->InputEditor->Text();
    if (IsBlank(message)) {
        _actions.ShowStatus(EmptyInputText);
        return;
    }
    // Exactly as typed: spaces around the message are part of it.
    const QString result = _cipher->Encrypt(message, _selectedContact->Key);
    // The cipher signals failure with an empty string; the output then keeps its previous text.
    if (result.isEmpty()) {
        _actions.ShowStatus(EncryptionFailedText);
        return;
    }
    // Only a successful encryption replaces the output; the input is left as typed.
    ui->OutputEditor->SetText(result);
    _actions.ShowStatus(EncryptedPrefix + _selectedContact->Name + ConfirmationSuffix);
}

void MessagePage::OnDecryptClicked() {
    if (!EnsureContactSelected()) {
        return;
    }
    const QString output = ui->OutputEditor->Text();
    // Text in the output field is decrypted first. Only when the output is blank is the input
    // used, as for pasted encrypted text.
    const QString encrypted = IsBlank(output) ? ui->InputEditor->Text() : output;
    if (IsBlank(encrypted)) {
        _actions.ShowStatus(NothingToDecryptText);
        return;
    }
    const QString result = _cipher->Decrypt(encrypted, _selectedContact->Key);
    if (result.isEmpty()) {
        _actions.ShowStatus(DecryptionFailedText);
        return;
    }
    // The plain text replaces the input, so any encrypted text pasted there is overwritten.
    ui->InputEditor->SetText(result);
    // No encrypted text stays behind, so only encrypted text ever reaches the clipboard.
    ui->OutputEditor->SetText(QString());
    _actions.ShowStatus(DecryptedPrefix + _selectedContact->Name + ConfirmationSuffix);
}

QCoro::Task<> MessagePage::OnCopyClicked() {
    // Copied before the await, so the coroutine uses its own PageActions for the rest of its run.
    const PageActions actions = _actions;
    const QString text = ui->OutputEditor->Text();
    if (IsBlank(text)) {
        actions.ShowStatus(NothingToCopyText);
        co_return;
    }
    // The copied message appears only when CopyAsync reports success.
    if (co_await actions.CopyAsync(text)) {
        actions.ShowStatus(CopiedText);
    }
}

QCoro::Task<> MessagePage::OnHeaderButtonClicked() {
    // The header button and the vault action button both go through the same gate.
    co_await GoToContactsOrSetup();
}

QCoro::Task<> MessagePage::OnVaultActionClicked() {
    co_await GoToContactsOrSetup();
}

QCoro::Task<> MessagePage::GoToContactsOrSetup() {
    // The vault's state now, not the one of the last refresh.
    const QString route = VaultGateRoute(*_vault).value_or(Routes::Contacts);
    // A route from VaultGateRoute, when there is one, takes the place of the contacts route.
    // Either one is made absolute before navigating.
    co_await _actions.GoToAsync(Routes::Absolute(route));
}

QCoro::Task<> MessagePage::OnLinkButtonClicked() {
    co_await _actions.GoToAsync(Routes::About);
}
