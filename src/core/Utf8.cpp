#include "core/Utf8.h"

namespace Utf8 {

namespace {

constexpr char16_t Replacement = 0xFFFD;

// The allowed range of the second byte after a lead byte; later bytes are always 80..BF.
// Returns the number of continuation bytes, or -1 when the byte cannot start a sequence.
int Expect(unsigned char lead, unsigned char& low, unsigned char& high) {
    low = 0x80;
    high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 1;
    if (lead == 0xE0) {
        low = 0xA0;
        return 2;
    }
    if (lead == 0xED) {
        high = 0x9F; // no surrogates
        return 2;
    }
    if (lead >= 0xE1 && lead <= 0xEF)
        return 2;
    if (lead == 0xF0) {
        low = 0x90;
        return 3;
    }
    if (lead == 0xF4) {
        high = 0x8F; // nothing above U+10FFFF
        return 3;
    }
    if (lead >= 0xF1 && lead <= 0xF3)
        return 3;
    return -1;
}

} // namespace

QString Decode(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    // Never more UTF-16 units than bytes.
    QString text(bytes.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    auto* const start = out;
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            *out++ = lead;
            ++p;
            continue;
        }
        unsigned char low = 0;
        unsigned char high = 0;
        const int count = Expect(lead, low, high);
        ++p;
        if (count < 0) {
            *out++ = Replacement;
            continue;
        }
        char32_t codePoint = lead & (0x3F >> count);
        int taken = 0;
        while (taken < count && p < end && *p >= low && *p <= high) {
            codePoint = (codePoint << 6) | (*p & 0x3F);
            ++p;
            ++taken;
            low = 0x80;
            high = 0xBF;
        }
        if (taken < count) {
            // The lead and the continuations that fit form one maximal subpart; the byte
            // that broke it is read again as the start of what follows.
            *out++ = Replacement;
            continue;
        }
        if (codePoint >= 0x10000) {
            *out++ = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(codePoint);
        }
    }
    text.truncate(out - start);
    return text;
}

} // namespace Utf8
