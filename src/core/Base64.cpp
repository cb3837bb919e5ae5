#include "core/Base64.h"

QString Base64::Encode(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

std::optional<QByteArray> Base64::TryDecode(const QString& text) {
    // Qt decodes; the white-space and length rules are ours (Qt would accept missing padding).
    QByteArray compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n')
            continue;
        if (unit > 0x7F) // outside the alphabet, and must not be narrowed into it
            return std::nullopt;
        compact.append(static_cast<char>(unit));
    }
    if (compact.size() % 4 != 0)
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(
        compact, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}
