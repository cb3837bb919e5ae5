/*
 * Tests the PIN unlock page by driving the whole application through the harness, with a PIN
 * stored before start and a fake biometric backend installed for each test. The page counts wrong
 * PINs and keeps that count across a correct unlock and a return to the same page object. A fifth
 * wrong PIN shows the lockout text and calls the quit fake after the toolkit delay. The reset
 * button asks through an alert and, once accepted, leads to set-up. The automatic biometric check
 * may open the application, but the tests require it never to lead a user without a stored PIN
 * past the set-up page.
 */
#include "PinPageSteps.h"

#include "device/Delay.h"
#include "pages/SetupPinPage/SetupPinPage.h"
#include "pages/SharedTexts.h"
#include "pages/UnlockPage/UnlockPage.h"
#include "services/PinService.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace PinPageSteps;

namespace {

// The PIN stored by StartOnUnlock and the test cases; four digits, within the entry's limit of 6
// checked below.
const QString Pin = QStringLiteral("4711");

// The expected status for the count-th wrong PIN: for example, count 3 gives WrongPinText, then
// "3", then WrongEntryClosing.
QString WrongPinMessage(int count) {
    return UnlockPage::WrongPinText + QString::number(count) + SharedTexts::WrongEntryClosing;
}

// The application started over a stored PIN, with a biometric backend of the test's choice
// (unavailable unless the test says otherwise).
class UnlockPageTest : public ::testing::Test {
protected:
    // The fixture members are built in declaration order, so the scoped backend is in place before
    // AppHarness is built and is removed after it. Availability is set here, before any test calls
    // Start.
    UnlockPageTest() { _biometrics->Availability = BiometricAvailability::NotAvailable; }

    // The PIN must be in storage before Start, since the start navigation reads it to choose the
    // unlock page.
    UnlockPage* StartOnUnlock() {
        StorePin(_app.Storage(), Pin);
        _app.Start();
        return WaitForPage<UnlockPage>(_app);
    }

    std::shared_ptr<FakeBiometricBackend> _biometrics = std::make_shared<FakeBiometricBackend>();
    ScopedBiometricBackend _scopedBiometrics{_biometrics};
    AppHarness _app;
};

TEST_F(UnlockPageTest, TheMaskedUnlockPageShowsWithoutTopBar) {
    UnlockPage* page = StartOnUnlock();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(_app.Shell().CurrentLocation(), "//unlock");
    EXPECT_FALSE(_app.Shell().findChild<QWidget*>("ShellTopBar")->isVisible());
    EXPECT_EQ(page->Title(), UnlockPage::TitleText);
    EXPECT_EQ(Button(page, "UnlockButton")->text(), SharedTexts::UnlockText);
    QLineEdit* entry = Entry(page);
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
    EXPECT_EQ(entry->maxLength(), 6);
    EXPECT_EQ(entry->placeholderText(), SharedTexts::PinPlaceholder);
    EXPECT_EQ(entry->property(SharedTexts::KeyboardProperty).toString(), SharedTexts::KeyboardKind);
    EXPECT_EQ(Status(page), QString());
}

// The codes "0001" to "0004" are all wrong. Even counts are sent with Return and odd counts with
// the button, so both ways of submitting add to the same count.
TEST_F(UnlockPageTest, FourWrongPinsAreCountedAndTheFifthQuitsAfterThePause) {
    UnlockPage* page = StartOnUnlock();
    ASSERT_NE(page, nullptr);
    for (int count = 1; count <= 4; ++count) {
        Type(page, "000" + QString::number(count));
        if (count % 2 == 0) {
            PressReturn(page);
        } else {
            Click(page, "UnlockButton");
        }
        EXPECT_EQ(Status(page), WrongPinMessage(count));
        EXPECT_EQ(Entry(page)->text(), "");
    }
    // Lets any queued work run, so that a quit posted after the fourth wrong PIN would show in the
    // count.
    QCoreApplication::processEvents();
    EXPECT_EQ(_app.Fakes().QuitFake->Count, 0);
    EXPECT_EQ(_app.Shell().CurrentLocation(), "//unlock");

    // The pause is the toolkit's delay: 2,000 ms, here shrunk twenty times.
    Delay::SetScale(0.05);
    QElapsedTimer clock;
    clock.start();
    Type(page, "9999");
    Click(page, "UnlockButton");
    // The lockout text is shown at once, and the quit comes only after the pause, as the zero
    // count on the next line shows.
    EXPECT_EQ(Status(page), UnlockPage::LockoutText);
    EXPECT_EQ(_app.Fakes().QuitFake->Count, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return _app.Fakes().QuitFake->Count == 1; }));
    EXPECT_GE(clock.elapsed(), 95);

    // Should the application still run, every further wrong PIN takes the lockout path again.
    Delay::SetScale(0);
    Type(page, "8888");
    Click(page, "UnlockButton");
    EXPECT_EQ(Status(page), UnlockPage::LockoutText);
    EXPECT_TRUE(QTest::qWaitFor([&] { return _app.Fakes().QuitFake->Count == 2; }));
}

