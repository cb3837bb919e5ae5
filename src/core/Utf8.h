#pragma once

#include <QByteArrayView>
#include <QString>

namespace Utf8 {

// The one way outside bytes become text. Keeps every code point, a leading U+FEFF included
// (QString::fromUtf8 drops it), and replaces each maximal ill-formed subpart by one U+FFFD,
// as the Unicode standard recommends.
QString Decode(QByteArrayView bytes);

} // namespace Utf8
