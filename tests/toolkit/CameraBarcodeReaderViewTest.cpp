/*
 * Drives the camera barcode reader view with pictures instead of a camera. SubmitFrame queues a
 * frame, a thread other than the test's takes it, raises HandledFrameCount and raises
 * BarcodesDetected with the values read under the set options. Recorder stores each event under a
 * mutex because events arrive on that other thread. Feed waits for the handled count to rise, so a
 * test reads results only after its frame was taken. Further cases cover the options, detection
 * switched off, queued delivery after builder setup, destruction while a handler runs, and the
 * permission answer on a machine without a camera.
 */
#include "toolkit/CameraBarcodeReaderView.h"
#include "QrTools.h"
#include "device/CameraPermission.h"
#include "toolkit/ApplicationBuilder.h"

#include <QCameraDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMetaType>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

#include "TestSupport.h"

namespace {

// Renders the text as a QR code picture through QrTools.
QImage Code(const QByteArray& text) {
    return QrTools::DrawWithQrencode(text, 6);
}

// Two codes side by side on one white picture.
QImage SideBySide(const QImage& left, const QImage& right) {
    // The width is the sum of both widths and the height the taller of the two, so both codes fit
    // unscaled; the white fill makes the area beside the shorter code background.
    QImage both(left.width() + right.width(), std::max(left.height(), right.height()),
                QImage::Format_Grayscale8);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width(), 0, right);
    return both;
}

// What the view reports, recorded on the thread that raises it.
struct Recorder {
    // Guards Events and Threads, which the detecting thread appends to while the test thread reads
    // them.
    std::mutex Mutex;
    QList<QStringList> Events;
    QList<QThread*> Threads;

    void Attach(CameraBarcodeReaderView& view) {
        // DirectConnection runs the lambda on the emitting thread, so Threads records that thread;
        // with the view living on the main thread as context, an automatic connection would queue
        // the call instead.
        QObject::connect(
            &view, &CameraBarcodeReaderView::BarcodesDetected, &view,
            [this](const BarcodeDetectionEventArgs& args) {
                QStringList texts;
                for (const BarcodeResult& result : args.Results)
                    texts.append(result.Value);
                const std::lock_guard lock(Mutex);
                Events.append(texts);
                Threads.append(QThread::currentThread());
            },
            Qt::DirectConnection);
    }
    // Returns a copy taken under the lock, so the caller compares a snapshot rather than a list
    // still being appended to.
    QList<QStringList> Seen() {
        const std::lock_guard lock(Mutex);
        return Events;
    }
};

// Hands a frame in and waits until the view has taken it from its queue.
bool Feed(CameraBarcodeReaderView& view, const QImage& frame) {
    // Read before submitting, so a frame handled earlier cannot satisfy the wait.
    const qint64 before = view.HandledFrameCount();
    // A refused frame (detection off, an empty picture, a stopped view) fails at once without
    // waiting.
    if (!view.SubmitFrame(frame))
        return false;
    // qWaitFor processes events while polling and returns false if the count has not risen within
    // 10 seconds.
    return QTest::qWaitFor([&] { return view.HandledFrameCount() > before; }, 10000);
}

BarcodeReaderOptions QrOptions() {
    BarcodeReaderOptions options;
    options.AutoRotate = true;
    options.TryHarder = true;
    // With UTF-8 as the character set, the decoded bytes become code points such as U+FEFF rather
    // than single Latin-1 characters.
    options.CharacterSet = QStringLiteral("UTF-8");
    return options;
}

} // namespace

TEST(CameraBarcodeReaderViewTest, AFrameWithACodeIsReportedOffTheMainThread) {
    CameraBarcodeReaderView view;
    view.SetOptions(QrOptions());
    Recorder recorder;
    recorder.Attach(view);
    // Detection is on for a newly made view.
    EXPECT_TRUE(view.IsDetecting());

    const QByteArray text = "TOVRANI:CARD:aGVsbG8=";
    ASSERT_TRUE(Feed(view, Code(text)));
    // The code holds only ASCII bytes, so reading them as Latin-1 gives the expected text.
    ASSERT_EQ(recorder.Seen(), QList<QStringList>{{QString::fromLatin1(text)}});
    // The event came from the decoder's thread, not from the test's.
    EXPECT_NE(recorder.Threads.first(), QThread::currentThread());

    // A picture without a code raises nothing.
    QImage blank(200, 200, QImage::Format_Grayscale8);
    blank.fill(Qt::white);
    // A frame with no code is still taken and counted, so Feed succeeds while no event is added.
    ASSERT_TRUE(Feed(view, blank));
    EXPECT_EQ(recorder.Seen().size(), 1);
}

