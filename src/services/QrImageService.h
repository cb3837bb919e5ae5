#pragma once

#include "device/ImageSource.h"

#include <QByteArray>
#include <QString>

// Draws a text as a QR code: error-correction level Q, the smallest version that holds the
// text, byte mode (ISO-8859-1 when every character fits, else UTF-8, no ECI header), a
// quiet zone of 4 modules, black modules on white. Keeps no state; safe on any thread.
class QrImageService {
public:
    QrImageService() = delete;

    static constexpr int QuietZoneModules = 4;

    // The PNG file of the QR code. Throws ArgumentError when pixelsPerModule is below 1 or
    // the text does not fit in any QR version, std::runtime_error when drawing fails.
    static QByteArray RenderPng(const QString& text, qint32 pixelsPerModule);
    // Renders once, here (errors surface to the caller), and answers a source that shows
    // those same PNG bytes however often it is opened.
    static ImageSource ToImageSource(const QString& text, qint32 pixelsPerModule);
};
