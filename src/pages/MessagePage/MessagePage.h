#pragma once

#include "model/Contact.h"
#include "pages/PageActions.h"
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
    static const QString HeaderButtonText;
    // What the symbol-only header button says to a pointer and to a screen reader.
    static const QString HeaderButtonDescription;
    static const QString InitialStateText;
    static const QString PickerPrompt;
    static const QString LinkText;
    static const QString InputCaption;
    static const QString InputPlaceholder;
    static const QString EncryptText;
    static const QString DecryptText;
    static const QString OutputCaption;
    static const QString CopyText;

    static const QString NoVaultText;
    static const QString UnlockVaultButtonText;
    static const QString NoContactsText;
    static const QString AddContactsButtonText;
    static const QString PickContactHint;

    static const QString SelectedContactPrefix;
    static const QString NoContactText;
    static const QString EmptyInputText;
    static const QString NothingToDecryptText;
    static const QString EncryptionFailedText;
    static const QString DecryptionFailedText;
    static const QString EncryptedPrefix;
    static const QString DecryptedPrefix;
    static const QString ConfirmationSuffix;
    static const QString NothingToCopyText;
    static const QString CopiedText;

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
    QCoro::Task<> OnCopyClicked();
    QCoro::Task<> OnHeaderButtonClicked();
    QCoro::Task<> OnVaultActionClicked();
    // The vault gate of both: the contacts, or first the page that creates or opens the vault.
    QCoro::Task<> GoToContactsOrSetup();
    QCoro::Task<> OnLinkButtonClicked();

    QList<std::shared_ptr<Contact>> _contacts;
    std::unique_ptr<Ui::MessagePage> ui;
    PageActions _actions;
    std::shared_ptr<TextCipherService> _cipher;
    std::shared_ptr<VaultService> _vault;
    std::shared_ptr<Contact> _selectedContact;
};
