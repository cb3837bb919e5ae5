#pragma once

#include "core/SecretBytes.h"

#include <QByteArray>
#include <QString>

// The few OpenSSL operations the vault and the text cipher share. Every failure throws
// std::runtime_error; nothing is logged. Before they return, the AES calls clear the vector
// registers and overwrite the stack that the cipher used.
class CryptoPrimitives {
public:
    static constexpr int AesKeySize = 32;
    static constexpr int AesBlockSize = 16;

    // The one key derivation: PBKDF2 with HMAC-SHA-256 over the UTF-8 bytes of the password
    // exactly as given, AesKeySize bytes. Stored vaults and exchanged texts depend on it.
    static SecretBytes DeriveKey(const QString& password, const QByteArray& salt, int iterations);
    // Bytes from the cryptographically secure generator.
    static QByteArray RandomBytes(int count);
    // One AES-256-CBC pass with PKCS#7 padding over the whole data.
    static QByteArray AesCbcEncrypt(const QByteArray& data, const SecretBytes& key,
                                    const QByteArray& iv);
    // The same, appended to `out`: a buffer with room enough is not reallocated.
    static void AesCbcEncryptAppend(const QByteArray& data, const SecretBytes& key,
                                    const QByteArray& iv, QByteArray& out);
    // Throws on a length that is not a whole number of blocks and on bad padding.
    static QByteArray AesCbcDecrypt(const QByteArray& data, const SecretBytes& key,
                                    const QByteArray& iv);
};
