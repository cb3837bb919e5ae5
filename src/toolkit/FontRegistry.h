#pragma once

#include <QString>

// Loads the application's font files; styles name a font by its alias (FontAliases).
class FontRegistry {
public:
    // Loads the font file (a resource path works) and registers its family under alias. A
    // file that cannot be loaded throws InvalidOperationError.
    static void AddFont(const QString& file, const QString& alias);
};
