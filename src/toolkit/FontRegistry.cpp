#include "toolkit/FontRegistry.h"

#include "core/InvalidOperationError.h"

#include <QFontDatabase>
#include <QHash>

namespace {
QHash<QString, QString>& Families() {
    static QHash<QString, QString> families;
    return families;
}
} // namespace

void FontRegistry::AddFont(const QString& file, const QString& alias) {
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families =
        id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        throw InvalidOperationError("The font file '" + file.toStdString() + "' cannot be loaded.");
    }
    Families().insert(alias, families.front());
}

QString FontRegistry::FamilyOf(const QString& alias) {
    return Families().value(alias);
}
