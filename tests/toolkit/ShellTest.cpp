/*
 * Drives Shell navigation through a fully built and started application. The fixture registers a
 * HookLog singleton plus the test pages and shell, builds and starts the application, and takes
 * the shell from the main window's page. Go runs GoToAsync to completion, so a failed navigation
 * surfaces as an exception. TakeEvents drains the log of appearing and disappearing hooks.
 * Addresses starting with "//" switch items, bare route names push pages and ".." pops one. Page
 * names end in HookLog's construction counter, so "second2" is the second page made.
 */
#include "TestPages.h"
#include "TestSupport.h"
#include "ToolkitFakes.h"

#include "core/ArgumentError.h"
#include "toolkit/ApplicationBuilder.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto builder = ApplicationBuilder::CreateBuilder();
        builder.UseApplication<TestApplication>();
        builder.Services()
            .AddSingleton<HookLog>()
            .AddTransient<FirstPage, Args<HookLog>>()
            .AddTransient<SecondPage, Args<HookLog>>()
            .AddTransient<RedirectingPage, Args<HookLog>>()
            .AddTransient<PushedPage, Args<HookLog>>()
            .AddTransient<QueryPage>()
            .AddTransient<TestShell>();
        _application = builder.Build();
        _application->Start();
        // The cast holds because TestApplication's window wraps a TestShell.
        _shell = static_cast<Shell*>(_application->App()->MainWindow()->Page());
        _log = _application->Services()->GetRequiredService<HookLog>();
    }
    // Destroys the application, and with it the shell and its pages, before the other members.
    // _shell dangles afterwards.
    void TearDown() override { _application.reset(); }

    // Blocks until the navigation task ends and rethrows its failure, which lets EXPECT_THROW
    // observe bad routes.
    void Go(const QString& address) { RunSync(_shell->GoToAsync(address)); }
    // qobject_cast yields null when the current page is of another class.
    template <typename T> T* Current() { return qobject_cast<T*>(_shell->CurrentPage()); }
    // std::exchange hands back the recorded events and leaves the log empty for the next step.
    QStringList TakeEvents() { return std::exchange(_log->Events, {}); }

    // Declared first, so the fakes are constructed before the application and destroyed after it.
    ToolkitFakes _fakes;
    std::unique_ptr<ToolkitApplication> _application;
    Shell* _shell = nullptr;
    std::shared_ptr<HookLog> _log;
};

TEST_F(ShellTest, ShowsTheFirstItemWhenTheWindowIsShown) {
    EXPECT_TRUE(_shell->isVisible());
    EXPECT_EQ(Shell::Current(), _shell);
    EXPECT_EQ(_shell->CurrentLocation(), "//first");
    ASSERT_NE(Current<FirstPage>(), nullptr);
    // Only an appearing event, since no page was visible before.
    EXPECT_EQ(TakeEvents(), QStringList{"first1:appearing"});
    EXPECT_EQ(_application->App()->MainWindow()->windowTitle(), "Test shell");
}

TEST_F(ShellTest, HooksRunOnEveryChangeOfTheVisiblePageAndItemPagesAreKept) {
    TakeEvents();
    Go("//second");
    Go("pushed");
    Go("..");
    Go("//first");
    Go("//second");
    Go("//second"); // already shown: nothing changes
    // Traced: second2 is made on the first visit and pushed3 is pushed on top. ".." brings back
    // the same second2. "//first" reuses first1 and "//second" reuses second2. The repeat
    // "//second" produces no events at all.
    EXPECT_EQ(TakeEvents(), (QStringList{"first1:disappearing", "second2:appearing",  // absolute
                                         "second2:disappearing", "pushed3:appearing", // pushed
                                         "pushed3:disappearing", "second2:appearing", // back
                                         "second2:disappearing", "first1:appearing",  // kept page
                                         "first1:disappearing", "second2:appearing"}));
    // first1, second2 and pushed3 make three constructions. Revisited item pages are not rebuilt.
    EXPECT_EQ(_log->Made, 3); // each item page made once, one pushed page
}

TEST_F(ShellTest, EveryNavigationToAPushedRouteMakesANewPage) {
    Go("pushed");
    QPointer<ContentPage> first = _shell->CurrentPage();
    Go("pushed");
    QPointer<ContentPage> second = _shell->CurrentPage();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data(), second.data());
    // Each push appends a segment to the location.
    EXPECT_EQ(_shell->CurrentLocation(), "//first/pushed/pushed");
    TakeEvents();

    Go("..");
    EXPECT_EQ(_shell->CurrentPage(), first.data());
    // The popped page is not destroyed at once. Only after pending events run does its QPointer
    // become null.
    Settle();
    EXPECT_TRUE(second.isNull()); // removed pages are destroyed
    // pushed2 and pushed3 are the two pushed pages, since first1 took counter 1.
    EXPECT_EQ(TakeEvents(), (QStringList{"pushed3:disappearing", "pushed2:appearing"}));
}

