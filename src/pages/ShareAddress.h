#pragma once

#include "pages/Routes.h"

#include <QString>
#include <QUrl>

// The address that hands a contact's name and key to the send or QR page; each value is
// escaped as a URI data string so that any text survives the query.
inline QString ShareAddress(const QString& route, const QString& name, const QString& key) {
    return route + QLatin1Char('?') + Routes::NameParameter + QLatin1Char('=') +
           QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('&') +
           Routes::KeyParameter + QLatin1Char('=') +
           QString::fromLatin1(QUrl::toPercentEncoding(key));
}

// A query value of such an address as it was before escaping; absent counts as empty.
inline QString SharedValue(const QString& value) {
    return value.isEmpty() ? QString() : QUrl::fromPercentEncoding(value.toUtf8());
}