// Three wrong PINs, then the right one, then one more wrong PIN must give count 4, not 1.
TEST_F(UnlockPageTest, ACorrectPinInBetweenDoesNotResetTheCount) {
    UnlockPage* page = StartOnUnlock();
    ASSERT_NE(page, nullptr);
    for (int count = 1; count <= 3; ++count) {
        Type(page, "1111");
        Click(page, "UnlockButton");
    }
    EXPECT_EQ(Status(page), WrongPinMessage(3));

    Type(page, " " + Pin + " "); // trimmed before the check
    Click(page, "UnlockButton");
    EXPECT_TRUE(_app.WaitForLocation("//message"));
    // A successful unlock leaves the typed text, blanks included, in the entry.
    EXPECT_EQ(Entry(page)->text(), " " + Pin + " ");

    _app.GoTo("//unlock");
    EXPECT_EQ(_app.CurrentPage<UnlockPage>(), page); // the same page object
    Type(page, "2222");
    PressReturn(page);
    EXPECT_EQ(Status(page), WrongPinMessage(4));
    // Count 4 is still below the lockout, so no quit happens.
    EXPECT_EQ(_app.Fakes().QuitFake->Count, 0);
}

// Blank and empty entries get the empty-entry message; the following wrong PIN is reported as
// count 1, so neither blank entry was counted.
TEST_F(UnlockPageTest, ABlankEntryIsNotCounted) {
    UnlockPage* page = StartOnUnlock();
    ASSERT_NE(page, nullptr);
    Type(page, "   ");
    PressReturn(page);
    EXPECT_EQ(Status(page), SharedTexts::EmptyEntryMessage);
    Type(page, "");
    Click(page, "UnlockButton");
    EXPECT_EQ(Status(page), SharedTexts::EmptyEntryMessage);
    EXPECT_EQ(_app.Shell().CurrentLocation(), "//unlock");

    Type(page, "5555");
    Click(page, "UnlockButton");
    EXPECT_EQ(Status(page), WrongPinMessage(1));
}

// The right PIN is typed, but because reads fail the attempt is reported as wrong PIN number 1 and
// the page stays on unlock.
TEST_F(UnlockPageTest, AStoreThatCannotBeReadCountsAsAWrongPin) {
    UnlockPage* page = StartOnUnlock();
    ASSERT_NE(page, nullptr);
    _app.Storage().FailReads = true;
    Type(page, Pin);
    Click(page, "UnlockButton");
    EXPECT_EQ(Status(page), WrongPinMessage(1));
    EXPECT_EQ(_app.Shell().CurrentLocation(), "//unlock");
}

TEST_F(UnlockPageTest, DecliningTheResetChangesNothing) {
    UnlockPage* page = StartOnUnlock();
    ASSERT_NE(page, nullptr);
    // An extra entry under the reset key is added so the storage comparison also covers the
    // entries a reset would remove.
    _app.Storage().Entries.insert(UnlockPage::ResetExtraKey, "extra");
    const auto before = _app.Storage().Entries;
    // The answer is queued before the click, so the alert is answered as soon as it opens;
    // processEvents lets the page finish handling it.
    _app.Fakes().Alerts->QueueAnswer(false);
    Click(page, "ResetButton");
    QCoreApplication::processEvents();

    ASSERT_EQ(_app.Fakes().Alerts->Shown.size(), 1);
    const Alert& alert = _app.Fakes().Alerts->Shown.first();
    EXPECT_EQ(alert.Title, UnlockPage::ResetTitle);
    EXPECT_EQ(alert.Message, UnlockPage::ResetMessage);
    EXPECT_EQ(alert.Accept, UnlockPage::ResetAccept);
    EXPECT_EQ(alert.Cancel, SharedTexts::ResetCancelText);
    EXPECT_EQ(_app.Fakes().Alerts->ShownOn.first(), page);
    EXPECT_EQ(_app.Storage().Entries, before);
    EXPECT_EQ(_app.Shell().CurrentLocation(), "//unlock");
}

