#pragma once

#include "pages/Routes.h"

#include <QString>

// The address that hands a contact's name and key to the send or QR page.
inline QString ShareAddress(const QString& route, const QString& name, const QString& key) {
    return Routes::WithQuery(route, {{Routes::NameParameter, name}, {Routes::KeyParameter, key}});
}
