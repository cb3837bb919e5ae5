#pragma once

#include <QString>

// The kinds of code the camera reader can look for.
enum class BarcodeFormat {
    QrCode,
};

// How the camera reader decodes its frames.
struct BarcodeReaderOptions {
    BarcodeFormat Formats = BarcodeFormat::QrCode;
    // Also look for codes turned by 90, 180 or 270 degrees.
    bool AutoRotate = false;
    // A slower, more thorough search.
    bool TryHarder = false;
    // Also look for light codes on a dark ground.
    bool TryInverted = false;
    // Report every code of a frame instead of the first one.
    bool Multiple = false;
    bool UseCode39ExtendedMode = false;
    // The character set of codes that name none (empty: the decoder's guess).
    QString CharacterSet;
};
