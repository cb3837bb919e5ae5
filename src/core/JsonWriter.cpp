/*
 * Writes a UTF-16 string as a JSON string literal appended to a byte buffer. A fast path copies
 * all-printable ASCII after one resize; otherwise each unit goes to AppendAscii, AppendUtf8 or
 * AppendEscape. Surrogate pairs are joined into one four-byte UTF-8 sequence.
 */
#include "core/JsonWriter.h"

#include <algorithm>

namespace JsonWriter {

namespace {

constexpr char Hex[] = "0123456789abcdef";

void AppendEscape(QByteArray& out, char16_t unit) {
    const char escape[] = {
        '\\', 'u', Hex[unit >> 12], Hex[unit >> 8 & 0xF], Hex[unit >> 4 & 0xF], Hex[unit & 0xF]};
    out.append(escape, sizeof escape);
}

void AppendAscii(QByteArray& out, char16_t unit) {
    switch (unit) {
    case '"':
        out += "\\\"";
        break;
    case '\\':
        out += "\\\\";
        break;
    case '\b':
        out += "\\b";
        break;
    case '\f':
        out += "\\f";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\r':
        out += "\\r";
        break;
    case '\t':
        out += "\\t";
        break;
    default:
        if (unit < 0x20)
            AppendEscape(out, unit);
        else
            out += static_cast<char>(unit);
    }
}

void AppendUtf8(QByteArray& out, char32_t code) {
    char bytes[4];
    int count = 0;
    // This is called only for units of 0x80 and up, so there is no one-byte case; U+00E9 gives
    // 0xC3 0xA9.
    if (code < 0x800) {
        bytes[count++] = static_cast<char>(0xC0 | code >> 6);
    } else if (code < 0x10000) {
        bytes[count++] = static_cast<char>(0xE0 | code >> 12);
        bytes[count++] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    } else {
        bytes[count++] = static_cast<char>(0xF0 | code >> 18);
        bytes[count++] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    }
    bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
    out.append(bytes, count);
}

} // namespace

void AppendString(QByteArray& out, QStringView text) {
    // Most texts (names, keys, dates) are plain ASCII and need neither converting nor escaping.
    const auto plain = [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'"' && c != u'\\';
    };
    if (std::all_of(text.cbegin(), text.cend(), plain)) {
        const qsizetype start = out.size();
        // The size is known in advance: one byte per unit plus two quotes, written in place after
        // a single resize.
        out.resize(start + text.size() + 2);
        char* p = out.data() + start;
        *p++ = '"';
        for (const QChar c : text)
            *p++ = static_cast<char>(c.unicode());
        *p = '"';
        return;
    }
    out += '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            AppendAscii(out, unit);
        } else if (!QChar::isSurrogate(unit)) {
            AppendUtf8(out, unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            // U+D83D U+DE00 becomes U+1F600, written as F0 9F 98 80, and the low half is consumed
            // with it.
            AppendUtf8(out, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else {
            AppendEscape(out, unit);
        }
    }
    out += '"';
}

} // namespace JsonWriter