// The decoded bytes become text through the one decoder that keeps every code point: a
// leading U+FEFF stays, and so does one inside.
TEST(CameraBarcodeReaderViewTest, ACodeStartingWithU_FEFFIsReportedWithIt) {
    CameraBarcodeReaderView view;
    view.SetOptions(QrOptions());
    Recorder recorder;
    recorder.Attach(view);
    // The three bytes are the UTF-8 encoding of U+FEFF; they are placed at the start and at the
    // end of the encoded text.
    const QByteArray bom = "\xEF\xBB\xBF";
    ASSERT_TRUE(Feed(view, Code(bom + "TOVRANI:CARD:aGVsbG8=" + bom)));
    ASSERT_EQ(recorder.Seen(),
              QList<QStringList>{{QStringLiteral("\uFEFFTOVRANI:CARD:aGVsbG8=\uFEFF")}});
}

TEST(CameraBarcodeReaderViewTest, OptionsDecideWhatIsRead) {
    const QImage one = Code("first");
    const QImage two = SideBySide(one, Code("second"));
    // Inverting gives a light code on a dark ground, which is read only when TryInverted is set.
    QImage inverted = one;
    inverted.invertPixels();
    const struct {
        const char* Case;
        QImage Frame;
        bool Multiple;
        bool TryInverted;
        QList<QStringList> Expected;
    } cases[] = {
        {"one code per frame", two, false, false, {{"first"}}},
        {"every code of a frame", two, true, false, {{"first", "second"}}},
        {"light code on dark, not tried", inverted, false, false, {}},
        {"light code on dark, tried", inverted, false, true, {{"first"}}},
    };
    // Each case makes a fresh view and recorder, so no event from an earlier case is counted.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        CameraBarcodeReaderView view;
        BarcodeReaderOptions options = QrOptions();
        options.Multiple = item.Multiple;
        options.TryInverted = item.TryInverted;
        view.SetOptions(options);
        Recorder recorder;
        recorder.Attach(view);
        ASSERT_TRUE(Feed(view, item.Frame));
        QList<QStringList> seen = recorder.Seen();
        // The test does not fix the order of codes found in one frame, so it sorts them; "first"
        // sorts before "second", matching the expected list.
        if (item.Multiple && !seen.isEmpty())
            seen.first().sort();
        EXPECT_EQ(seen, item.Expected);
    }
}

TEST(CameraBarcodeReaderViewTest, FramesAreDroppedWhileDetectionIsOff) {
    CameraBarcodeReaderView view;
    view.SetOptions(QrOptions());
    Recorder recorder;
    recorder.Attach(view);
    view.SetIsDetecting(false);
    // With detection off, even a readable frame is refused.
    EXPECT_FALSE(view.SubmitFrame(Code("dropped")));
    EXPECT_FALSE(view.SubmitFrame(QImage()));
    view.SetIsDetecting(true);
    // An empty picture is refused whether detection is on or off.
    EXPECT_FALSE(view.SubmitFrame(QImage()));
    ASSERT_TRUE(Feed(view, Code("read")));
    EXPECT_EQ(recorder.Seen(), QList<QStringList>{{"read"}});
    // Only the accepted frame was counted, so refused frames never reached the queue.
    EXPECT_EQ(view.HandledFrameCount(), 1);
}

