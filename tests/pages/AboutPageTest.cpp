#include "AppHarness.h"
#include "PageSteps.h"
#include "RealAlerts.h"
#include "UpdateServerScope.h"
#include "device/UpdateServer.h"

#include "device/AppInfo.h"
#include "pages/AboutPage/AboutPage.h"
#include "pages/SharedTexts.h"
#include "services/UpdateService.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace PageSteps;

namespace {

const QString DownloadAddress = QStringLiteral("https://example.com/tovrani-42.pkg");

// A manifest offering build 42 of version 2.0.0; downloads is the JSON of its member, or
// empty for a manifest without one.
QByteArray ManifestOffering(const QByteArray& downloads, const QByteArray& version = "\"2.0.0\"") {
    QByteArray json = R"({"Title": "Release", "Version": )" + version +
                      R"(, "Build": 42, "ReleaseNotes": "Faster start.")";
    if (!downloads.isEmpty()) {
        json += R"(, "Downloads": )" + downloads;
    }
    return json + "}";
}

QByteArray DownloadsTo(const QByteArray& address) {
    return R"({"OtherPlatform": {"Url": "https://example.com/other", "Info": ""},
               "ThisPlatform": {"Url": ")" +
           address + R"(", "Info": "this one"}})";
}

// An address on 127.0.0.1 where nothing listens.
QString ClosedPortPrefix() {
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

// The colour the label's text is drawn in.
QString TextColourName(QLabel* label) {
    return TextColour(label).name(QColor::HexRgb).toUpper();
}

class AboutPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The installed build is 41, so that the manifest can offer older, equal and newer.
        AppInfo::SetTestOverride(QStringLiteral("3.4.5"), QStringLiteral("41"));
    }
    void TearDown() override { AppInfo::ResetTestOverride(); }

    // Starts the application, lets its own start-up check have its answer (no newer build),
    // then opens the about page over the message item.
    AboutPage* OpenAboutPage() {
        Scope.Server.Serve("null");
        app.Start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Scope.Server.RequestCount() == 1; }));
        app.GoTo("//message");
        app.GoTo("about");
        AboutPage* page = WaitForPage<AboutPage>(app);
        EXPECT_NE(page, nullptr);
        return page;
    }

    // Taps the check button and waits until the check has ended (the button usable again).
    void CheckAndWait(AboutPage* page) {
        ClickButton(page, "CheckUpdateButton");
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return Button(page, "CheckUpdateButton")->isEnabled(); }));
    }

    UpdateServerScope Scope; // outlives the application
    AppHarness app;
};

TEST_F(AboutPageTest, OpeningShowsTheInstalledVersionAndBuildOnceAndNoStatus) {
    AboutPage* page = OpenAboutPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(app.Shell().CurrentLocation(), "//message/about");
    EXPECT_EQ(page->Title(), AboutPage::TitleText);
    EXPECT_EQ(Shown(page, "VersionLabel"), "Version 3.4.5 (build 41)");
    EXPECT_EQ(Shown(page, "UpdateStatusLabel"), QString());
    EXPECT_TRUE(Button(page, "CheckUpdateButton")->isEnabled());
    EXPECT_EQ(Button(page, "CheckUpdateButton")->text(), AboutPage::CheckUpdateText);
    EXPECT_EQ(Button(page, "BackButton")->text(), SharedTexts::BackText);

    // Read when the page is made, never again.
    AppInfo::SetTestOverride(QStringLiteral("9.9.9"), QStringLiteral("99"));
    CheckAndWait(page);
    EXPECT_EQ(Shown(page, "VersionLabel"), "Version 3.4.5 (build 41)");
    // A page made later reads the installation anew.
    app.GoTo("..");
    app.GoTo("about");
    AboutPage* second = WaitForPage<AboutPage>(app);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, page);
    EXPECT_EQ(Shown(second, "VersionLabel"), "Version 9.9.9 (build 99)");
}

