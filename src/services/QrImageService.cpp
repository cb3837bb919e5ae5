/*
 * Turns a text into a PNG image of its QR code. BytesOf picks the byte form of the text, and
 * Encode hands those bytes to libqrencode as one 8-bit segment, turning its failures into
 * ArgumentError or std::runtime_error. RenderPng then paints the module grid into a grayscale
 * image, each module a square of pixels inside a white quiet zone, and saves the image as PNG.
 */
#include "services/QrImageService.h"

#include "core/ArgumentError.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <qrencode.h>
#include <stdexcept>

namespace {

// No QR version holds more than 2,953 bytes; anything far beyond that is refused before
// the library's bit counts could overflow.
constexpr qsizetype MaxInputBytes = 65536;

QByteArray BytesOf(const QString& text) {
    // An empty text passes this test and yields empty bytes. "é" gives one byte, while any
    // character above U+00FF, such as "€", switches the whole text to UTF-8.
    const bool latin1 =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    return latin1 ? text.toLatin1() : text.toUtf8();
}

struct QrInputDeleter {
    void operator()(QRinput* input) const { QRinput_free(input); }
};
struct QrCodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

[[noreturn]] void ThrowTooLong() {
    throw ArgumentError("The text is too long for a QR code.");
}

std::unique_ptr<QRcode, QrCodeDeleter> Encode(const QByteArray& data) {
    if (data.size() > MaxInputBytes)
        ThrowTooLong();
    // Version 0 lets the library choose the smallest version that holds the data.
    std::unique_ptr<QRinput, QrInputDeleter> input(QRinput_new2(0, QR_ECLEVEL_Q));
    if (!input)
        throw std::runtime_error("The QR code could not be prepared.");
    // An empty text is a code without data segments; the library refuses empty segments.
    if (!data.isEmpty() &&
        QRinput_append(input.get(), QR_MODE_8, int(data.size()),
                       reinterpret_cast<const unsigned char*>(data.constData())) != 0)
        throw std::runtime_error("The QR code could not be prepared.");
    // Cleared first so that a stale ERANGE is not taken as the library's sign that the data fits
    // no version.
    errno = 0;
    std::unique_ptr<QRcode, QrCodeDeleter> code(QRcode_encodeInput(input.get()));
    if (!code) {
        if (errno == ERANGE)
            ThrowTooLong();
        throw std::runtime_error("The QR code could not be made.");
    }
    return code;
}

} // namespace

QByteArray QrImageService::RenderPng(const QString& text, qint32 pixelsPerModule) {
    if (pixelsPerModule < 1)
        throw ArgumentError("The number of pixels per module must be at least 1.");
    const auto code = Encode(BytesOf(text));

    const qint64 modules = code->width;
    // Computed in 64 bits so the check below sees sizes beyond int. For example, width 21 at 10
    // pixels per module gives (21 + 8) * 10 = 290 pixels.
    const qint64 side = (modules + 2 * QuietZoneModules) * pixelsPerModule;
    if (side > std::numeric_limits<int>::max())
        throw ArgumentError("The QR image would be too large to draw.");
    const int sidePixels = int(side);
    QImage image(sidePixels, sidePixels, QImage::Format_Grayscale8);
    if (image.isNull())
        throw ArgumentError("The QR image would be too large to draw.");
    image.fill(Qt::white);

    const int ppm = pixelsPerModule;
    const int offset = QuietZoneModules * ppm;
    for (int y = 0; y < code->width; ++y) {
        // Only the first pixel row of each module row is painted here; the loop below copies it to
        // the other ppm - 1 rows.
        uchar* first = image.scanLine(offset + y * ppm);
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each module byte marks a dark module.
            if (code->data[y * code->width + x] & 1)
                std::memset(first + offset + qint64(x) * ppm, 0, std::size_t(ppm));
        }
        for (int row = 1; row < ppm; ++row)
            std::memcpy(image.scanLine(offset + y * ppm + row), first, std::size_t(side));
    }

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("The QR image could not be written as PNG.");
    return png;
}

ImageSource QrImageService::ToImageSource(const QString& text, qint32 pixelsPerModule) {
    return ImageSource::FromBytes(RenderPng(text, pixelsPerModule));
}