// Counters run first1, second2, pushed3, pushed4. Absolute navigation to the current item clears
// its stack.
TEST_F(ShellTest, AbsoluteNavigationDropsAndDestroysPushedPagesAndBackThenDoesNothing) {
    Go("//second");
    Go("pushed");
    Go("pushed");
    QPointer<ContentPage> lower = _shell->PushedPages().at(0);
    QPointer<ContentPage> upper = _shell->PushedPages().at(1);
    TakeEvents();

    Go("//second");
    EXPECT_EQ(_shell->CurrentLocation(), "//second");
    EXPECT_TRUE(_shell->PushedPages().isEmpty());
    // Only the visible page was left; the one beneath had already disappeared.
    EXPECT_EQ(TakeEvents(), (QStringList{"pushed4:disappearing", "second2:appearing"}));
    // Flushes Qt's deferred-delete events, showing that the dropped pages were queued for deletion
    // rather than deleted at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(lower.isNull());
    EXPECT_TRUE(upper.isNull());

    // With nothing pushed, ".." leaves the location unchanged, fires no hooks and does not fail.
    Go("..");
    EXPECT_EQ(_shell->CurrentLocation(), "//second");
    EXPECT_NE(Current<SecondPage>(), nullptr);
    EXPECT_TRUE(TakeEvents().isEmpty());
}

// The shell hands query values to the page still escaped, and decodes or re-escapes nothing.
// Decoding once then gives back the original text. "%41" escapes to "%2541", so any extra decoding
// by the shell would turn it into "%41" and then "A". The key's '+', '/' and '=' check that '+' is
// not read as a space.
TEST_F(ShellTest, QueryValuesReachThePageStillEscapedExactlyOnce) {
    // Escaped forms written out by hand from RFC 3986 (UTF-8 bytes of non-ASCII letters).
    const struct {
        QString Name;
        QString EscapedName;
    } cases[] = {
        {"Anna & Bert", "Anna%20%26%20Bert"},
        {"a=b?c/d%e+f~g", "a%3Db%3Fc%2Fd%25e%2Bf~g"},
        {QString::fromUtf8("Zo\u00eb \u00dcnal \u5f20"), "Zo%C3%AB%20%C3%9Cnal%20%E5%BC%A0"},
        {"%41", "%2541"},
    };
    const QString key = "q+/Abc0123456789abcdefghijklmnopqrstuvwxyz+/8=";
    const QString escapedKey = "q%2B%2FAbc0123456789abcdefghijklmnopqrstuvwxyz%2B%2F8%3D";
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name.toStdString());
        // The sending pages escape with Qt's URI data-string escaping.
        ASSERT_EQ(QString::fromLatin1(QUrl::toPercentEncoding(item.Name)), item.EscapedName);
        ASSERT_EQ(QString::fromLatin1(QUrl::toPercentEncoding(key)), escapedKey);

        // QueryPage's QueryProperty class info maps the "name" and "key" parameters onto
        // ContactName and ContactKey.
        Go("query?name=" + item.EscapedName + "&key=" + escapedKey);
        auto* page = Current<QueryPage>();
        ASSERT_NE(page, nullptr);
        // The captured copies show the properties were set before OnAppearing ran.
        EXPECT_EQ(page->NameOnAppearing, item.EscapedName); // set before the page was shown
        EXPECT_EQ(page->KeyOnAppearing, escapedKey);
        EXPECT_EQ(QUrl::fromPercentEncoding(page->ContactName.toUtf8()), item.Name);
        EXPECT_EQ(QUrl::fromPercentEncoding(page->ContactKey.toUtf8()), key);
        // Pops the page so the next case pushes a fresh QueryPage.
        Go("..");
    }
}

TEST_F(ShellTest, AnUnknownRouteFailsTheNavigationAndChangesNothing) {
    // Unknown route, unknown item, a pushed route used as an item, an item used as a pushed route,
    // and an unknown trailing segment. Each throws ArgumentError and leaves "//first" in place.
    for (const QString address : {"nowhere", "//nowhere", "//pushed", "first", "pushed/x"}) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_THROW(Go(address), ArgumentError);
        EXPECT_EQ(_shell->CurrentLocation(), "//first");
    }
    // The shell is not left half-way: the next navigation works.
    Go("pushed");
    EXPECT_EQ(_shell->CurrentLocation(), "//first/pushed");
}

