#pragma once

#include <QString>

// Texts that the two PIN pages show alike.
namespace PinTexts {
// The placeholder of the PIN entry on the set-up and unlock pages.
inline const QString EntryPlaceholder = QStringLiteral("PIN");
} // namespace PinTexts
