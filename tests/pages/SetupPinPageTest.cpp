/*
 * Walks the PIN set-up page as a user would, on a fresh app with no PIN, using the typing and
 * clicking steps of PinPageSteps. The page takes a PIN, then asks for it again. A confirmation
 * that matches after trimming stores the PIN through PinService, and the shell moves to //message.
 * A mismatch or a refused write sends the page back to its first step with a message. Stored PINs
 * are checked through the service's own verification, not by reading the store.
 */
#include "PinPageSteps.h"

#include "pages/SetupPinPage/SetupPinPage.h"
#include "pages/SharedTexts.h"
#include "services/PinService.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace PinPageSteps;

namespace {

// Waits for PinService to say whether pin verifies against the stored PIN.
bool PinMatches(AppHarness& app, const QString& pin) {
    return RunSync(app.Service<PinService>()->VerifyPinAsync(pin));
}

TEST(SetupPinPageTest, WithoutAPinTheMaskedSetUpPageShowsWithoutTopBar) {
    AppHarness app;
    app.Start();
    auto* page = WaitForPage<SetupPinPage>(app);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(app.Shell().CurrentLocation(), "//setup-pin");

    QWidget* topBar = app.Shell().findChild<QWidget*>("ShellTopBar");
    ASSERT_NE(topBar, nullptr);
    EXPECT_FALSE(topBar->isVisible());
    EXPECT_EQ(page->Title(), SetupPinPage::TitleText);

    QLineEdit* entry = Entry(page);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
    EXPECT_EQ(entry->maxLength(), 6);
    EXPECT_EQ(entry->placeholderText(), SharedTexts::PinPlaceholder);
    EXPECT_EQ(entry->property(SharedTexts::KeyboardProperty).toString(), SharedTexts::KeyboardKind);
    EXPECT_EQ(Label(page, "PromptLabel")->text(), SetupPinPage::InitialPrompt);
    EXPECT_EQ(Button(page, "SubmitButton")->text(), SetupPinPage::InitialButtonText);
    EXPECT_EQ(Status(page), QString());

    // The entry stops taking characters after six.
    Type(page, "1234567");
    EXPECT_EQ(entry->text(), "123456");
}

TEST(SetupPinPageTest, ShortPinThenMismatchInLetterCaseThenTheTrimmedMatchIsStored) {
    AppHarness app;
    app.Start();
    auto* page = WaitForPage<SetupPinPage>(app);
    ASSERT_NE(page, nullptr);

    Type(page, "123");
    Click(page, "SubmitButton");
    EXPECT_EQ(Status(page), SetupPinPage::LengthMessage);
    EXPECT_EQ(Label(page, "PromptLabel")->text(), SetupPinPage::InitialPrompt);

    // Trims to "ab12", which is four characters, so it passes the length rule and becomes the
    // first PIN.
    Type(page, " ab12 ");
    Click(page, "SubmitButton");
    EXPECT_EQ(Status(page), QString()); // a valid first entry hides the message
    EXPECT_EQ(Label(page, "PromptLabel")->text(), SetupPinPage::ConfirmPrompt);
    EXPECT_EQ(Button(page, "SubmitButton")->text(), SetupPinPage::ConfirmButtonText);
    EXPECT_EQ(Entry(page)->text(), "");

    // Differs only in letter case, and the page treats that as a mismatch.
    Type(page, "AB12");
    Click(page, "SubmitButton");
    EXPECT_EQ(Status(page), SharedTexts::MismatchMessage);
    EXPECT_EQ(Label(page, "PromptLabel")->text(), SetupPinPage::InitialPrompt);
    EXPECT_EQ(Button(page, "SubmitButton")->text(), SetupPinPage::InitialButtonText);
    EXPECT_EQ(Entry(page)->text(), "");
    // A mismatch leaves nothing stored.
    EXPECT_FALSE(RunSync(app.Service<PinService>()->HasPinAsync()));

    // The mismatch started over: "ab12" is a first entry again, not a confirmation.
    Type(page, "ab12");
    Click(page, "SubmitButton");
    EXPECT_EQ(app.Shell().CurrentLocation(), "//setup-pin");
    EXPECT_EQ(Label(page, "PromptLabel")->text(), SetupPinPage::ConfirmPrompt);

    // Trims to "ab12", which matches the new first entry, so this completes the set-up.
    Type(page, "  ab12");
    Click(page, "SubmitButton");
    EXPECT_TRUE(app.WaitForLocation("//message"));
    EXPECT_TRUE(PinMatches(app, "ab12"));
    // Only the trimmed text verifies; the same PIN with its leading blanks does not.
    EXPECT_FALSE(PinMatches(app, "  ab12"));
}

TEST(SetupPinPageTest, TheLengthRuleTakesFourToSixCharactersOfAnyKind) {
    // The rule counts the characters left after trimming the ends. " 12 3" trims to "12 3", four
    // characters with its inner blank, and passes. "  1 2 " trims to "1 2", three characters, and
    // fails. Blanks alone trim to nothing.
    const struct {
        const char* Case;
        QString Typed;
        bool Accepted;
    } cases[] = {
        {"three", "123", false},
        {"four digits", "1234", true},
        {"five", "12345", true},
        {"six symbols", "a!b?%Z", true},
        {"blanks only", "      ", false},
        {"three inside blanks", " 12 3", true},
        {"two inside blanks", "  1 2 ", false},
        {"nothing", "", false},
        {"letters", "abcd", true},
    };
    // Each case gets a fresh app, because an accepted case stores a PIN and leaves the page.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        AppHarness app;
        app.Start();
        auto* page = WaitForPage<SetupPinPage>(app);
        ASSERT_NE(page, nullptr);
        Type(page, item.Typed);
        Click(page, "SubmitButton");
        EXPECT_EQ(Label(page, "PromptLabel")->text(),
                  item.Accepted ? SetupPinPage::ConfirmPrompt : SetupPinPage::InitialPrompt);
        EXPECT_EQ(Status(page), item.Accepted ? QString() : SetupPinPage::LengthMessage);
        if (item.Accepted) {
            Type(page, item.Typed);
            Click(page, "SubmitButton");
            EXPECT_TRUE(app.WaitForLocation("//message"));
            // The stored PIN is the trimmed text, for example "12 3" for " 12 3".
            EXPECT_TRUE(PinMatches(app, item.Typed.trimmed()));
        }
    }
}

