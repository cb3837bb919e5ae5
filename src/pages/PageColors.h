#pragma once

#include "toolkit/ResourceDictionary.h"

#include <QColor>
#include <QString>
#include <memory>

// The theme colours that pages set from code, as hex texts; a colour used in more than one
// place is one constant here.
namespace PageColors {
// Every page's background, and the rows of the contact list.
inline const QString Background = QStringLiteral("#0A1A0A");
// The text of the pages (what the theme gives every plain label).
inline const QString Text = QStringLiteral("#D0F0D0");
// Inside and around the input frames of the contact and lock pages.
inline const QString InputFrameFill = QStringLiteral("#0D1F0D");
inline const QString InputFrameStroke = QStringLiteral("#2A6B2A");
// Placeholders, and the dates of the contact list.
inline const QString Muted = QStringLiteral("#7A9A7A");
// The current row of the contact list and the tab bar: the status lines' success colour, which
// the application's theme gives (without one, the text colour).
inline QColor Success() {
    const std::shared_ptr<ResourceDictionary> resources = ApplicationTheme::Resources();
    if (resources == nullptr || !resources->Chrome() || !resources->Chrome()->StatusSuccess) {
        return QColor(Text);
    }
    return resources->Chrome()->StatusSuccess->ToQColor();
}
} // namespace PageColors
