#pragma once

#include "core/Utf8.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Ends the run when a property does not hold; libFuzzer then keeps the input as a crash.
inline void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz property failed: %s\n", what);
        std::abort();
    }
}

// Text from the fuzzer's bytes. The first byte chooses how the rest becomes text: as UTF-8
// through the application's one decoder, a leading U+FEFF kept (what a camera or a file hands
// over), or as raw UTF-16 code units, which also reach lone surrogates and every other unit
// that no UTF-8 decoder produces.
inline QString FuzzText(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return QString();
    }
    const auto* rest = reinterpret_cast<const char*>(data + 1);
    const auto restSize = static_cast<qsizetype>(size - 1);
    if ((data[0] & 1) == 0) {
        return Utf8::Decode(QByteArrayView(rest, restSize));
    }
    QString text;
    for (qsizetype i = 0; i + 1 < restSize; i += 2) {
        text.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(rest[i]) |
                                                static_cast<unsigned char>(rest[i + 1]) << 8)));
    }
    return text;
}
