/*
 * Gets reference results from the openssl command line through RunTool, passing every byte string
 * as hex.
 */
#include "OpenSslTool.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace OpenSslTool {

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations) {
    const ProcessResult result =
        RunTool(QStringLiteral("openssl"),
                {"kdf", "-binary", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt",
                 "hexpass:" + HexOf(password), "-kdfopt", "hexsalt:" + HexOf(salt), "-kdfopt",
                 QStringLiteral("iter:%1").arg(iterations), "PBKDF2"});
    // EXPECT rather than ASSERT, since gtest's ASSERT needs a void function; failures are recorded
    // and the output is still returned.
    EXPECT_EQ(result.ExitCode, 0) << result.StdErr.constData();
    EXPECT_EQ(result.StdOut.size(), 32);
    return result.StdOut;
}

std::optional<QByteArray> AesCbc(bool encrypt, const QByteArray& data, const QByteArray& key,
                                 const QByteArray& iv) {
    QStringList arguments{"enc", "-aes-256-cbc", "-K", HexOf(key), "-iv", HexOf(iv)};
    arguments << (encrypt ? "-e" : "-d");
    const ProcessResult result = RunTool(QStringLiteral("openssl"), arguments, data);
    // Any nonzero exit, such as bad padding on decryption, gives nothing.
    if (result.ExitCode != 0)
        return std::nullopt;
    return result.StdOut;
}

} // namespace OpenSslTool