TEST_F(AboutPageTest, EachAnswerOfTheServerGivesItsStatusAndTheButtonBack) {
    AboutPage* page = OpenAboutPage();
    ASSERT_NE(page, nullptr);
    const struct {
        const char* Case;
        QByteArray Body;
        int Status;
        QString Expected;
        QString Colour;
    } cases[] = {
        {"same build", R"({"Version": "3.4.5", "Build": 41})", 200, "You have the latest version.",
         "#00DD77"},
        {"older build", R"({"Version": "3.0.0", "Build": 40})", 200, "You have the latest version.",
         "#00DD77"},
        {"not found", "gone", 404,
         "Update check failed: The update server answered with status 404 (Not Found).", "#FF6B6B"},
        {"no JSON", "<html>", 200,
         "Update check failed: The update manifest is not valid JSON (error at byte 1).",
         "#FF6B6B"},
        {"build as a text", R"({"Build": "42"})", 200,
         "Update check failed: The update manifest member \"Build\" must be a whole number "
         "that fits in 32 bits.",
         "#FF6B6B"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        Scope.Server.Serve(item.Body, item.Status);
        const int before = Scope.Server.RequestCount();
        CheckAndWait(page);
        EXPECT_EQ(Scope.Server.RequestCount(), before + 1);
        EXPECT_EQ(Shown(page, "UpdateStatusLabel"), item.Expected);
        EXPECT_EQ(TextColourName(Label(page, "UpdateStatusLabel")), item.Colour);
        EXPECT_TRUE(app.Fakes().Alerts->Shown.isEmpty());
    }
}

TEST_F(AboutPageTest, WithoutAServerTheErrorIsShownAndTheButtonIsUsableAgain) {
    AboutPage* page = OpenAboutPage();
    ASSERT_NE(page, nullptr);
    UpdateServer::SetTestOverride(ClosedPortPrefix());
    CheckAndWait(page);
    EXPECT_EQ(Shown(page, "UpdateStatusLabel"),
              "Update check failed: The update request failed: Connection refused");
    EXPECT_EQ(TextColourName(Label(page, "UpdateStatusLabel")), "#FF6B6B");
    EXPECT_TRUE(app.Fakes().Alerts->Shown.isEmpty());

    // The page stays and can check again.
    UpdateServer::SetTestOverride(Scope.Server.UrlPrefix());
    Scope.Server.Serve(R"({"Build": 41})");
    CheckAndWait(page);
    EXPECT_EQ(Shown(page, "UpdateStatusLabel"), "You have the latest version.");
}

TEST_F(AboutPageTest, ANewerBuildIsOfferedAndOnlyAnHttpsAddressIsHandedToTheSystem) {
    AboutPage* page = OpenAboutPage();
    ASSERT_NE(page, nullptr);
    const QString offered = QStringLiteral("Update available: 2.0.0, build 42.");
    const QString notSecure = "Update check failed: " + UpdateService::NotSecureMessage;
    const QString notWeb = "Update check failed: " + UpdateService::NotAWebAddressMessage;
    const struct {
        const char* Case;
        QByteArray Manifest;
        bool Accept;
        QList<QUrl> Opened;
        QString Status; // after the answer
        QString Colour;
    } cases[] = {
        {"accepted",
         ManifestOffering(DownloadsTo(DownloadAddress.toUtf8())),
         true,
         {QUrl(DownloadAddress)},
         offered,
         "#FFC857"},
        {"cancelled",
         ManifestOffering(DownloadsTo(DownloadAddress.toUtf8())),
         false,
         {},
         offered,
         "#FFC857"},
        {"no downloads", ManifestOffering({}), true, {}, offered, "#FFC857"},
        {"empty address", ManifestOffering(DownloadsTo("")), true, {}, offered, "#FFC857"},
        {"null address",
         ManifestOffering(R"({"ThisPlatform": {"Url": null}})"),
         true,
         {},
         offered,
         "#FFC857"},
        // Addresses from the network that would open a file, run a program or leave https are
        // never handed over; accepting says why in plain words.
        {"plain http",
         ManifestOffering(DownloadsTo("http://example.com/t.pkg")),
         true,
         {},
         notSecure,
         "#FF6B6B"},
        {"local file",
         ManifestOffering(DownloadsTo("file:///bin/sh")),
         true,
         {},
         notSecure,
         "#FF6B6B"},
        {"script",
         ManifestOffering(DownloadsTo("javascript:alert(1)")),
         true,
         {},
         notSecure,
         "#FF6B6B"},
        {"relative", ManifestOffering(DownloadsTo("tovrani.pkg")), true, {}, notWeb, "#FF6B6B"},
        {"not an address",
         ManifestOffering(DownloadsTo("https://exa mple.com/%zz")),
         true,
         {},
         notWeb,
         "#FF6B6B"},
        // Cancelling an address that cannot be opened is no failure.
        {"plain http, cancelled",
         ManifestOffering(DownloadsTo("http://example.com/t.pkg")),
         false,
         {},
         offered,
         "#FFC857"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        app.Fakes().LauncherFake->Opened.clear();
        app.Fakes().Alerts->Shown.clear();
        Scope.Server.Serve(item.Manifest);
        ClickButton(page, "CheckUpdateButton");
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.Fakes().Alerts->OpenCount() == 1; }));
        // The status already names the build; the button stays disabled while the alert is open.
        EXPECT_EQ(Shown(page, "UpdateStatusLabel"), offered);
        EXPECT_EQ(TextColourName(Label(page, "UpdateStatusLabel")), "#FFC857");
        EXPECT_FALSE(Button(page, "CheckUpdateButton")->isEnabled());
        const Alert alert = app.Fakes().Alerts->Shown.value(0);
        EXPECT_EQ(alert.Title, "Update available");
        EXPECT_EQ(alert.Message, "Tovrani 2.0.0, build 42 is ready to download.\n\nFaster start.");
        EXPECT_EQ(alert.Accept, "Download");
        EXPECT_EQ(alert.Cancel, "Later");
        EXPECT_EQ(app.Fakes().Alerts->ShownOn.value(0), page);

        app.Fakes().Alerts->Answer(item.Accept);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return Button(page, "CheckUpdateButton")->isEnabled(); }));
        EXPECT_EQ(app.Fakes().LauncherFake->Opened, item.Opened);
        EXPECT_EQ(Shown(page, "UpdateStatusLabel"), item.Status);
        EXPECT_EQ(TextColourName(Label(page, "UpdateStatusLabel")), item.Colour);
    }
}

