#pragma once

#include "model/ContactCard.h"
#include "pages/PageActions.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class VaultService;

// Saves a card that the scan or receive page got, under the name left in the page's entry,
// and goes to the contact list; a stored contact of that name with another key is replaced
// only when the user accepts. A locked vault is told in an alert (lockedMessage), a missing
// name and a failure on the page's status line; the note says when (notePrefix, then the
// local date and time).
QCoro::Task<> SaveReceivedCardAsync(PageActions actions, std::shared_ptr<VaultService> vault,
                                    ContactCard card, QString enteredName, QString notePrefix,
                                    QString lockedMessage);
