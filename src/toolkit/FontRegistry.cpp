/*
 * Loads a font file into the application's font database and registers its first family under an
 * alias.
 */
#include "toolkit/FontRegistry.h"

#include "core/InvalidOperationError.h"
#include "toolkit/FontAliases.h"

#include <QFontDatabase>
#include <QStringList>

void FontRegistry::AddFont(const QString& file, const QString& alias) {
    const int id = QFontDatabase::addApplicationFont(file);
    // A failed load gives a negative id, which is handled like a file with no families.
    const QStringList families =
        id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        throw InvalidOperationError("The font file '" + file.toStdString() + "' cannot be loaded.");
    }
    FontAliases::Register(alias, families.front());
}
