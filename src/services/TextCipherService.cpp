#include "services/TextCipherService.h"

#include "core/Base64.h"
#include "core/Utf8.h"
#include "services/CryptoPrimitives.h"

SecretBytes TextCipherService::DeriveKey(const QString& key) {
    QByteArray password = key.toUtf8();
    try {
        SecretBytes derived =
            CryptoPrimitives::Pbkdf2Sha256(password, QByteArray(FixedSalt), Iterations, KeySize);
        SecretBytes::WipeByteArray(password);
        return derived;
    } catch (...) {
        SecretBytes::WipeByteArray(password);
        throw;
    }
}

QByteArray TextCipherService::NewIv() {
    return CryptoPrimitives::RandomBytes(IvSize);
}

QString TextCipherService::Encrypt(const QString& text, const QString& key) const {
    if (text.isEmpty() || key.isEmpty())
        return {};
    QByteArray plaintext;
    try {
        const SecretBytes derived = DeriveKey(key);
        const QByteArray iv = NewIv();
        plaintext = text.toUtf8();
        const QByteArray ciphertext = CryptoPrimitives::AesCbcEncrypt(plaintext, derived, iv);
        SecretBytes::WipeByteArray(plaintext);
        return Base64::Encode(iv + ciphertext);
    } catch (...) {
        SecretBytes::WipeByteArray(plaintext);
        return {};
    }
}

QString TextCipherService::Decrypt(const QString& encryptedText, const QString& key) const {
    if (encryptedText.isEmpty() || key.isEmpty())
        return {};
    QByteArray plaintext;
    try {
        // The key is derived before the text is looked at, so every attempt costs the same.
        const SecretBytes derived = DeriveKey(key);
        const std::optional<QByteArray> bytes = Base64::TryDecode(encryptedText);
        if (!bytes || bytes->size() < IvSize)
            return {};
        plaintext =
            CryptoPrimitives::AesCbcDecrypt(bytes->mid(IvSize), derived, bytes->left(IvSize));
        // Invalid UTF-8 becomes U+FFFD rather than a failure.
        const QString result = Utf8::Decode(plaintext);
        SecretBytes::WipeByteArray(plaintext);
        return result;
    } catch (...) {
        SecretBytes::WipeByteArray(plaintext);
        return {};
    }
}
