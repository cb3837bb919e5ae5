#include "pages/ConfirmReplaceAsync.h"

#include "model/Contact.h"
#include "pages/SharedTexts.h"
#include "services/VaultService.h"
#include "toolkit/ContentPage.h"

#include <exception>

QCoro::Task<bool> ConfirmReplaceAsync(PageActions actions, std::shared_ptr<VaultService> vault,
                                      QString name, QString key) {
    if (actions.Page() == nullptr) {
        co_return false;
    }
    std::shared_ptr<Contact> stored;
    try {
        stored = vault->Get(name);
    } catch (const std::exception&) {
        // A locked vault: the save itself fails and says why.
        co_return true;
    }
    // Nothing is lost when the same key is saved again (a note changed, a card read twice).
    if (!stored || stored->Key == key) {
        co_return true;
    }
    const Alert alert{
        SharedTexts::ReplaceTitle,
        SharedTexts::ReplaceMessageStart + stored->Name + SharedTexts::ReplaceMessageEnd,
        SharedTexts::ReplaceAcceptText, SharedTexts::ReplaceCancelText, AlertKind::Destructive};
    const bool accepted = co_await actions.AskAsync(alert);
    co_return accepted;
}