// Runs once with working removals and once with failing ones. Navigation to set-up must happen in
// both cases.
TEST(UnlockPageCasesTest, AcceptingTheResetRemovesAllThreeEntriesAndLeadsToSetUp) {
    const struct {
        const char* Case;
        bool RemovalsFail;
    } cases[] = {{"removals work", false}, {"removals fail", true}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        auto biometrics = std::make_shared<FakeBiometricBackend>();
        biometrics->Availability = BiometricAvailability::NotAvailable;
        ScopedBiometricBackend scoped(biometrics);
        AppHarness app;
        StorePin(app.Storage(), Pin);
        app.Storage().Entries.insert(UnlockPage::ResetExtraKey, "extra");
        app.Start();
        auto* page = WaitForPage<UnlockPage>(app);
        ASSERT_NE(page, nullptr);
        app.Storage().FailRemovals = item.RemovalsFail;

        Click(page, "ResetButton");
        // The alert is left open, and the location is checked while it waits, to show that nothing
        // moves before the user answers.
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.Fakes().Alerts->OpenCount() == 1; }));
        EXPECT_EQ(app.Shell().CurrentLocation(), "//unlock"); // waits for the answer
        app.Fakes().Alerts->Answer(true);
        EXPECT_TRUE(app.WaitForLocation("//setup-pin"));
        EXPECT_NE(app.CurrentPage<SetupPinPage>(), nullptr);
        EXPECT_EQ(Status(page), QString()); // failures are shown nowhere
        // Only when removals work can the test require empty storage and a recorded removal of the
        // extra key.
        if (!item.RemovalsFail) {
            EXPECT_TRUE(app.Storage().Entries.isEmpty());
            EXPECT_TRUE(app.Storage().Calls.contains("remove " + UnlockPage::ResetExtraKey));
        }
    }
}

// An unavailable backend and a backend whose availability query throws must look the same to the
// user.
TEST(UnlockPageCasesTest, UnavailableBiometricsKeepTheButtonHiddenAndShowNothing) {
    const struct {
        const char* Case;
        bool Throws;
    } cases[] = {{"not available", false}, {"availability query fails", true}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        auto biometrics = std::make_shared<FakeBiometricBackend>();
        biometrics->Availability = BiometricAvailability::NotAvailable;
        biometrics->ThrowOnAvailability = item.Throws;
        ScopedBiometricBackend scoped(biometrics);
        AppHarness app;
        StorePin(app.Storage(), Pin);
        app.Start();
        auto* page = WaitForPage<UnlockPage>(app);
        ASSERT_NE(page, nullptr);
        // Gives a pending availability check time to finish before the button and prompts are
        // inspected.
        QCoreApplication::processEvents();
        EXPECT_FALSE(Button(page, "BiometricButton")->isVisible());
        EXPECT_TRUE(biometrics->Prompts.isEmpty());
        EXPECT_EQ(Status(page), QString());
        EXPECT_EQ(app.Shell().CurrentLocation(), "//unlock");
    }
}

// With biometrics available and the fake's result left unchanged, start alone reaches the message
// page with exactly one prompt.
TEST_F(UnlockPageTest, AConfirmedAutomaticCheckOpensTheApplicationWithoutATap) {
    _biometrics->Availability = BiometricAvailability::Available;
    StorePin(_app.Storage(), Pin);
    _app.Start();
    EXPECT_TRUE(_app.WaitForLocation("//message"));
    ASSERT_EQ(_biometrics->Prompts.size(), 1);
    EXPECT_EQ(_biometrics->Prompts.first().FallbackTitle, SharedTexts::EmptyEntryMessage);
    EXPECT_EQ(_biometrics->Prompts.first().CancelTitle, SharedTexts::ResetCancelText);

    // Returning to unlock shows the biometric button. One prompt after processEvents means showing
    // the page again did not start a second check.
    _app.GoTo("//unlock");
    auto* page = _app.CurrentPage<UnlockPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Button(page, "BiometricButton")->isVisible());
    // Showing the page again does not start the check again.
    QCoreApplication::processEvents();
    EXPECT_EQ(_biometrics->Prompts.size(), 1);
    EXPECT_EQ(_app.Shell().CurrentLocation(), "//unlock");
}

