#include "AppHarness.h"
#include "UpdateServerScope.h"
#include "device/UpdateServer.h"

#include "app/App.h"
#include "device/Delay.h"
#include "pages/UnlockPage/UnlockPage.h"
#include "services/PinService.h"
#include "services/UpdateService.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString DownloadAddress = QStringLiteral("https://example.com/tovrani-7.pkg");

QByteArray ManifestOffering(qint32 build, const QByteArray& address) {
    QByteArray json = R"({"Version": "1.1.0", "Build": )" + QByteArray::number(build) +
                      R"(, "ReleaseNotes": "Fixes.")";
    if (!address.isNull()) {
        json += R"(, "Downloads": {"ThisPlatform": {"Url": ")" + address + R"("}})";
    }
    return json + "}";
}

// The application with a PIN stored, so that it starts on the lock page, and its update
// checks aimed at a local server.
struct LockedApp {
    LockedApp() {
        app.Storage().Entries.insert(PinService::PinHashKey, "c29tZSBkaWdlc3Q=");
        app.Storage().Entries.insert(PinService::PinSaltKey, "c2FsdA==");
    }
    UpdateServerScope Scope; // outlives the application
    AppHarness app;
};

TEST(AppUpdateCheckTest, ANewerBuildIsOfferedOverTheLockPageAndOnlyAcceptingOpensIt) {
    const struct {
        const char* Case;
        QByteArray Address; // null: the manifest has no downloads
        bool Accept;
        QList<QUrl> Opened;
    } cases[] = {
        {"accepted", DownloadAddress.toUtf8(), true, {QUrl(DownloadAddress)}},
        {"cancelled", DownloadAddress.toUtf8(), false, {}},
        {"no downloads", QByteArray(), true, {}},
        {"empty address", "", true, {}},
        {"plain http", "http://example.com/t.pkg", true, {}},
        {"local program", "file:///usr/bin/xterm", true, {}},
        {"not an address", "https://exa mple.com/", true, {}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        LockedApp run;
        UpdateServerScope& scope = run.Scope;
        AppHarness& each = run.app;
        scope.Server.Serve(ManifestOffering(7, item.Address));
        each.Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return each.Fakes().Alerts->OpenCount() == 1; }));
        // Over whatever page is current: here the lock page, without unlocking first.
        EXPECT_EQ(each.Shell().CurrentLocation(), "//unlock");
        auto* lockPage = each.CurrentPage<UnlockPage>();
        ASSERT_NE(lockPage, nullptr);
        EXPECT_EQ(each.Fakes().Alerts->ShownOn.value(0), lockPage);
        const Alert alert = each.Fakes().Alerts->Shown.value(0);
        EXPECT_EQ(alert.Title, "New version");
        EXPECT_EQ(alert.Message, "Version 1.1.0 (build 7) is available.\n\nFixes.");
        EXPECT_EQ(alert.Accept, "Download");
        EXPECT_EQ(alert.Cancel, "Not now");
        EXPECT_EQ(scope.Server.RequestCount(), 1);

        each.Fakes().Alerts->Answer(item.Accept);
        if (!item.Opened.isEmpty()) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !each.Fakes().LauncherFake->Opened.isEmpty(); }));
        } else {
            // The answer resumes the check on a later turn; nothing shows that it has ended.
            Settle();
        }
        EXPECT_EQ(each.Fakes().LauncherFake->Opened, item.Opened);
        // One alert, one request: the check never repeats.
        EXPECT_EQ(each.Fakes().Alerts->Shown.size(), 1);
        EXPECT_EQ(scope.Server.RequestCount(), 1);
        EXPECT_EQ(each.Shell().CurrentLocation(), "//unlock");
    }
}

TEST(AppUpdateCheckTest, AHandOverThatFailsOrSaysNotOpenedEndsTheCheckSilently) {
    const struct {
        const char* Case;
        bool Held;       // the system takes its time to answer
        bool Answer;     // whether the system says it opened the address
        QString Failure; // the hand-over fails with this message when not empty
    } cases[] = {
        // Whether the system opened the address is not read.
        {"not opened", false, false, {}},
        {"fails", false, true, "No application can open the address."},
        {"slow, not opened", true, false, {}},
        {"slow, fails", true, true, "The system gave up."},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        LockedApp run;
        AppHarness& each = run.app;
        FakeLauncher& launcher = *each.Fakes().LauncherFake;
        launcher.Answer = item.Answer;
        launcher.Failure = item.Failure;
        if (item.Held) {
            launcher.Hold();
        }
        each.Fakes().Alerts->QueueAnswer(true);
        run.Scope.Server.Serve(ManifestOffering(7, DownloadAddress.toUtf8()));
        each.Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.Opened.isEmpty(); }));
        if (item.Held) {
            ASSERT_EQ(launcher.HeldCount(), 1);
            ASSERT_TRUE(launcher.Release());
        }
        // The hand-over resumes the check on a later turn; nothing shows that it has ended.
        Settle();
        EXPECT_EQ(launcher.Opened, QList<QUrl>{QUrl(DownloadAddress)});
        EXPECT_EQ(launcher.HeldCount(), 0);
        // No second alert, no error alert, no retry; the application goes on unchanged.
        EXPECT_EQ(each.Fakes().Alerts->Shown.size(), 1);
        EXPECT_EQ(run.Scope.Server.RequestCount(), 1);
        EXPECT_EQ(each.Shell().CurrentLocation(), "//unlock");
        EXPECT_EQ(each.Fakes().QuitFake->Count, 0);
    }
}