TEST_F(AboutPageTest, TheButtonWaitsForTheHandOverAndOnlyItsFailureIsReported) {
    AboutPage* page = OpenAboutPage();
    ASSERT_NE(page, nullptr);
    const struct {
        const char* Case;
        bool Held;       // the system takes its time to answer
        bool Answer;     // whether the system says it opened the address
        QString Failure; // the hand-over fails with this message when not empty
        QString Expected;
        QString Colour;
    } cases[] = {
        // Whether the system opened the address is not read.
        {"not opened", false, false, {}, "Update available: 2.0.0, build 42.", "#FFC857"},
        {"fails", false, true, "No application can open the address.",
         "Update check failed: No application can open the address.", "#FF6B6B"},
        {"slow, opened", true, true, {}, "Update available: 2.0.0, build 42.", "#FFC857"},
        {"slow, not opened", true, false, {}, "Update available: 2.0.0, build 42.", "#FFC857"},
        {"slow, fails", true, true, "The system gave up.",
         "Update check failed: The system gave up.", "#FF6B6B"},
    };
    FakeLauncher& launcher = *app.Fakes().LauncherFake;
    Scope.Server.Serve(ManifestOffering(DownloadsTo(DownloadAddress.toUtf8())));
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        launcher.Opened.clear();
        launcher.Answer = item.Answer;
        launcher.Failure = item.Failure;
        if (item.Held) {
            launcher.Hold();
        }
        app.Fakes().Alerts->QueueAnswer(true);
        ClickButton(page, "CheckUpdateButton");
        if (item.Held) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.HeldCount() == 1; }));
            // Let a button that came back too early show it.
            Settle();
            EXPECT_FALSE(Button(page, "CheckUpdateButton")->isEnabled());
            EXPECT_EQ(Shown(page, "UpdateStatusLabel"), "Update available: 2.0.0, build 42.");
            ASSERT_TRUE(launcher.Release());
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Button(page, "CheckUpdateButton")->isEnabled(); }));
        EXPECT_EQ(launcher.Opened, QList<QUrl>{QUrl(DownloadAddress)});
        EXPECT_EQ(Shown(page, "UpdateStatusLabel"), item.Expected);
        EXPECT_EQ(TextColourName(Label(page, "UpdateStatusLabel")), item.Colour);
    }
    // The page stays usable and checks again.
    launcher.Failure.clear();
    Scope.Server.Serve(R"({"Build": 41})");
    CheckAndWait(page);
    EXPECT_EQ(Shown(page, "UpdateStatusLabel"), "You have the latest version.");
    EXPECT_EQ(app.Fakes().Alerts->Shown.size(), static_cast<qsizetype>(std::size(cases)));
}

TEST_F(AboutPageTest, AHandOverThatEndsAfterThePageIsGoneTouchesNothing) {
    AboutPage* page = OpenAboutPage();
    ASSERT_NE(page, nullptr);
    QPointer<AboutPage> watched(page);
    FakeLauncher& launcher = *app.Fakes().LauncherFake;
    launcher.Hold();
    launcher.Failure = QStringLiteral("Too late.");
    app.Fakes().Alerts->QueueAnswer(true);
    Scope.Server.Serve(ManifestOffering(DownloadsTo(DownloadAddress.toUtf8())));
    ClickButton(page, "CheckUpdateButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.HeldCount() == 1; }));
    ClickButton(page, "BackButton");
    ASSERT_TRUE(app.WaitForLocation("//message"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }));
    ASSERT_TRUE(launcher.Release());
    // The failure arrives on a later turn and shows nowhere.
    Settle();
    EXPECT_EQ(app.Shell().CurrentLocation(), "//message");
    EXPECT_EQ(app.Fakes().Alerts->Shown.size(), 1);
}