// The expected status is the page's own failure text, compared exactly, so the platform's message
// from each case is not shown.
TEST(UnlockPageCasesTest, AFailedOrCancelledCheckLeavesThePinEntryUsable) {
    const struct {
        const char* Case;
        QString PlatformMessage;
    } cases[] = {{"no match", "Face not recognised."}, {"cancelled", "Cancelled by the user."}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        auto biometrics = std::make_shared<FakeBiometricBackend>();
        biometrics->Result = BiometricResult{BiometricStatus::Failed, item.PlatformMessage};
        ScopedBiometricBackend scoped(biometrics);
        AppHarness app;
        StorePin(app.Storage(), Pin);
        app.Start();
        auto* page = WaitForPage<UnlockPage>(app);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Status(page).isEmpty(); }));
        EXPECT_EQ(Status(page), UnlockPage::BiometricFailedText);
        EXPECT_EQ(biometrics->Prompts.size(), 1);
        EXPECT_TRUE(Button(page, "BiometricButton")->isVisible());
        EXPECT_EQ(app.Shell().CurrentLocation(), "//unlock");

        // After the failed check the PIN entry still unlocks.
        Type(page, Pin);
        PressReturn(page);
        EXPECT_TRUE(app.WaitForLocation("//message"));
    }
}

// The first, automatic check fails; the button then runs a second check, which succeeds and is the
// second prompt.
TEST_F(UnlockPageTest, TheBiometricButtonTriesAgain) {
    _biometrics->Availability = BiometricAvailability::Available;
    _biometrics->Result = BiometricResult{BiometricStatus::Failed, {}};
    UnlockPage* page = StartOnUnlock();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status(page) == UnlockPage::BiometricFailedText; }));

    _biometrics->Result = BiometricResult{BiometricStatus::Succeeded, {}};
    Click(page, "BiometricButton");
    EXPECT_TRUE(_app.WaitForLocation("//message"));
    EXPECT_EQ(_biometrics->Prompts.size(), 2);
}

// Storage is emptied after the failed check, so the successful check on the button finds no PIN
// and goes to set-up instead of the message page.
TEST_F(UnlockPageTest, AConfirmedCheckWithoutAPinLeadsToSetUp) {
    _biometrics->Availability = BiometricAvailability::Available;
    _biometrics->Result = BiometricResult{BiometricStatus::Failed, {}};
    UnlockPage* page = StartOnUnlock();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status(page) == UnlockPage::BiometricFailedText; }));

    _app.Storage().Entries.clear(); // the PIN went away meanwhile
    _biometrics->Result = BiometricResult{BiometricStatus::Succeeded, {}};
    Click(page, "BiometricButton");
    EXPECT_TRUE(_app.WaitForLocation("//setup-pin"));
}

// The unlock item comes first, so its page is made (and its automatic check started) before
// the start navigation has read the store. With no PIN set, a device that confirms the user
// at once must still end on the set-up page, and the message page must never be shown.
TEST(UnlockPageCasesTest, TheAutomaticCheckNeverLeadsAUserWithoutAPinPastSetUp) {
    // The backend would confirm the user at once if asked. No PIN is stored, so the only correct
    // end is set-up.
    auto biometrics = std::make_shared<FakeBiometricBackend>();
    biometrics->Availability = BiometricAvailability::Available;
    biometrics->Result = BiometricResult{BiometricStatus::Succeeded, {}};
    ScopedBiometricBackend scoped(biometrics);
    AppHarness app;
    auto slow = std::make_shared<SlowSecureStorage>();
    // Installed before Start so that the start navigation and the page read the PIN through the
    // slow storage.
    SecureStorage::SetDefault(slow);
    app.Start();

    // Checked right after Start, so the start navigation has already chosen set-up.
    EXPECT_EQ(app.Shell().CurrentLocation(), "//setup-pin");
    const QList<QWidget*> made = MadePages(app.Shell());
    ASSERT_EQ(made.size(), 2);
    EXPECT_NE(qobject_cast<UnlockPage*>(made[0]), nullptr); // the check had its chance
    EXPECT_NE(qobject_cast<SetupPinPage*>(made[1]), nullptr);
    // Whatever the page still had pending must not move the user on. The last of it waits for
    // the page's own read of the PIN; the start navigation makes the other one.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return slow->Calls.count(QStringLiteral("get ") + PinService::PinHashKey) >= 2; }));
    // Lets the remaining work finish before the last checks; no prompt, no third page and no move
    // away from set-up are allowed.
    Settle();
    EXPECT_TRUE(biometrics->Prompts.isEmpty());
    EXPECT_EQ(MadePages(app.Shell()).size(), 2);
    EXPECT_EQ(app.Shell().CurrentLocation(), "//setup-pin");
}

} // namespace
