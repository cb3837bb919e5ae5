#pragma once

#include <QByteArrayView>
#include <QString>

namespace Utf8 {

// The one way outside bytes become text. Keeps every code point, a leading U+FEFF included
// (QString::fromUtf8 drops it), and replaces each maximal ill-formed subpart by one U+FFFD,
// as the Unicode standard recommends.
QString Decode(QByteArrayView bytes);

// What may follow a byte in well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF. Continuations is -1 for a byte that cannot start a sequence; Low..High bounds the
// first continuation byte, every later one is 80..BF.
struct Lead {
    int Continuations = -1;
    unsigned char Low = 0x80;
    unsigned char High = 0xBF;
};

constexpr Lead LeadOf(unsigned char byte) {
    if (byte < 0x80)
        return {0};
    if (byte >= 0xC2 && byte <= 0xDF)
        return {1};
    if (byte == 0xE0)
        return {2, 0xA0};
    if (byte == 0xED)
        return {2, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF)
        return {2};
    if (byte == 0xF0)
        return {3, 0x90};
    if (byte == 0xF4)
        return {3, 0x80, 0x8F};
    if (byte >= 0xF1 && byte <= 0xF3)
        return {3};
    return {};
}

} // namespace Utf8
