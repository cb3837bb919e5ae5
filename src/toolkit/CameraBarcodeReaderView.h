#pragma once

#include "toolkit/BarcodeReaderOptions.h"
#include "toolkit/BarcodeResult.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class QCamera;
class QLabel;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoWidget;

// The live camera picture with a QR decoder behind it. Frames are decoded one at a time on
// a thread of the view's own; each frame that holds a code raises BarcodesDetected on that
// thread. Without a camera the view shows a plain message, and frames can still be handed
// in through SubmitFrame (a machine without a camera, tests).
class CameraBarcodeReaderView : public QWidget {
    Q_OBJECT
public:
    static const QString NoCameraText;
    static const QString CameraFailedPrefix;

    explicit CameraBarcodeReaderView(QWidget* parent = nullptr);
    ~CameraBarcodeReaderView() override;

    // Lets the detection event cross threads by a queued connection; the application
    // builder calls it once.
    static void RegisterTypes();

    BarcodeReaderOptions Options() const;
    // Applies from the next frame that is decoded.
    void SetOptions(const BarcodeReaderOptions& options);

    // On from the start. While it is off every frame is dropped.
    bool IsDetecting() const { return _isDetecting.load(); }
    void SetIsDetecting(bool detecting) { _isDetecting.store(detecting); }

    // The frame input: a picture decoded as if the camera had delivered it. Any thread.
    // False when it was dropped (detection off, a null image, or the view stopped).
    bool SubmitFrame(const QImage& frame);
    // Frames taken from the queue so far; a frame is counted after its detection event.
    qint64 HandledFrameCount() const { return _handledFrames.load(); }
    // Whether the view shows a camera picture rather than its message.
    bool HasCamera() const { return _camera != nullptr; }
    // The message shown in place of the picture (empty while the picture is shown).
    QString MessageText() const;

    // Stops the camera and the decoding and joins the decoding thread; later frames are
    // dropped. An owner whose handler runs on the decoding thread calls this before it is
    // torn down; the destructor calls it too.
    void Stop();

signals:
    // Raised on the decoding thread, never on the main thread, for each frame that holds
    // at least one code of the options' formats.
    void BarcodesDetected(const BarcodeDetectionEventArgs& args);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void DecodeLoop();
    void OnVideoFrame(const QVideoFrame& frame);
    void ShowMessage(const QString& text);

    // Frames waiting for the decoder; a camera delivers faster than a thorough search.
    static constexpr std::size_t MaxPendingFrames = 2;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<QImage> _pending;
    BarcodeReaderOptions _options;
    bool _stopping = false;
    bool _decoding = false;
    std::atomic<bool> _isDetecting{true};
    std::atomic<qint64> _handledFrames{0};
    std::thread _worker;

    QLabel* _message = nullptr;
    QCamera* _camera = nullptr;
    QMediaCaptureSession* _session = nullptr;
    QVideoWidget* _video = nullptr;
};
