#pragma once

#include <QString>

// Font families registered under an alias (the alias a style names as its font family).
namespace FontAliases {
void Register(const QString& alias, const QString& family);
// The family registered under the alias, or the alias itself when none is.
QString Resolve(const QString& alias);
} // namespace FontAliases
