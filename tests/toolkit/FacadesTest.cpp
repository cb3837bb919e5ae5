/*
 * Exercises the static facades over system services. Delay scales its waits by a process-wide
 * factor, and MainThread defers posted work to the application thread, dropping it when its
 * context object is gone. The Clipboard, Launcher and ApplicationQuit defaults are replaced by
 * ToolkitFakes and restored when it is destroyed. FontRegistry maps an alias to the family name
 * recorded in the font file.
 */
#include "TestSupport.h"
#include "ToolkitFakes.h"

#include "core/ArgumentError.h"
#include "device/Delay.h"
#include "device/MainThread.h"
#include "toolkit/FontAliases.h"
#include "toolkit/FontRegistry.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(FacadesTest, DelayWaitsForTheScaledTime) {
    // The scale is process-wide, so it is saved here and restored at the end.
    const double previous = Delay::Scale();
    QElapsedTimer timer;
    timer.start();
    Delay::SetScale(1);
    RunSync(Delay::WaitAsync(std::chrono::milliseconds(120)));
    // The 120 ms wait must take at least 115 ms; the 5 ms margin allows for timer granularity.
    EXPECT_GE(timer.elapsed(), 115);

    Delay::SetScale(0);
    timer.restart();
    // At scale 0 a 60-second wait ends well under 5 seconds, showing that the scale multiplies the
    // duration.
    RunSync(Delay::WaitAsync(std::chrono::milliseconds(60'000)));
    EXPECT_LT(timer.elapsed(), 5'000);
    Delay::SetScale(previous);
}

TEST(FacadesTest, MainThreadRunsPostedWorkOnTheMainThreadLaterAndDropsItForADeadContext) {
    QObject context;
    QThread* ranOn = nullptr;
    bool ranInline = true;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // Posted from the worker thread; the work must run later on the application's thread.
        MainThread::BeginInvokeOnMainThread(&context, [&] { ranOn = QThread::currentThread(); });
    }));
    worker->start();
    worker->wait();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranOn != nullptr; }));
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    EXPECT_TRUE(MainThread::IsMainThread());

    bool ran = false;
    // Even when posted from the main thread, the work is deferred: ran is still false right after
    // the call.
    MainThread::BeginInvokeOnMainThread(&context, [&] { ran = true; });
    ranInline = ran;
    EXPECT_FALSE(ranInline);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }));

    bool dropped = true;
    {
        QObject dying;
        // The context is destroyed before events are processed, so the posted work must never run.
        MainThread::BeginInvokeOnMainThread(&dying, [&] { dropped = false; });
    }
    Settle();
    EXPECT_TRUE(dropped);
}

TEST(FacadesTest, TheSystemFacadesCanBeReplacedAndRestored) {
    {
        ToolkitFakes fakes;
        RunSync(Clipboard::Default().SetTextAsync("secret text"));
        EXPECT_EQ(fakes.ClipboardFake->Texts, QStringList{"secret text"});
        EXPECT_TRUE(RunSync(Launcher::Default().OpenAsync(QUrl("https://example.org/a"))));
        EXPECT_EQ(fakes.LauncherFake->Opened, QList<QUrl>{QUrl("https://example.org/a")});
        ApplicationQuit::Default().Quit();
        EXPECT_EQ(fakes.QuitFake->Count, 1);
        // ToolkitFakes sets Delay's scale to 0 while it lives and sets it back to 1 when
        // destroyed.
        EXPECT_EQ(Delay::Scale(), 0);
    }
    EXPECT_EQ(Delay::Scale(), 1);
    // Restored: the system clipboard receives the text.
    RunSync(Clipboard::Default().SetTextAsync("to the system"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "to the system");
    // The system launcher refuses what is not an absolute address before handing it over.
    EXPECT_THROW(RunSync(Launcher::Default().OpenAsync(QUrl("not an address"))), ArgumentError);
}

TEST(FacadesTest, FontsAreRegisteredUnderTheirAlias) {
    const QString file = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    // The family as the font's own tables name it.
    const ProcessResult query = RunTool("fc-query", {"--format=%{family[0]}", file});
    ASSERT_EQ(query.ExitCode, 0);
    FontRegistry::AddFont(file, "TestAlias");
    EXPECT_EQ(FontAliases::Resolve("TestAlias"), QString::fromUtf8(query.StdOut));
    // A font file that does not exist throws std::runtime_error.
    EXPECT_THROW(FontRegistry::AddFont("/nonexistent.ttf", "Missing"), std::runtime_error);
}

} // namespace
