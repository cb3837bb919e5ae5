#include "core/CryptoPrimitives.h"

#include <QScopeGuard>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

const unsigned char* Bytes(const QByteArray& array) {
    return reinterpret_cast<const unsigned char*>(array.constData());
}

// One pass over `data` into `out`, which has room for it and one more block; the length
// written.
qsizetype RunCipher(const QByteArray& data, const SecretBytes& key, const QByteArray& iv,
                    bool encrypt, unsigned char* out) {
    if (key.Size() != CryptoPrimitives::AesKeySize || iv.size() != CryptoPrimitives::AesBlockSize)
        throw std::runtime_error("Wrong key or IV size.");
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        throw std::runtime_error("Could not create a cipher.");
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.Data(), Bytes(iv),
                          encrypt ? 1 : 0) != 1)
        throw std::runtime_error("Could not set up the cipher.");
    int written = 0;
    if (!data.isEmpty() && EVP_CipherUpdate(context.get(), out, &written, Bytes(data),
                                            static_cast<int>(data.size())) != 1)
        throw std::runtime_error("Cipher failed.");
    int last = 0;
    if (EVP_CipherFinal_ex(context.get(), out + written, &last) != 1)
        throw std::runtime_error(encrypt ? "Cipher failed." : "Bad padding.");
    return written + last;
}

} // namespace

SecretBytes CryptoPrimitives::DeriveKey(const QString& password, const QByteArray& salt,
                                        int iterations) {
    QByteArray bytes = password.toUtf8();
    const auto wipe = qScopeGuard([&bytes] { SecretBytes::WipeByteArray(bytes); });
    SecretBytes key(static_cast<std::size_t>(AesKeySize));
    // OpenSSL reads a null password pointer as "use strlen", so never hand it one.
    static const char empty = 0;
    const char* passwordData = bytes.isEmpty() ? &empty : bytes.constData();
    if (PKCS5_PBKDF2_HMAC(passwordData, static_cast<int>(bytes.size()), Bytes(salt),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), AesKeySize,
                          key.Data()) != 1)
        throw std::runtime_error("Key derivation failed.");
    return key;
}

QByteArray CryptoPrimitives::RandomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw std::runtime_error("The random generator failed.");
    return bytes;
}

QByteArray CryptoPrimitives::AesCbcEncrypt(const QByteArray& data, const SecretBytes& key,
                                           const QByteArray& iv) {
    QByteArray out;
    AesCbcEncryptAppend(data, key, iv, out);
    return out;
}

void CryptoPrimitives::AesCbcEncryptAppend(const QByteArray& data, const SecretBytes& key,
                                           const QByteArray& iv, QByteArray& out) {
    const qsizetype start = out.size();
    out.resize(start + data.size() + AesBlockSize);
    try {
        out.truncate(start + RunCipher(data, key, iv, true,
                                       reinterpret_cast<unsigned char*>(out.data()) + start));
    } catch (...) {
        out.truncate(start);
        throw;
    }
}

QByteArray CryptoPrimitives::AesCbcDecrypt(const QByteArray& data, const SecretBytes& key,
                                           const QByteArray& iv) {
    QByteArray out(data.size() + AesBlockSize, Qt::Uninitialized);
    try {
        out.truncate(RunCipher(data, key, iv, false, reinterpret_cast<unsigned char*>(out.data())));
    } catch (...) {
        SecretBytes::WipeByteArray(out);
        throw;
    }
    return out;
}
