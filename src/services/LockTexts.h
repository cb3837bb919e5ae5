#pragma once

#include <QString>

// Texts that the lock service and the unlock pages show alike.
namespace LockTexts {
// The biometric prompt's fallback button, and the message of both unlock pages when their
// entry is empty.
inline const QString FallbackTitle = QStringLiteral("Enter manually");
// The biometric prompt's cancel button, and the cancel button of the PIN reset alert.
inline const QString CancelTitle = QStringLiteral("Cancel");
} // namespace LockTexts
