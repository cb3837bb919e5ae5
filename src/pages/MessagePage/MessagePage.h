#pragma once

#include "model/Contact.h"
#include "toolkit/ContentPage.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>

class TextCipherService;
class VaultService;

namespace Ui {
class MessagePage;
}

// The main page: encrypts a message for the contact picked from the vault, decrypts a
// received text, copies the encrypted text. It also shows the vault's state and leads to
// the page that opens, creates or fills the vault.
class MessagePage : public ContentPage {
    Q_OBJECT
public:
    static inline const QString HeaderButtonText = QStringLiteral("\U0001F465");
    static inline const QString InitialStateText = QStringLiteral("Checking the vault\u2026");
    static inline const QString PickerPrompt = QStringLiteral("Choose a contact");
    static inline const QString LinkText = QStringLiteral("About Tovrani");
    static inline const QString InputCaption = QStringLiteral("Message");
    static inline const QString InputPlaceholder =
        QStringLiteral("Type a message, or paste an encrypted text to decrypt");
    static inline const QString EncryptText = QStringLiteral("Encrypt");
    static inline const QString DecryptText = QStringLiteral("Decrypt");
    static inline const QString OutputCaption = QStringLiteral("Encrypted text");
    static inline const QString CopyText = QStringLiteral("Copy");

    static inline const QString NoVaultText =
        QStringLiteral("No vault yet. Create one to keep your contacts.");
    static inline const QString UnlockVaultButtonText = QStringLiteral("Unlock vault");
    static inline const QString NoContactsText = QStringLiteral("The vault holds no contacts.");
    static inline const QString AddContactsButtonText = QStringLiteral("Add contacts");
    static inline const QString PickContactHint = QStringLiteral("Write to:");

    static inline const QString SelectedContactPrefix = QStringLiteral("Selected: ");
    static inline const QString NoContactText = QStringLiteral("Please select a contact first.");
    static inline const QString EmptyInputText = QStringLiteral("Please type a message.");
    static inline const QString NothingToDecryptText = QStringLiteral("Nothing to decrypt.");
    static inline const QString EncryptionFailedText = QStringLiteral("Encryption failed.");
    static inline const QString DecryptionFailedText =
        QStringLiteral("Decryption failed. Is the text meant for this contact?");
    static inline const QString EncryptedPrefix = QStringLiteral("Encrypted for ");
    static inline const QString DecryptedPrefix = QStringLiteral("Decrypted from ");
    static inline const QString ConfirmationSuffix = QStringLiteral(".");
    static inline const QString NothingToCopyText = QStringLiteral("Nothing to copy.");
    static inline const QString CopiedText = QStringLiteral("Copied to the clipboard.");

    MessagePage(std::shared_ptr<TextCipherService> cipher, std::shared_ptr<VaultService> vault);
    ~MessagePage() override;

protected:
    void OnAppearing() override;

private:
    void OnVaultChanged();
    void RefreshContacts();
    void ShowVaultState(const QString& stateText, const QString& buttonText);
    void OnContactSelected();
    bool EnsureContactSelected();
    void OnEncryptClicked();
    void OnDecryptClicked();
    void OnCopyClicked();
    void OnHeaderButtonClicked();
    void OnVaultActionClicked();
    void OnLinkButtonClicked();

    QCoro::Task<> CopyClickedAsync();
    QCoro::Task<> GoToContactsOrSetup();
    QCoro::Task<> GoToAsync(QString address);

    QList<std::shared_ptr<Contact>> _contacts;
    std::unique_ptr<Ui::MessagePage> ui;
    std::shared_ptr<TextCipherService> _cipher;
    std::shared_ptr<VaultService> _vault;
    std::shared_ptr<Contact> _selectedContact;
};
