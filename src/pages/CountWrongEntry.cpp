/*
 * Counts one wrong unlock entry, shows the running count and clears the entry. Once the count
 * reaches LockoutAttempts, it also shows the lockout text and answers true.
 */
#include "pages/CountWrongEntry.h"

#include "pages/SharedTexts.h"

#include <QLineEdit>

bool CountWrongEntry(qint32& failedAttempts, QLineEdit* entry, const QString& wrongText,
                     const QString& lockoutText,
                     const std::function<void(const QString&)>& showError) {
    ++failedAttempts;
    showError(wrongText + QString::number(failedAttempts) + SharedTexts::WrongEntryClosing);
    entry->clear();
    if (failedAttempts < LockoutAttempts) {
        return false;
    }
    showError(lockoutText);
    return true;
}
