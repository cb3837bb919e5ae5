#pragma once

#include "pages/PageActions.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class VaultService;

// Asks before a save under name with key would replace a stored contact (same name ignoring
// case) whose key is another: that key would be lost for good. Answers whether to save: true
// when none is stored, the stored key is this key or the user accepts; false when the user
// keeps it, the alert cannot be shown or the page is gone.
QCoro::Task<bool> ConfirmReplaceAsync(PageActions actions, std::shared_ptr<VaultService> vault,
                                      QString name, QString key);