// RedirectingPage calls GoToAsync from its appearing hook and logs the location, still
// "//redirecting". The queued navigation runs only after Go returns, so the test polls for it.
TEST_F(ShellTest, ANavigationAskedFromAnAppearingHookRunsAfterTheCurrentOne) {
    TakeEvents();
    Go("//redirecting");
    // The current navigation finished first: the redirecting page appeared and was current
    // when it asked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return _shell->CurrentLocation() == "//second"; }));
    EXPECT_EQ(TakeEvents(),
              (QStringList{"first1:disappearing", "redirecting2:appearing", "//redirecting",
                           "redirecting2:disappearing", "second3:appearing"}));
}

// The guard on asked.empty() makes only the first pushed page queue the three requests. Later
// pushed pages do not add more.
TEST_F(ShellTest, NavigationsAskedMeanwhileRunInTheirOrderAndEachCallerGetsItsOwnOutcome) {
    std::vector<QCoro::Task<>> asked;
    _log->AfterAppearing = [&](const QString& name) {
        if (name.startsWith("pushed") && asked.empty()) {
            asked.push_back(_shell->GoToAsync("//second"));
            asked.push_back(_shell->GoToAsync("nowhere"));
            asked.push_back(_shell->GoToAsync("pushed"));
        }
    };
    TakeEvents();
    Go("pushed");
    // Each waits until the one before it has been carried out.
    EXPECT_EQ(_shell->CurrentLocation(), "//first/pushed");
    EXPECT_NO_THROW(RunSync(std::move(asked[0])));
    // The failed middle request throws only for its own caller. The third one still runs and
    // pushes onto "//second".
    EXPECT_THROW(RunSync(std::move(asked[1])), ArgumentError);
    EXPECT_NO_THROW(RunSync(std::move(asked[2])));
    EXPECT_EQ(_shell->CurrentLocation(), "//second/pushed");
    QStringList appeared = TakeEvents().filter(":appearing");
    // Construction counters are stripped, leaving only the order in which the page kinds appeared.
    appeared.replaceInStrings(QRegularExpression("[0-9]"), "");
    EXPECT_EQ(appeared, (QStringList{"pushed:appearing", "second:appearing", "pushed:appearing"}));
}

TEST_F(ShellTest, AShellThatGoesEndsTheNavigationsWaitingOnIt) {
    std::optional<QCoro::Task<>> waiting;
    _log->AfterAppearing = [&](const QString& name) {
        if (name.startsWith("pushed") && !waiting) {
            waiting = _shell->GoToAsync("//second");
        }
    };
    Go("pushed");
    // Cleared so no further appearing hook runs during teardown.
    _log->AfterAppearing = nullptr;
    // Destroying the application takes the shell away while the queued navigation is still
    // waiting.
    _application.reset();
    // Without effect and without failure, as for any navigation of a shell that is gone.
    EXPECT_NO_THROW(RunSync(std::move(*waiting)));
}

TEST_F(ShellTest, TheTopBarShowsTheTitleAndABackButtonOnPushedPages) {
    // The top-bar widgets are found by object name. The test fails if any is missing.
    auto* title = _shell->findChild<QLabel*>("ShellTitleLabel");
    auto* back = _shell->findChild<QPushButton*>("ShellBackButton");
    auto* bar = _shell->findChild<QWidget*>("ShellTopBar");
    ASSERT_TRUE(title && back && bar);
    // RecordingPage sets its title to its name, so the label shows "first1".
    EXPECT_EQ(title->text(), "first1");
    EXPECT_FALSE(back->isVisible());

    Go("pushed");
    EXPECT_EQ(title->text(), "pushed2");
    EXPECT_TRUE(back->isVisible());
    // The label follows later title changes of the current page.
    _shell->CurrentPage()->SetTitle("Renamed");
    EXPECT_EQ(title->text(), "Renamed");

    // The click starts an asynchronous pop, so the test waits for the location to change.
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return _shell->CurrentLocation() == "//first"; }));
    EXPECT_FALSE(back->isVisible());

    // Nav-bar visibility belongs to each page: hidden for first1, shown for the newly pushed page,
    // hidden again after returning to first1.
    _shell->CurrentPage()->SetNavBarIsVisible(false);
    EXPECT_FALSE(bar->isVisible());
    Go("pushed");
    EXPECT_TRUE(bar->isVisible()); // per page
    Go("..");
    EXPECT_FALSE(bar->isVisible());
}

} // namespace