TEST(SetupPinPageTest, ATooShortConfirmationKeepsTheFirstPin) {
    AppHarness app;
    app.Start();
    auto* page = WaitForPage<SetupPinPage>(app);
    ASSERT_NE(page, nullptr);
    Type(page, "4321");
    Click(page, "SubmitButton");
    // Too short for a confirmation. Unlike a mismatch, this keeps the confirm step and the first
    // PIN "4321".
    Type(page, "43");
    Click(page, "SubmitButton");
    EXPECT_EQ(Status(page), SetupPinPage::LengthMessage);
    EXPECT_EQ(Label(page, "PromptLabel")->text(), SetupPinPage::ConfirmPrompt);
    EXPECT_EQ(Button(page, "SubmitButton")->text(), SetupPinPage::ConfirmButtonText);

    // The return key of the entry runs nothing on this page: only the button submits.
    Type(page, "4321");
    PressReturn(page);
    // Lets any queued reaction to the key run before the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(Status(page), SetupPinPage::LengthMessage);
    EXPECT_EQ(Entry(page)->text(), "4321");
    EXPECT_EQ(app.Shell().CurrentLocation(), "//setup-pin");
    // The button submits the "4321" still in the entry as the confirmation, and it matches the
    // kept first PIN.
    Click(page, "SubmitButton");
    EXPECT_TRUE(app.WaitForLocation("//message"));
    EXPECT_TRUE(PinMatches(app, "4321"));
}

TEST(SetupPinPageTest, AStoreThatRefusesTheWriteShowsTheFailureAndStartsOver) {
    AppHarness app;
    app.Start();
    auto* page = WaitForPage<SetupPinPage>(app);
    ASSERT_NE(page, nullptr);
    // From here on, writes to the app's fake store fail, so the matching confirmation below fails
    // when it is stored.
    app.Storage().FailWrites = true;
    Type(page, "2580");
    Click(page, "SubmitButton");
    Type(page, "2580");
    Click(page, "SubmitButton");
    // The status is awaited rather than read right after the click, since the store write does not
    // finish within the click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Status(page).isEmpty(); }));
    // The message joins the shared failure prefix, PinService's set-PIN prefix and the store's own
    // failure text.
    EXPECT_EQ(Status(page), SharedTexts::FailurePrefix + PinService::SetPinErrorPrefix +
                                app.Storage().FailureMessage);
    EXPECT_EQ(Label(page, "PromptLabel")->text(), SetupPinPage::InitialPrompt);
    EXPECT_EQ(Button(page, "SubmitButton")->text(), SetupPinPage::InitialButtonText);
    EXPECT_EQ(Entry(page)->text(), "");
    EXPECT_EQ(app.Shell().CurrentLocation(), "//setup-pin");

    // Once the store works again the same page completes the set-up.
    app.Storage().FailWrites = false;
    Type(page, "2580");
    Click(page, "SubmitButton");
    Type(page, "2580");
    Click(page, "SubmitButton");
    EXPECT_TRUE(app.WaitForLocation("//message"));
    EXPECT_TRUE(PinMatches(app, "2580"));
}

// The page keeps no first PIN once it is left, before the confirmation or after it: shown
// again, it starts over, and the first PIN typed before counts for nothing.
TEST(SetupPinPageTest, LeavingThePageDropsTheFirstPin) {
    AppHarness app;
    app.Start();
    auto* page = WaitForPage<SetupPinPage>(app);
    ASSERT_NE(page, nullptr);
    // The first pass leaves for //message before confirming; the second pass confirms and stores
    // "4321".
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "after the PIN was stored" : "before the confirmation");
        app.GoTo("//setup-pin");
        // Reuses the page found at start, which relies on the shell showing that same page again
        // at //setup-pin.
        Type(page, "4321");
        Click(page, "SubmitButton");
        ASSERT_EQ(Label(page, "PromptLabel")->text(), SetupPinPage::ConfirmPrompt);
        if (confirmed) {
            Type(page, "4321");
            Click(page, "SubmitButton");
            ASSERT_TRUE(app.WaitForLocation("//message"));
        } else {
            app.GoTo("//message");
        }
        app.GoTo("//setup-pin");
        EXPECT_EQ(Label(page, "PromptLabel")->text(), SetupPinPage::InitialPrompt);
        EXPECT_EQ(Button(page, "SubmitButton")->text(), SetupPinPage::InitialButtonText);
        EXPECT_EQ(Entry(page)->text(), "");
        // The same PIN again is a first entry, not a confirmation.
        Type(page, "4321");
        Click(page, "SubmitButton");
        EXPECT_EQ(Label(page, "PromptLabel")->text(), SetupPinPage::ConfirmPrompt);
        EXPECT_EQ(app.Shell().CurrentLocation(), "//setup-pin");
        // Only the confirmed pass stores a PIN; the pass before it left the store empty.
        EXPECT_EQ(PinMatches(app, "4321"), confirmed);
        app.GoTo("//message");
    }
}

} // namespace
