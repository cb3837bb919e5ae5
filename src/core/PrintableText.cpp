/*
 * Turns text into a form fit for display. Line ends become a space (Line) or a newline (Lines),
 * and tabs become spaces. Control and bidirectional formatting characters are dropped, and a
 * surrogate without its partner becomes U+FFFD.
 */
#include "core/PrintableText.h"

namespace {

bool EndsLine(char16_t c) {
    switch (c) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

bool SetsDirection(char16_t c) {
    // Covers the embedding and override controls U+202A–U+202E and the isolate controls
    // U+2066–U+2069, which can reorder the displayed text.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Covers the C0 controls, DEL and the C1 range; tabs and line ends are tested before this check.
bool IsControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

QString Printable(QStringView text, QChar lineEnd) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (EndsLine(c)) {
            shown.append(lineEnd);
            // CR LF is one line end.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        } else if (c == u'\t') {
            shown.append(u' ');
        } else if (IsControl(c) || SetsDirection(c)) {
            continue;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            shown.append(text.mid(i, 2));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            shown.append(QChar::ReplacementCharacter);
        } else {
            shown.append(QChar(c));
        }
    }
    return shown;
}

} // namespace

QString PrintableText::Line(QStringView text) {
    return Printable(text, QLatin1Char(' '));
}

QString PrintableText::Lines(QStringView text) {
    return Printable(text, QLatin1Char('\n'));
}