TEST(AppUpdateCheckTest, ACheckWhoseApplicationHasEndedEndsWithIt) {
    UpdateServerScope scope;
    scope.Server.Serve(ManifestOffering(7, DownloadAddress.toUtf8()));
    QElapsedTimer sinceEarlierStart;
    {
        AppHarness earlier;
        // Its check waits a tenth of the pause and its application ends before that.
        Delay::SetScale(0.1);
        earlier.Start();
        sinceEarlierStart.start();
    }
    AppHarness later;
    later.Storage().Entries.insert(PinService::PinHashKey, "c29tZSBkaWdlc3Q=");
    later.Storage().Entries.insert(PinService::PinSaltKey, "c2FsdA==");
    later.Start();
    // The later application's own check offers the build over its own page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.Fakes().Alerts->OpenCount() == 1; }));
    EXPECT_EQ(later.Fakes().Alerts->ShownOn.value(0), later.CurrentPage<UnlockPage>());
    later.Fakes().Alerts->Answer(false);
    // The earlier check would ask once its pause is over: it must not, and no second alert
    // may come. Only the clock shows the end of that pause; once it is due, the loop runs it.
    const qint64 earlierPause = App::UpdateCheckDelay.count() / 10;
    ASSERT_TRUE(QTest::qWaitFor([&] { return sinceEarlierStart.elapsed() > earlierPause; }));
    Settle();
    EXPECT_EQ(UpdateService::RunningCheckCount(), 0);
    EXPECT_EQ(scope.Server.RequestCount(), 1);
    EXPECT_EQ(later.Fakes().Alerts->Shown.size(), 1);
}

// The version and the release notes are the server's words: only their printable characters
// show, the notes keeping their lines.
TEST(AppUpdateCheckTest, TheAlertShowsOnlyThePrintableCharactersOfTheServersWords) {
    LockedApp run;
    run.Scope.Server.Serve(R"({"Version": "1.1\u202e0\u001b[0m", "Build": 7,
                               "ReleaseNotes": "Fixes:\r\n\u2067one\u2069\u0007\rtwo\u0085\tthree"})");
    run.app.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.app.Fakes().Alerts->OpenCount() == 1; }));
    EXPECT_EQ(run.app.Fakes().Alerts->Shown.value(0).Message,
              "Version 1.10[0m (build 7) is available.\n\nFixes:\none\ntwo\n three");
    run.app.Fakes().Alerts->Answer(false);
    Settle();
}

TEST(AppUpdateCheckTest, EveryOtherOutcomeIsSilent) {
    const struct {
        const char* Case;
        QByteArray Body;
        int Status;
    } cases[] = {
        {"same build", ManifestOffering(1, DownloadAddress.toUtf8()), 200},
        {"older build", ManifestOffering(0, DownloadAddress.toUtf8()), 200},
        {"null manifest", "null", 200},
        {"server error", "oops", 500},
        {"no JSON", "<html>", 200},
        {"build as a text", R"({"Build": "7"})", 200},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        LockedApp run;
        UpdateServerScope& scope = run.Scope;
        AppHarness& each = run.app;
        scope.Server.Serve(item.Body, item.Status);
        each.Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return scope.Server.RequestCount() == 1; }));
        ASSERT_TRUE(QTest::qWaitFor([] { return UpdateService::RunningCheckCount() == 0; }));
        Settle();
        EXPECT_TRUE(each.Fakes().Alerts->Shown.isEmpty());
        EXPECT_TRUE(each.Fakes().LauncherFake->Opened.isEmpty());
        EXPECT_EQ(each.Shell().CurrentLocation(), "//unlock");
        EXPECT_EQ(each.Fakes().QuitFake->Count, 0);
    }
}

TEST(AppUpdateCheckTest, WithoutAServerTheApplicationStartsNormallyAndShowsNothing) {
    LockedApp run;
    AppHarness& app = run.app;
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    UpdateServer::SetTestOverride(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    app.Start();
    EXPECT_EQ(app.Shell().CurrentLocation(), "//unlock");
    // The check begins once its one-turn pause is over.
    Settle();
    ASSERT_TRUE(QTest::qWaitFor([] { return UpdateService::RunningCheckCount() == 0; }));
    Settle();
    EXPECT_TRUE(app.Fakes().Alerts->Shown.isEmpty());
    EXPECT_EQ(app.Shell().CurrentLocation(), "//unlock");
    EXPECT_EQ(app.Fakes().QuitFake->Count, 0);
}

TEST(AppUpdateCheckTest, TheCheckWaitsTwoAndAHalfSecondsAfterTheStart) {
    LockedApp run;
    AppHarness& app = run.app;
    ManifestServer& server = run.Scope.Server;
    // Every pause at 2/5 of its length: the check may ask no sooner than 1 s after the start.
    Delay::SetScale(0.4);
    server.Serve(ManifestOffering(1, DownloadAddress.toUtf8()));
    QElapsedTimer sinceStart;
    sinceStart.start();
    app.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.RequestCount() == 1; }, 10000));
    EXPECT_GE(sinceStart.elapsed(), 1000);
    EXPECT_LT(sinceStart.elapsed(), 8000);
}

} // namespace