// What the server says reaches the page only as printable characters in their own order: no
// control character (a terminal's escape, a bell, a C1 control) and no mark that reverses or
// isolates the direction of what follows.
TEST_F(AboutPageTest, TheServersReasonShowsOnlyItsPrintableCharacters) {
    AboutPage* page = OpenAboutPage();
    ASSERT_NE(page, nullptr);
    const struct {
        const char* Case;
        QByteArray Reason;
        QString Shown;
    } cases[] = {
        {"an escape sequence", "\x1b[31mBad\x1b[0m Gateway", "[31mBad[0m Gateway"},
        {"a bell, a backspace and a delete", "Bad\x07\x08 Gate\x7fway", "Bad Gateway"},
        {"a tab", "Bad\tGateway", "Bad Gateway"},
        {"a C1 control",
         "Bad \x9b"
         "31m Gateway",
         "Bad 31m Gateway"},
        // A reason is read as HTTP reads it, in Latin-1: the UTF-8 of an override comes as
        // three letters, the middle one a C1 control, and no override.
        {"the bytes of a right-to-left override",
         "Bad \xe2\x80\xae"
         "yawetaG",
         QStringLiteral("Bad \u00E2\u00AEyawetaG")},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        Scope.Server.SetReason(item.Reason);
        Scope.Server.Serve("{}", 502);
        CheckAndWait(page);
        EXPECT_EQ(Shown(page, "UpdateStatusLabel"),
                  "Update check failed: The update server answered with status 502 (" + item.Shown +
                      ").");
    }
}

// The version and the release notes come from the server too; the notes keep their lines.
TEST_F(AboutPageTest, TheOfferedVersionAndNotesShowOnlyTheirPrintableCharacters) {
    AboutPage* page = OpenAboutPage();
    ASSERT_NE(page, nullptr);
    app.Fakes().Alerts->QueueAnswer(false);
    Scope.Server.Serve(R"({"Version": "2.0\u202e1\u001b[0m", "Build": 42,
                           "ReleaseNotes": "Faster\tstart.\r\nFewer\u0007 crashes.\u2028\u2066Done\u2069"})");
    CheckAndWait(page);
    EXPECT_EQ(Shown(page, "UpdateStatusLabel"), "Update available: 2.01[0m, build 42.");
    ASSERT_EQ(app.Fakes().Alerts->Shown.size(), 1);
    EXPECT_EQ(app.Fakes().Alerts->Shown[0].Message,
              "Tovrani 2.01[0m, build 42 is ready to download.\n\n"
              "Faster start.\nFewer crashes.\nDone");
}

TEST_F(AboutPageTest, AManifestWithoutAVersionLeavesTheVersionOut) {
    AboutPage* page = OpenAboutPage();
    ASSERT_NE(page, nullptr);
    for (const QByteArray& version : {QByteArray("null"), QByteArray("\"\"")}) {
        SCOPED_TRACE(version.toStdString());
        app.Fakes().Alerts->Shown.clear();
        app.Fakes().Alerts->QueueAnswer(false);
        Scope.Server.Serve(ManifestOffering({}, version));
        CheckAndWait(page);
        EXPECT_EQ(Shown(page, "UpdateStatusLabel"), "Update available: , build 42.");
        ASSERT_EQ(app.Fakes().Alerts->Shown.size(), 1);
        EXPECT_EQ(app.Fakes().Alerts->Shown[0].Message,
                  "Tovrani , build 42 is ready to download.\n\nFaster start.");
    }
}

TEST_F(AboutPageTest, TwoQuickTapsMakeOneRequest) {
    AboutPage* page = OpenAboutPage();
    ASSERT_NE(page, nullptr);
    Scope.Server.Serve(R"({"Build": 41})");
    Scope.Server.HoldAnswers();
    const int before = Scope.Server.RequestCount();
    ClickButton(page, "CheckUpdateButton");
    ClickButton(page, "CheckUpdateButton");
    EXPECT_EQ(Shown(page, "UpdateStatusLabel"), "Checking for updates\u2026");
    EXPECT_EQ(TextColourName(Label(page, "UpdateStatusLabel")), "#7A9A7A");
    EXPECT_FALSE(Button(page, "CheckUpdateButton")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Scope.Server.RequestCount() == before + 1; }));
    Scope.Server.ReleaseAnswers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Button(page, "CheckUpdateButton")->isEnabled(); }));
    EXPECT_EQ(Shown(page, "UpdateStatusLabel"), "You have the latest version.");

    // A later tap checks again; a request of the second quick tap would have come before it.
    CheckAndWait(page);
    EXPECT_EQ(Scope.Server.RequestCount(), before + 2);
}

