/*
 * Declares the receive page. It keeps the exchange and the vault it is given, a PageActions bound
 * to its status line, and the last card received. Appearing starts the receiving, and disappearing
 * and cancel stop it. The exchange's callbacks feed the card and error handlers, and Save hands
 * the held card to the shared save routine.
 */
#pragma once

#include "model/ContactCard.h"
#include "pages/PageActions.h"
#include "toolkit/ContentPage.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class IContactExchange;
class VaultService;

namespace Ui {
class ReceiveContactPage;
}

// Waits for contact cards over the contact exchange, shows the last one with an editable
// name and saves it into the vault.
class ReceiveContactPage : public ContentPage {
    Q_OBJECT
public:
    static const QString TitleText;
    static const QString SymbolText;
    static const QString HeadingText;
    static const QString InitialStatusText;
    static const QString ExplanationText;
    // The text that ExchangeUnavailableText is given for a transport that is switched off.
    static const QString NotEnabledText;
    static const QString CardReceivedText;
    // The body of the alert shown when saving while the vault is locked.
    static const QString LockedMessage;
    // The start of the saved contact's note; the local date and time follow it.
    static const QString NotePrefix;

    ReceiveContactPage(std::shared_ptr<IContactExchange> exchange,
                       std::shared_ptr<VaultService> vault);
    ~ReceiveContactPage() override;

protected:
    void OnAppearing() override;
    void OnDisappearing() override;

private:
    QCoro::Task<> OnSaveClicked();
    QCoro::Task<> OnCancelClicked();
    QCoro::Task<> AppearingAsync();
    void OnCardReceived(const ContactCard& card);
    void OnReceiveError(const QString& message);
    void ShowStatus(const QString& message, bool isError);

    std::unique_ptr<Ui::ReceiveContactPage> ui;
    PageActions _actions;
    std::shared_ptr<IContactExchange> _exchange;
    std::shared_ptr<VaultService> _vault;
    // Empty until the first card arrives; each later card replaces it.
    std::optional<ContactCard> _receivedCard;
};
