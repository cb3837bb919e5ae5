#pragma once

#include <QString>

// Texts that the lock service and the unlock pages show alike.
namespace LockTexts {
// The biometric prompt's fallback button, and the message of both unlock pages when their
// entry is empty: an instruction in both places.
inline const QString FallbackTitle = QStringLiteral("Type your PIN or password");
// The biometric prompt's cancel button, and the cancel button of the PIN reset alert.
inline const QString CancelTitle = QStringLiteral("Cancel");
} // namespace LockTexts
