#pragma once

#include <QByteArray>
#include <optional>

// Known answers from the openssl command line, never from our own code.
namespace OpenSslTool {

// PBKDF2 with HMAC-SHA-256, 32 output bytes.
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations);
// AES-256-CBC with PKCS#7 padding; nothing when openssl refuses (bad padding...).
std::optional<QByteArray> AesCbc(bool encrypt, const QByteArray& data, const QByteArray& key,
                                 const QByteArray& iv);

} // namespace OpenSslTool
