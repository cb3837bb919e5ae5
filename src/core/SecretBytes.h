#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <vector>

// Key material. Owns its bytes alone (copies are deep), and overwrites them with zeros,
// in a way the compiler may not remove, when asked and when destroyed.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size);
    // Copies the bytes; the caller still owns and should wipe its own array.
    explicit SecretBytes(const QByteArray& bytes);
    SecretBytes(const unsigned char* data, std::size_t size);
    SecretBytes(const SecretBytes& other);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(const SecretBytes& other);
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    ~SecretBytes();

    unsigned char* Data() { return _bytes.data(); }
    const unsigned char* Data() const { return _bytes.data(); }
    std::size_t Size() const { return _bytes.size(); }
    bool IsEmpty() const { return _bytes.empty(); }

    // Zeroes every byte and keeps the size.
    void Zero();
    // Zeroes every byte and then drops them.
    void Clear();

    bool operator==(const SecretBytes& other) const;

    // Zeroes a QByteArray that the caller owns alone (detaches first so no sharer is hit).
    static void WipeByteArray(QByteArray& bytes);
    // Zeroes the buffer of a text about to be released, spare room included, when this is its
    // last holder; a shared or static buffer is left to its other holders.
    static void WipeText(QString& text);

    // Test hook: called with the bytes that Clear (and so the destructor) drops, after they
    // were zeroed and while they are still owned, so a test can see the wipe without reading
    // freed memory. Null (the default) calls nothing.
    using ReleaseObserver = void (*)(const unsigned char* data, std::size_t size);
    static void SetReleaseObserver(ReleaseObserver observer);

private:
    std::vector<unsigned char> _bytes;
};