// Return on the check button runs the check; meanwhile Return presses nothing, and once the
// check has ended the button has the keyboard again, so that the next Return checks again
// instead of leaving the page. The alert of a newer build takes the keyboard and gives it back.
TEST_F(AboutPageTest, TheCheckButtonHasTheKeyboardAgainOnceTheCheckEnds) {
    AboutPage* page = OpenAboutPage();
    ASSERT_NE(page, nullptr);
    QWidget* window = page->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QPushButton* check = Button(page, "CheckUpdateButton");
    const auto pressReturn = [&] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : window, Qt::Key_Return);
    };
    const struct {
        const char* Case;
        QByteArray Body;
        int Status;
        bool Alert; // a newer build: the message box opens and Escape answers it
    } cases[] = {
        {"up to date", R"({"Build": 41})", 200, false},
        {"failure", "gone", 404, false},
        {"newer build", ManifestOffering({}), 200, true},
    };
    check->setFocus(Qt::TabFocusReason);
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        std::optional<RealAlerts> alerts;
        if (item.Alert) {
            alerts.emplace(app);
        }
        ASSERT_EQ(QApplication::focusWidget(), check);
        Scope.Server.Serve(item.Body, item.Status);
        Scope.Server.HoldAnswers();
        const int before = Scope.Server.RequestCount();
        pressReturn();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Scope.Server.RequestCount() == before + 1; }));
        EXPECT_FALSE(check->isEnabled());
        EXPECT_FALSE(Button(page, "BackButton")->hasFocus());
        pressReturn();
        Settle();
        EXPECT_EQ(app.Shell().CurrentLocation(), "//message/about");

        Scope.Server.ReleaseAnswers();
        if (item.Alert) {
            QMessageBox* box = RealAlerts::WaitForBox();
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Escape);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return check->isEnabled(); }));
        EXPECT_EQ(QApplication::focusWidget(), check);
        EXPECT_EQ(Scope.Server.RequestCount(), before + 1);
    }
    EXPECT_EQ(app.Shell().CurrentLocation(), "//message/about");
    EXPECT_TRUE(app.Fakes().LauncherFake->Opened.isEmpty());
}

TEST_F(AboutPageTest, BackLeavesThePageEvenWhileACheckRuns) {
    AboutPage* page = OpenAboutPage();
    ASSERT_NE(page, nullptr);
    ClickButton(page, "BackButton");
    ASSERT_TRUE(app.WaitForLocation("//message"));

    app.GoTo("about");
    page = WaitForPage<AboutPage>(app);
    ASSERT_NE(page, nullptr);
    QPointer<AboutPage> watched(page);
    Scope.Server.Serve(ManifestOffering(DownloadsTo(DownloadAddress.toUtf8())));
    Scope.Server.HoldAnswers();
    const int before = Scope.Server.RequestCount();
    ClickButton(page, "CheckUpdateButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Scope.Server.RequestCount() == before + 1; }));
    ClickButton(page, "BackButton");
    ASSERT_TRUE(app.WaitForLocation("//message"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }));
    // The answer reaches a check whose page is gone: nothing is offered or opened.
    Scope.Server.ReleaseAnswers();
    ASSERT_TRUE(QTest::qWaitFor([] { return UpdateService::RunningCheckCount() == 0; }));
    Settle();
    EXPECT_TRUE(app.Fakes().Alerts->Shown.isEmpty());
    EXPECT_TRUE(app.Fakes().LauncherFake->Opened.isEmpty());
}

} // namespace

// The application runs on a desktop: its texts speak of devices, not of phones or taps.
TEST_F(AboutPageTest, TheTextsFitADesktopApplication) {
    AboutPage* page = OpenAboutPage();
    ASSERT_NE(page, nullptr);
    int texts = 0;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        const QString text = label->text();
        if (text.isEmpty()) {
            continue;
        }
        ++texts;
        SCOPED_TRACE(text.toStdString());
        for (const char* word : {"phone", "tap ", "tapping", "swipe"}) {
            EXPECT_FALSE(text.contains(QLatin1String(word), Qt::CaseInsensitive)) << word;
        }
    }
    EXPECT_GT(texts, 5);
    EXPECT_TRUE(AboutPage::ExchangeLineText.contains(QLatin1String("device")));
}
