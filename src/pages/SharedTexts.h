#pragma once

#include "pages/PageColors.h"
#include "services/PinService.h"

#include <QString>

// Texts and colour texts of the interface that several pages (and the shell) show; a text
// shown in more than one place is one constant here.
namespace SharedTexts {
// The shell's title, the message item's title and the title of the message and PIN pages.
inline const QString AppName = QStringLiteral("Tovrani");
// The contact list page's title and the shell's contacts item.
inline const QString ContactsTitle = QStringLiteral("Contacts");
// The message page's vault button without a vault file; the vault creation page's title.
inline const QString CreateVaultText = QStringLiteral("Create vault");
// The message page's locked state; the title of the locked-vault alert of the scan and
// receive pages.
inline const QString VaultLockedText = QStringLiteral("Vault locked");
// Each contact-list row and the vault creation page.
inline const QString VaultSymbol = QStringLiteral("\U0001F512");
// Before a failure's message: the new-contact save, the four lock pages, the scan and
// receive saves.
inline const QString FailurePrefix = QStringLiteral("Failed: ");
// The one-button alert that shows a failure on a page without a status line.
inline const QString FailureAlertTitle = QStringLiteral("Something went wrong");
inline const QString FailureAlertButtonText = QStringLiteral("OK");
// The vault unlock page's cancel button; the back buttons of the QR, scan and about pages.
inline const QString BackText = QStringLiteral("Back");
// Creation time on the detail page; the note stamps of the scan and receive pages.
inline const QString DateFormat = QStringLiteral("yyyy-MM-dd HH:mm");
// The new-contact and contact detail pages.
inline const QString KeyCaption = QStringLiteral("Shared key");
inline const QString CopyKeyText = QStringLiteral("Copy key");
inline const QString SendCardText = QStringLiteral("Send card");
inline const QString ShowQrText = QStringLiteral("Show QR");
// The name line of a card on the QR page and the send page.
inline const QString CardNamePrefix = QStringLiteral("Name: ");
// The PIN set-up and vault creation pages when the confirmation differs.
inline const QString MismatchMessage =
    QStringLiteral("The entries do not match. Please start again.");
// The unlock button of both unlock pages.
inline const QString UnlockText = QStringLiteral("Unlock");
// The closing text of the wrong-entry messages of both unlock pages.
inline const QString WrongEntryClosing = QStringLiteral(". Please try again.");
// The one keyboard kind of the entries of the four lock pages (any character may be typed),
// held in the entry's dynamic property of this name.
inline const QString KeyboardKind = QStringLiteral("Default");
inline constexpr const char* KeyboardProperty = "Keyboard";
// Shared by the scan and receive pages.
inline const QString ReceivedCardHeading = QStringLiteral("Contact card received");
inline const QString ReceivedCardNamePrefix = QStringLiteral("Card from: ");
inline const QString NameCaption = QStringLiteral("Save as");
inline const QString SaveCardText = QStringLiteral("Save contact");
inline const QString NameMissingText = QStringLiteral("Please enter a name.");
inline const QString LockedAlertButtonText = QStringLiteral("OK");
// The question before a save replaces a stored contact (new-contact, scan and receive pages):
// ReplaceMessageStart + the stored name + ReplaceMessageEnd.
inline const QString ReplaceTitle = QStringLiteral("Replace contact");
inline const QString ReplaceMessageStart = QStringLiteral("A contact named ");
inline const QString ReplaceMessageEnd =
    QStringLiteral(" already exists. Replacing it loses its old key for good: texts exchanged "
                   "with that key can no longer be decrypted.");
inline const QString ReplaceAcceptText = QStringLiteral("Replace");
inline const QString ReplaceCancelText = QStringLiteral("Keep");
// Shared by the send and receive pages.
inline const QString CancelText = QStringLiteral("Cancel");
inline const QString NotSupportedText =
    QStringLiteral("Exchanging contacts this way is not supported on this device.");
// The placeholder of the PIN entry on the set-up and unlock pages.
inline const QString PinPlaceholder = QStringLiteral("PIN");
// Both unlock pages when their entry is empty: the biometric prompt's fallback button.
inline const QString& EmptyEntryMessage = PinService::FallbackTitle;
// The cancel button of the PIN reset alert: the biometric prompt's cancel button.
inline const QString& ResetCancelText = PinService::CancelTitle;
// Shared by the vault creation and vault unlock pages.
inline const QString VaultHeading = QStringLiteral("Contact vault");
inline const QString VaultPasswordPlaceholder = QStringLiteral("Vault password");
} // namespace SharedTexts
