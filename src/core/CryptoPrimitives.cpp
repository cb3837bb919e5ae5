#include "core/CryptoPrimitives.h"

#include <QScopeGuard>
#include <cstddef>
#include <memory>
#include <openssl/crypto.h>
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

// AES-NI decryption returns with its last blocks still in vector registers (xmm8 and xmm9
// hold two plaintext blocks side by side). Anything that saves the registers later (a signal,
// the dynamic linker's first call of a function) writes them to the stack. Only x86-64 is
// cleared here.
void ClearVectorRegisters() {
#if defined(__x86_64__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        asm volatile("vzeroall" ::
                         : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
                           "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
    else
        asm volatile("pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\t"
                     "pxor %%xmm3, %%xmm3\n\tpxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\t"
                     "pxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\tpxor %%xmm8, %%xmm8\n\t"
                     "pxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"
                     "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\tpxor %%xmm14, %%xmm14\n\t"
                     "pxor %%xmm15, %%xmm15" ::
                         : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
                           "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
#endif
}

// The cipher's calls take about a kilobyte of stack below their caller's frame, and a first
// call through the dynamic linker a few more, which saved the registers there. A frame of this
// size in the same place overwrites them.
constexpr std::size_t CipherStackBytes = 16 * 1024;

// Not instrumented, so that the array lies on the thread's own stack, without red zones,
// where the cipher's uninstrumented frames were.
[[gnu::noinline, gnu::no_sanitize_address]] void WipeCipherStack() {
    unsigned char frame[CipherStackBytes];
    OPENSSL_cleanse(frame, sizeof frame);
}

// What the cipher leaves of the data it worked on outside the caller's buffers. The registers
// go first: the stack wipe's own call may go through the dynamic linker.
void WipeCipherLeftovers() {
    ClearVectorRegisters();
    WipeCipherStack();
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
    const auto wipe = qScopeGuard(&WipeCipherLeftovers);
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
    const auto wipe = qScopeGuard(&WipeCipherLeftovers);
    QByteArray out(data.size() + AesBlockSize, Qt::Uninitialized);
    try {
        out.truncate(RunCipher(data, key, iv, false, reinterpret_cast<unsigned char*>(out.data())));
    } catch (...) {
        SecretBytes::WipeByteArray(out);
        throw;
    }
    return out;
}