// The detection event can be delivered queued to an object of the main thread once the
// builder has set the reader up.
TEST(CameraBarcodeReaderViewTest, TheBuilderSetsTheReaderUpForQueuedDelivery) {
    auto builder = ApplicationBuilder::CreateBuilder();
    // UseBarcodeReader registers BarcodeDetectionEventArgs by name, which a queued connection
    // needs in order to copy the argument across threads.
    builder.UseBarcodeReader();
    EXPECT_TRUE(QMetaType::fromName("BarcodeDetectionEventArgs").isValid());

    CameraBarcodeReaderView view;
    view.SetOptions(QrOptions());
    QObject receiver;
    QStringList texts;
    QThread* thread = nullptr;
    // Queued to a receiver on the main thread, so the lambda runs only when this thread processes
    // events, here inside qWaitFor.
    QObject::connect(
        &view, &CameraBarcodeReaderView::BarcodesDetected, &receiver,
        [&](const BarcodeDetectionEventArgs& args) {
            thread = QThread::currentThread();
            for (const BarcodeResult& result : args.Results)
                texts.append(result.Value);
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(view.SubmitFrame(Code("queued")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !texts.isEmpty(); }, 10000));
    EXPECT_EQ(texts, QStringList{"queued"});
    // The handler ran on the test's thread, not on the decoder's.
    EXPECT_EQ(thread, QThread::currentThread());
}

// Destroying the view while its handler runs and frames are queued waits for the handler
// and drops the rest: nothing of the view runs once it is gone.
TEST(CameraBarcodeReaderViewTest, DestroyingTheViewStopsAndJoinsItsDecoder) {
    const QImage frame = Code("late");
    // The handlers share the counters through a shared_ptr so they stay valid whatever a handler
    // holds; they are atomic because the decoder thread writes them while the test reads.
    struct Counters {
        std::atomic<int> Running{0};
        std::atomic<int> Raised{0};
    };
    auto counters = std::make_shared<Counters>();
    // Raised accumulates over the three rounds, so after round r it equals r + 1 only if each view
    // raised exactly one event.
    for (int round = 0; round < 3; ++round) {
        auto view = std::make_unique<CameraBarcodeReaderView>();
        view->SetOptions(QrOptions());
        QObject::connect(
            view.get(), &CameraBarcodeReaderView::BarcodesDetected, view.get(),
            [counters](const BarcodeDetectionEventArgs&) {
                ++counters->Running;
                ++counters->Raised;
                QThread::msleep(100); // a slow handler
                --counters->Running;
            },
            Qt::DirectConnection);
        EXPECT_TRUE(view->SubmitFrame(frame));
        EXPECT_TRUE(view->SubmitFrame(frame));
        // Waits until the handler for the first frame is sleeping, so the view is destroyed
        // mid-handler with the second frame still queued.
        ASSERT_TRUE(QTest::qWaitFor([&] { return counters->Running.load() > 0; }, 10000));
        // Destruction must wait for the running handler, bringing Running back to 0, and discard
        // the queued frame without handling it.
        view.reset();
        EXPECT_EQ(counters->Running.load(), 0);
        // The second frame was dropped with the view.
        EXPECT_EQ(counters->Raised.load(), round + 1);
    }

    CameraBarcodeReaderView stopped;
    stopped.Stop();
    // A stopped view refuses frames, as one with detection off does.
    EXPECT_FALSE(stopped.SubmitFrame(frame));
}

// This machine has no camera: the view shows its plain message and the desktop permission
// answers disabled; a test may put its own answer in place.
TEST(CameraBarcodeReaderViewTest, WithoutACameraTheViewShowsAMessageAndThePermissionIsDisabled) {
    // The expectations hold only without a camera, so a machine with one skips the test.
    if (!QMediaDevices::defaultVideoInput().isNull())
        GTEST_SKIP() << "this machine has a camera";
    CameraBarcodeReaderView view;
    EXPECT_FALSE(view.HasCamera());
    EXPECT_EQ(view.MessageText(), CameraBarcodeReaderView::NoCameraText);
    EXPECT_EQ(RunSync(CameraPermission::Default().CheckStatusAsync()), PermissionStatus::Disabled);
    EXPECT_EQ(RunSync(CameraPermission::Default().RequestAsync()), PermissionStatus::Disabled);

    // Only CheckStatusAsync is overridden; RequestAsync keeps the base behaviour.
    class Granting : public CameraPermission {
    public:
        QCoro::Task<PermissionStatus> CheckStatusAsync() override {
            co_return PermissionStatus::Granted;
        }
    };
    // SetDefault replaces the process-wide permission; passing nullptr restores the built-in one,
    // which answers Disabled again, so later tests do not see Granted.
    CameraPermission::SetDefault(std::make_shared<Granting>());
    EXPECT_EQ(RunSync(CameraPermission::Default().CheckStatusAsync()), PermissionStatus::Granted);
    CameraPermission::SetDefault(nullptr);
    EXPECT_EQ(RunSync(CameraPermission::Default().CheckStatusAsync()), PermissionStatus::Disabled);
}
