#pragma once

#include "core/SecretBytes.h"

#include <QByteArray>
#include <QString>

// Turns a message into an encrypted text for one contact key and back. Stateless; a failure
// never escapes and answers the empty text.
class TextCipherService {
public:
    // Part of the exchange format: every installation must use the same salt.
    static constexpr const char FixedSalt[] = "Tovrani.TextCipher.Salt.v1";
    static constexpr int Iterations = 100'000;
    static constexpr int KeySize = 32;
    static constexpr int IvSize = 16;

    TextCipherService() = default;

    // Base64 of a fresh IV followed by the AES-256-CBC ciphertext of the UTF-8 text.
    QString Encrypt(const QString& text, const QString& key) const;
    QString Decrypt(const QString& encryptedText, const QString& key) const;

    // PBKDF2 over the UTF-8 key text exactly as given, with FixedSalt.
    static SecretBytes DeriveKey(const QString& key);
    static QByteArray NewIv();
};
