/*
 * Maps aliases to font families in one static table; an alias never registered resolves to itself.
 */
#include "toolkit/FontAliases.h"

#include <QHash>

namespace {
QHash<QString, QString>& Families() {
    static QHash<QString, QString> families;
    return families;
}
} // namespace

namespace FontAliases {
// Registering the same alias again replaces its earlier family.
void Register(const QString& alias, const QString& family) {
    Families().insert(alias, family);
}

QString Resolve(const QString& alias) {
    return Families().value(alias, alias);
}
} // namespace FontAliases
