/*
 * Holds key bytes in a vector and wipes them with OPENSSL_cleanse wherever they could be dropped.
 * Both assignments and the destructor go through Clear, so old contents are zeroed before they are
 * replaced or freed. Moves leave the source empty, so it has nothing left to wipe. One
 * process-wide observer, held atomically, sees each buffer after it is zeroed and before it is
 * released. Equality uses CRYPTO_memcmp, whose running time does not depend on where the bytes
 * differ.
 */
#include "core/SecretBytes.h"

#include <atomic>
#include <openssl/crypto.h>

namespace {
// Shared by every instance; atomic so that SetReleaseObserver on one thread and Clear on another
// do not race on the pointer.
std::atomic<SecretBytes::ReleaseObserver> Observer{nullptr};
}

SecretBytes::SecretBytes(std::size_t size) : _bytes(size, 0) {}

SecretBytes::SecretBytes(const QByteArray& bytes)
    : _bytes(reinterpret_cast<const unsigned char*>(bytes.constData()),
             reinterpret_cast<const unsigned char*>(bytes.constData()) + bytes.size()) {}

SecretBytes::SecretBytes(const unsigned char* data, std::size_t size) : _bytes(data, data + size) {}

SecretBytes::SecretBytes(const SecretBytes& other) : _bytes(other._bytes) {}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : _bytes(std::move(other._bytes)) {
    other._bytes.clear();
}

SecretBytes& SecretBytes::operator=(const SecretBytes& other) {
    if (this != &other) {
        // Wipes the old bytes before the assignment can reuse or free the vector's storage.
        Clear();
        _bytes = other._bytes;
    }
    return *this;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        Clear();
        _bytes = std::move(other._bytes);
        other._bytes.clear();
    }
    return *this;
}

SecretBytes::~SecretBytes() {
    Clear();
}

void SecretBytes::Zero() {
    if (!_bytes.empty())
        OPENSSL_cleanse(_bytes.data(), _bytes.size());
}

void SecretBytes::Clear() {
    Zero();
    if (const ReleaseObserver observer = Observer.load(); observer && !_bytes.empty())
        observer(_bytes.data(), _bytes.size());
    _bytes.clear();
}

void SecretBytes::SetReleaseObserver(ReleaseObserver observer) {
    Observer.store(observer);
}

bool SecretBytes::operator==(const SecretBytes& other) const {
    return _bytes.size() == other._bytes.size() &&
           CRYPTO_memcmp(_bytes.data(), other._bytes.data(), _bytes.size()) == 0;
}

void SecretBytes::WipeByteArray(QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    bytes.detach();
    OPENSSL_cleanse(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

// Reaches into QString's internal layout, which Qt does not promise to keep: data_ptr(), and a
// buffer that runs from freeSpaceAtBegin() units before data() to freeSpaceAtEnd() units past
// the text. Only KeysInMemoryTest guards it.
void SecretBytes::WipeText(QString& text) {
    QString::DataPointer& d = text.data_ptr();
    if (d.isShared())
        return;
    // Example: a 5-unit text with 2 free units before it and 3 after cleanses 10 units, which is
    // 20 bytes, starting 2 units before data().
    const qsizetype before = d.freeSpaceAtBegin();
    const qsizetype units = before + d.size + d.freeSpaceAtEnd();
    OPENSSL_cleanse(d.data() - before, static_cast<std::size_t>(units) * sizeof(char16_t));
}
