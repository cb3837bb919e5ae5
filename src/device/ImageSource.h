#pragma once

#include <QIODevice>
#include <QImage>
#include <functional>
#include <memory>

// A displayable image given by a stream factory: every time the image is shown, the factory
// opens a new stream and the image is decoded from it. Copies share the factory.
class ImageSource {
public:
    using StreamFactory = std::function<std::unique_ptr<QIODevice>()>;

    ImageSource() = default;
    static ImageSource FromStream(StreamFactory factory);
    // An in-memory stream over the same encoded bytes on every call.
    static ImageSource FromBytes(const QByteArray& encoded);

    bool IsEmpty() const { return !_factory; }
    // A new open stream, or nullptr for an empty source.
    std::unique_ptr<QIODevice> OpenStream() const;
    // Decodes a fresh stream; a null image when the source is empty or unreadable.
    QImage LoadImage() const;

private:
    explicit ImageSource(StreamFactory factory) : _factory(std::move(factory)) {}

    StreamFactory _factory;
};
