/*
 * Saves a received card. It checks in order: a page that still exists, an unlocked vault
 * (otherwise an alert), a name that is not blank after trimming, and the user's accepting a
 * replacement. Only then does it build the contact and hand the vault's add-or-update to
 * RunThenGoToAsync, which goes to the contact list only when the save went through.
 */
#include "pages/SaveReceivedCardAsync.h"

#include "core/UtcDateTime.h"
#include "model/Contact.h"
#include "pages/ConfirmReplaceAsync.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/VaultService.h"
#include "toolkit/ContentPage.h"

QCoro::Task<> SaveReceivedCardAsync(PageActions actions, std::shared_ptr<VaultService> vault,
                                    ContactCard card, QString enteredName, QString notePrefix,
                                    QString lockedMessage) {
    // The page is already gone: no alert, status or save.
    if (actions.Page() == nullptr) {
        co_return;
    }
    if (!vault->IsUnlocked()) {
        // The one-button form: its answer says nothing.
        const Alert alert{SharedTexts::VaultLockedText, lockedMessage, QString(),
                          SharedTexts::LockedAlertButtonText};
        co_await actions.AskAsync(alert);
        co_return;
    }
    const QString name = enteredName.trimmed();
    if (name.isEmpty()) {
        actions.ShowStatus(SharedTexts::NameMissingText, StatusTone::Error);
        co_return;
    }
    if (!co_await ConfirmReplaceAsync(actions, vault, name, card.Key)) {
        co_return;
    }
    // One timestamp serves both CreatedAt and the note, so the two agree.
    const UtcDateTime now = UtcDateTime::Now();
    auto contact = std::make_shared<Contact>();
    contact->Name = name;
    contact->Key = card.Key;
    contact->CreatedAt = now;
    // For example, the prefix "Received on " followed by the local time written in
    // SharedTexts::DateFormat.
    contact->Note = notePrefix + now.ToLocalText(SharedTexts::DateFormat);
    // Leaving hides the page, whose disappearing hook stops the camera or the receiving.
    co_await actions.RunThenGoToAsync(vault->AddOrUpdateAsync(contact),
                                      Routes::Absolute(Routes::Contacts));
}
