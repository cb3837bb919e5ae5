#pragma once

#include "pages/PageActions.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class VaultService;

// Asks before a save under name would replace a stored contact (same name ignoring case).
// Answers whether to save: true when none is stored or the user accepts; false when the user
// keeps it, the alert cannot be shown or the page is gone.
QCoro::Task<bool> ConfirmReplaceAsync(PageActions actions, std::shared_ptr<VaultService> vault,
                                      QString name);
