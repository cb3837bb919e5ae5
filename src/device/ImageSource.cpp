/*
 * Wraps a factory that opens a fresh stream for each use. LoadImage decodes that stream with
 * QImageReader and frees it when it returns.
 */
#include "device/ImageSource.h"

#include <QBuffer>
#include <QImageReader>

ImageSource ImageSource::FromStream(StreamFactory factory) {
    return ImageSource(std::move(factory));
}

ImageSource ImageSource::FromBytes(const QByteArray& encoded) {
    // The lambda captures the QByteArray by value, so every QBuffer it makes reads that captured
    // array.
    return FromStream([encoded]() -> std::unique_ptr<QIODevice> {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(encoded);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    });
}

std::unique_ptr<QIODevice> ImageSource::OpenStream() const {
    if (!_factory)
        return nullptr;
    return _factory();
}

QImage ImageSource::LoadImage() const {
    const auto stream = OpenStream();
    if (!stream)
        return {};
    QImageReader reader(stream.get());
    return reader.read();
}
