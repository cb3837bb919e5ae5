/*
 * Shows the default camera's picture, or a message when there is no camera or it fails, and
 * decodes QR codes on a worker thread started by the constructor. Camera frames reach OnVideoFrame
 * through the video sink, and SubmitFrame puts them, or pictures handed in directly, on a short
 * queue under the mutex and wakes DecodeLoop. DecodeLoop takes one frame and a copy of the options
 * under the lock, decodes outside it, and emits BarcodesDetected from the worker thread. Stop sets
 * the stopping flag, clears the queue and joins the worker; the destructor calls it.
 */
#include "toolkit/CameraBarcodeReaderView.h"

#include "core/Utf8.h"
#include "toolkit/StatusTone.h"

#include <QCamera>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <ZXing/ReadBarcode.h>

const QString CameraBarcodeReaderView::NoCameraText =
    QStringLiteral("No camera was found on this device.");
const QString CameraBarcodeReaderView::CameraFailedPrefix =
    QStringLiteral("The camera could not be used: ");

namespace {

ZXing::DecodeHints HintsOf(const BarcodeReaderOptions& options) {
    ZXing::DecodeHints hints;
    // The search is for QR codes only, whatever the options say; Multiple asks for up to 255
    // symbols or for one.
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryRotate(options.AutoRotate);
    hints.setTryHarder(options.TryHarder);
    hints.setTryCode39ExtendedMode(options.UseCode39ExtendedMode);
    hints.setMaxNumberOfSymbols(options.Multiple ? 255 : 1);
    hints.setCharacterSet(options.CharacterSet.toStdString());
    return hints;
}

QList<BarcodeResult> ResultsOf(const QImage& gray, const ZXing::DecodeHints& hints) {
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
                                ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    QList<BarcodeResult> results;
    // Invalid results are dropped; each kept one is labelled a QR code.
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (result.isValid()) {
            // Through the one decoder that keeps a leading U+FEFF: such a code is no card.
            results.append({Utf8::Decode(result.text()), BarcodeFormat::QrCode});
        }
    }
    return results;
}

QList<BarcodeResult> Decode(const QImage& frame, const BarcodeReaderOptions& options) {
    // An 8-bit grey copy matches the luminance layout that ResultsOf hands to the reader.
    QImage gray = frame.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::DecodeHints hints = HintsOf(options);
    QList<BarcodeResult> results = ResultsOf(gray, hints);
    // A second pass over the inverted picture runs only when the first found nothing and
    // TryInverted is set.
    if (results.isEmpty() && options.TryInverted) {
        gray.invertPixels();
        results = ResultsOf(gray, hints);
    }
    // With Multiple off at most the first result is kept.
    if (!options.Multiple && results.size() > 1) {
        results.resize(1);
    }
    return results;
}

} // namespace

CameraBarcodeReaderView::CameraBarcodeReaderView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("CameraMessageLabel"));
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    // In the theme's colour of a plain status line.
    _message->setProperty(StatusTones::ToneProperty, StatusTones::Name(StatusTone::Normal));
    _message->setStyleSheet(QStringLiteral("font-size: 14px;"));
    layout->addWidget(_message);

    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        ShowMessage(NoCameraText);
    } else {
        // The message label stays first in the layout but hidden; the video widget is added under
        // it only when a device exists.
        _message->hide();
        _camera = new QCamera(device, this);
        _session = new QMediaCaptureSession(this);
        _video = new QVideoWidget(this);
        layout->addWidget(_video);
        _session->setCamera(_camera);
        _session->setVideoOutput(_video);
        connect(_video->videoSink(), &QVideoSink::videoFrameChanged, this,
                &CameraBarcodeReaderView::OnVideoFrame);
        // A camera error puts the message in place of the picture, and showEvent then no longer
        // starts the camera.
        connect(_camera, &QCamera::errorOccurred, this,
                [this](QCamera::Error, const QString& text) {
                    ShowMessage(CameraFailedPrefix + text);
                });
    }
    // Started even without a camera, so that SubmitFrame can still deliver frames.
    _worker = std::thread([this] { DecodeLoop(); });
}

