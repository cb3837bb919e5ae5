#include "core/Utf8.h"

namespace Utf8 {

namespace {

constexpr char16_t Replacement = 0xFFFD;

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
        const Lead expected = LeadOf(lead);
        const int count = expected.Continuations;
        unsigned char low = expected.Low;
        unsigned char high = expected.High;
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
