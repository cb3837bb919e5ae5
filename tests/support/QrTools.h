#pragma once

#include <QByteArray>
#include <QImage>

// QR images made and read by independent command-line tools.
namespace QrTools {

// The bytes drawn by the qrencode command line: level Q, 8-bit mode, automatic version,
// a margin of the given number of modules, black on white.
QImage DrawWithQrencode(const QByteArray& data, int pixelsPerModule, int marginModules = 4);

// What zbarimg reads from a PNG file: the symbol's bytes exactly (empty when it reads none).
QByteArray ReadPngWithZbar(const QByteArray& png);
// The same for an image, written as PNG first.
QByteArray ReadWithZbar(const QImage& image);

} // namespace QrTools
