/*
 * Decides whether a save under a name may go ahead. It looks the name up in the vault, answers
 * true when nothing is stored, and otherwise shows a destructive alert that names the stored
 * contact. The answer is true only when the user accepts and the page still exists.
 */
#include "pages/ReplaceConfirmation.h"

#include "model/Contact.h"
#include "pages/SharedTexts.h"
#include "services/VaultService.h"
#include "toolkit/ContentPage.h"

#include <exception>

QCoro::Task<bool> ConfirmReplaceAsync(PageActions actions, std::shared_ptr<VaultService> vault,
                                      QString name) {
    // Held as a QPointer, so that the page's closing during the alert can be checked afterwards.
    QPointer<ContentPage> page = actions.Page();
    if (!page) {
        co_return false;
    }
    std::shared_ptr<Contact> stored;
    try {
        stored = vault->Get(name);
    } catch (const std::exception&) {
        // A locked vault: the save itself fails and says why.
        co_return true;
    }
    if (!stored) {
        co_return true;
    }
    bool accepted = false;
    try {
        accepted = co_await page->DisplayDestructiveAlertAsync(
            SharedTexts::ReplaceTitle,
            SharedTexts::ReplaceMessageStart + stored->Name + SharedTexts::ReplaceMessageEnd,
            SharedTexts::ReplaceAcceptText, SharedTexts::ReplaceCancelText);
    } catch (const std::exception&) {
        // An alert that cannot be shown was not accepted.
        co_return false;
    }
    // An accept that arrives after the page closed answers false.
    co_return accepted && !page.isNull();
}
