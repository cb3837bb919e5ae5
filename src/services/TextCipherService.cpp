/*
 * Encrypts a text under a key text and decrypts it again. Both directions derive the AES key by
 * PBKDF2 with the fixed salt. Encrypt puts a fresh IV in front of the ciphertext and
 * Base64-encodes the pair, and Decrypt splits the pair again. An empty input or any exception
 * yields the empty text.
 */
#include "services/TextCipherService.h"

#include "core/Base64.h"
#include "core/CryptoPrimitives.h"
#include "core/Utf8.h"

#include <QScopeGuard>

SecretBytes TextCipherService::DeriveKey(const QString& key) {
    return CryptoPrimitives::DeriveKey(key, QByteArray(FixedSalt), Iterations);
}

QByteArray TextCipherService::NewIv() {
    return CryptoPrimitives::RandomBytes(IvSize);
}

QString TextCipherService::Encrypt(const QString& text, const QString& key) const {
    if (text.isEmpty() || key.isEmpty())
        return {};
    QByteArray plaintext;
    // Runs on every exit, after the return value is built, so the UTF-8 copy of the message is
    // wiped even when encryption throws.
    const auto wipe = qScopeGuard([&plaintext] { SecretBytes::WipeByteArray(plaintext); });
    try {
        const SecretBytes derived = DeriveKey(key);
        const QByteArray iv = NewIv();
        plaintext = text.toUtf8();
        return Base64::Encode(iv + CryptoPrimitives::AesCbcEncrypt(plaintext, derived, iv));
    } catch (...) {
        return {};
    }
}

QString TextCipherService::Decrypt(const QString& encryptedText, const QString& key) const {
    if (encryptedText.isEmpty() || key.isEmpty())
        return {};
    QByteArray plaintext;
    const auto wipe = qScopeGuard([&plaintext] { SecretBytes::WipeByteArray(plaintext); });
    try {
        // The key is derived before the text is looked at, so every attempt costs the same.
        const SecretBytes derived = DeriveKey(key);
        const std::optional<QByteArray> bytes = Base64::TryDecode(encryptedText);
        // Fewer than IvSize bytes cannot hold the IV that leads every encrypted text.
        if (!bytes || bytes->size() < IvSize)
            return {};
        plaintext =
            CryptoPrimitives::AesCbcDecrypt(bytes->mid(IvSize), derived, bytes->left(IvSize));
        // Invalid UTF-8 becomes U+FFFD rather than a failure.
        return Utf8::Decode(plaintext);
    } catch (...) {
        return {};
    }
}
