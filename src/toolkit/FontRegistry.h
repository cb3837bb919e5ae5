#pragma once

#include <QString>

// Application fonts registered under an alias; styles name the alias, Qt needs the family.
class FontRegistry {
public:
    // Loads the font file (a resource path works) and maps alias to its family. A file that
    // cannot be loaded throws InvalidOperationError.
    static void AddFont(const QString& file, const QString& alias);
    // The family of an alias, or the empty text for an unknown alias.
    static QString FamilyOf(const QString& alias);
};
