#include "core/Base64.h"

namespace {

int SextetOf(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

bool IsIgnoredWhiteSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

QString Base64::Encode(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

std::optional<QByteArray> Base64::TryDecode(const QString& text) {
    QString compact;
    compact.reserve(text.size());
    for (QChar c : text) {
        if (!IsIgnoredWhiteSpace(c.unicode()))
            compact.append(c);
    }
    if (compact.size() % 4 != 0)
        return std::nullopt;

    qsizetype padding = 0;
    if (compact.endsWith(QStringLiteral("==")))
        padding = 2;
    else if (compact.endsWith(u'='))
        padding = 1;

    QByteArray out;
    out.reserve(compact.size() / 4 * 3);
    const qsizetype dataChars = compact.size() - padding;
    quint32 buffer = 0;
    int bits = 0;
    for (qsizetype i = 0; i < dataChars; ++i) {
        const int sextet = SextetOf(compact.at(i).unicode());
        if (sextet < 0)
            return std::nullopt; // foreign character or '=' before the end
        buffer = (buffer << 6) | static_cast<quint32>(sextet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}
