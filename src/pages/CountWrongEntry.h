#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class QLineEdit;

// From this wrong entry on, every wrong entry on an unlock page takes the lockout path.
constexpr qint32 LockoutAttempts = 5;

// One wrong entry on an unlock page: counted in failedAttempts (never lowered), shown through
// showError as wrongText, the count and the closing text, and the entry emptied. Answers
// whether the count has reached the lockout; its message has then been shown.
bool CountWrongEntry(qint32& failedAttempts, QLineEdit* entry, const QString& wrongText,
                     const QString& lockoutText,
                     const std::function<void(const QString&)>& showError);
