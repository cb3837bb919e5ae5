#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Standard Base64 (RFC 4648 alphabet with '+' and '/', padded). Writing is QByteArray's own;
// reading is strict: space, tab, CR and LF are ignored anywhere, and any other character
// outside the alphabet, a misplaced or missing '=' or a length that is not a multiple of four
// after the white space is dropped fails the read.
class Base64 {
public:
    static QString Encode(const QByteArray& bytes);
    static std::optional<QByteArray> TryDecode(const QString& text);
};
