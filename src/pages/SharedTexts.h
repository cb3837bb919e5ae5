#pragma once

#include <QString>

// Texts of the interface that several pages (and the shell) show.
namespace SharedTexts {
// The shell's title, the message item's title and the title of the message and PIN pages.
inline const QString AppName = QStringLiteral("Tovrani");
// The contact list page's title and the shell's contacts item.
inline const QString ContactsTitle = QStringLiteral("Contacts");
} // namespace SharedTexts