CameraBarcodeReaderView::~CameraBarcodeReaderView() {
    Stop();
}

void CameraBarcodeReaderView::RegisterTypes() {
    qRegisterMetaType<BarcodeResult>();
    qRegisterMetaType<BarcodeDetectionEventArgs>();
}

BarcodeReaderOptions CameraBarcodeReaderView::Options() const {
    const std::lock_guard lock(_mutex);
    return _options;
}

void CameraBarcodeReaderView::SetOptions(const BarcodeReaderOptions& options) {
    const std::lock_guard lock(_mutex);
    _options = options;
}

bool CameraBarcodeReaderView::SubmitFrame(const QImage& frame) {
    // This check needs no lock; _stopping is checked under the lock so that no frame enters the
    // queue after Stop cleared it.
    if (!IsDetecting() || frame.isNull()) {
        return false;
    }
    {
        const std::lock_guard lock(_mutex);
        if (_stopping) {
            return false;
        }
        // The newest frame wins: with two frames waiting, a third pushes out the oldest.
        if (_pending.size() >= MaxPendingFrames) {
            _pending.pop_front();
        }
        _pending.push_back(frame);
    }
    // The decoder is woken after the lock is released.
    _wake.notify_one();
    return true;
}

QString CameraBarcodeReaderView::MessageText() const {
    return _message->isHidden() ? QString() : _message->text();
}

void CameraBarcodeReaderView::Stop() {
    // The camera stops first, so that the sink delivers no more frames while the worker winds
    // down.
    if (_camera != nullptr) {
        _camera->stop();
    }
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
        _pending.clear();
    }
    _wake.notify_one();
    // A second call finds the thread already joined and returns.
    if (_worker.joinable()) {
        _worker.join();
    }
}

void CameraBarcodeReaderView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A hidden message means no failure is shown, so the camera may run.
    if (_camera != nullptr && _message->isHidden()) {
        _camera->start();
    }
}

void CameraBarcodeReaderView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (_camera != nullptr) {
        _camera->stop();
    }
}

void CameraBarcodeReaderView::DecodeLoop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        // The predicate guards against spurious wake-ups; stopping is tested first, so frames
        // still queued are discarded.
        _wake.wait(lock, [this] { return _stopping || !_pending.empty(); });
        if (_stopping) {
            return;
        }
        const QImage frame = std::move(_pending.front());
        _pending.pop_front();
        const BarcodeReaderOptions options = _options;
        // While set, OnVideoFrame skips converting camera frames.
        _decoding = true;
        // The decode and the signal run without the lock, so SubmitFrame and SetOptions never wait
        // on a slow search.
        lock.unlock();
        // Detection may have been switched off while the frame waited.
        if (IsDetecting()) {
            const BarcodeDetectionEventArgs args{Decode(frame, options)};
            if (!args.Results.isEmpty()) {
                emit BarcodesDetected(args);
            }
        }
        // Counted after any emission, also when detection was off or nothing was found.
        ++_handledFrames;
        lock.lock();
        _decoding = false;
    }
}

void CameraBarcodeReaderView::OnVideoFrame(const QVideoFrame& frame) {
    {
        // A camera frame is converted only when the decoder is waiting for one.
        const std::lock_guard lock(_mutex);
        // Converting a video frame to an image costs, so it is skipped while a decode runs or a
        // frame is already queued.
        if (_stopping || _decoding || !_pending.empty()) {
            return;
        }
    }
    if (IsDetecting() && frame.isValid()) {
        SubmitFrame(frame.toImage());
    }
}

void CameraBarcodeReaderView::ShowMessage(const QString& text) {
    _message->setText(text);
    _message->show();
    // In the constructor's no-camera case the video widget does not exist yet.
    if (_video != nullptr) {
        _video->hide();
    }
}
