#pragma once

#include "TestSupport.h"

// The PIN digest as the openssl command line computes it over the given input bytes:
// standard Base64 of the SHA-256, or an empty text when the tool fails.
inline QString OpensslSha256Base64(const QByteArray& input) {
    const ProcessResult result = RunTool(
        QStringLiteral("openssl"),
        {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-binary")}, input);
    if (result.ExitCode != 0 || result.StdOut.size() != 32)
        return {};
    return QString::fromLatin1(result.StdOut.toBase64());
}
