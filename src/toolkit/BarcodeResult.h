#pragma once

#include "toolkit/BarcodeReaderOptions.h"

#include <QList>
#include <QMetaType>
#include <QString>

// One decoded code of a camera frame.
struct BarcodeResult {
    QString Value;
    BarcodeFormat Format = BarcodeFormat::QrCode;
};

// What the camera reader reports for a frame that held at least one code.
struct BarcodeDetectionEventArgs {
    QList<BarcodeResult> Results;
};

Q_DECLARE_METATYPE(BarcodeResult)
Q_DECLARE_METATYPE(BarcodeDetectionEventArgs)
