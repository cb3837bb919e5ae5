#pragma once

#include <QString>
#include <QStringView>

// Text from elsewhere (a server's words) as it may be shown. Control characters would print
// as nothing or as boxes, or drive a terminal, and the marks that override or isolate the
// direction of what follows them (U+202A to U+202E, U+2066 to U+2069) can make a text read
// as another; both go. A lone surrogate, which is no character, becomes U+FFFD.
namespace PrintableText {

// One line: a tab or a line end becomes a space.
QString Line(QStringView text);

// Text with lines: each line end (CR LF, CR, LF, VT, FF, NEL, U+2028, U+2029) becomes LF, a
// tab a space.
QString Lines(QStringView text);

} // namespace PrintableText
