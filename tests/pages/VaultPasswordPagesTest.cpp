/*
 * Tests the vault password pages, the create page and the vault unlock page, by driving the
 * running application and checking the VaultService and the vault file behind them. The helpers
 * find the views by object name, type with key clicks and press buttons through the page steps.
 * The fixture starts the application in SetUp and keeps the VaultService so tests can create, lock
 * and unlock vaults directly. The create page takes 4 to 12 characters after trimming, in two
 * steps that must match. It starts over on a mismatch, a failed creation or when it is left. The
 * unlock page counts wrong passwords across visits and, on the fifth, shows the lockout message
 * and moves to the message page after a pause.
 */
#include "AppHarness.h"
#include "PageSteps.h"

#include "device/Delay.h"
#include "pages/CreatePasswordPage/CreatePasswordPage.h"
#include "pages/SharedTexts.h"
#include "pages/VaultUnlockPage/VaultUnlockPage.h"
#include "services/VaultService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using PageSteps::View;
using PageSteps::WaitForPage;

namespace {

const QString RightPassword = QStringLiteral("Sesame 7");

QLineEdit* Entry(QWidget* page) {
    return View<QLineEdit>(page, "SecretEntry");
}
QLabel* Status(QWidget* page) {
    return View<QLabel>(page, "StatusLabel");
}
QLabel* Prompt(QWidget* page) {
    return View<QLabel>(page, "PromptLabel");
}

// keyClicks appends to whatever the entry already holds, so callers clear the entry first wherever
// earlier text may still be in it.
void Type(QLineEdit* entry, const QString& text) {
    entry->setFocus();
    QTest::keyClicks(entry, text);
}

void Click(QWidget* button) {
    PageSteps::ClickView(button);
}

// The application started, with the vault in a private data directory.
class VaultPagesTest : public ::testing::Test {
protected:
    // Start comes before the service lookup so that the service obtained is the running
    // application's.
    void SetUp() override {
        app.Start();
        vault = app.Service<VaultService>();
    }

    CreatePasswordPage* OpenCreatePage() {
        app.GoTo("//create-vault");
        return WaitForPage<CreatePasswordPage>(app);
    }

    // A locked vault holding one contact, and the unlock page shown.
    VaultUnlockPage* OpenUnlockPage() {
        // The contact added here is named Anna; later checks on that name show that the unlock
        // reached this same vault.
        RunSync(vault->CreateAsync(RightPassword));
        auto contact = std::make_shared<Contact>();
        contact->Name = "Anna";
        contact->Key = VaultService::GenerateKey();
        RunSync(vault->AddOrUpdateAsync(contact));
        vault->Lock();
        app.GoTo("//vault-unlock");
        return WaitForPage<VaultUnlockPage>(app);
    }

    // Types into the unlock page's entry and taps Unlock; waits for the answer.
    void TryPassword(VaultUnlockPage* page, const QString& password, const QString& expected) {
        Type(Entry(page), password);
        Click(View<QPushButton>(page, "UnlockButton"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Status(page)->text() == expected; }))
            << Status(page)->text().toStdString();
    }

    // For example, count 2 gives WrongPasswordText, then "2", then WrongEntryClosing.
    static QString WrongMessage(int count) {
        return VaultUnlockPage::WrongPasswordText + QString::number(count) +
               SharedTexts::WrongEntryClosing;
    }

    AppHarness app;
    std::shared_ptr<VaultService> vault;
};

TEST_F(VaultPagesTest, CreatePageShowsItsTextsAndAMaskedEntry) {
    auto* page = OpenCreatePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Title(), SharedTexts::CreateVaultText);
    EXPECT_EQ(Prompt(page)->text(), CreatePasswordPage::InitialPromptText);
    EXPECT_EQ(View<QPushButton>(page, "SubmitButton")->text(),
              CreatePasswordPage::InitialButtonText);
    EXPECT_FALSE(Status(page)->isVisible());
    EXPECT_EQ(Entry(page)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Entry(page)->placeholderText(), SharedTexts::VaultPasswordPlaceholder);
    // The entry itself stops typing after 12 characters.
    Type(Entry(page), "abcdefghijklmnop");
    EXPECT_EQ(Entry(page)->text(), "abcdefghijkl");
}

// A fresh harness for each case keeps vaults and page state from one case out of the next.
TEST(CreatePasswordPageTest, TakesFourToTwelveCharactersAfterTrimming) {
    const struct {
        const char* Case;
        QString Typed;
        bool Accepted;
    } cases[] = {
        {"3 characters", "abc", false},          {"3 characters within blanks", "  abc  ", false},
        {"blanks only", "      ", false},        {"empty", "", false},
        {"4 characters", "abcd", true},          {"4 characters within blanks", " ab d ", true},
        {"12 characters", "abcdefghijkl", true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        AppHarness app;
        app.Start();
        app.GoTo("//create-vault");
        auto* page = WaitForPage<CreatePasswordPage>(app);
        ASSERT_NE(page, nullptr);
        auto* submit = View<QPushButton>(page, "SubmitButton");
        Type(Entry(page), item.Typed);
        Click(submit);
        if (!item.Accepted) {
            EXPECT_TRUE(Status(page)->isVisible());
            EXPECT_EQ(Status(page)->text(), CreatePasswordPage::LengthMessage);
            EXPECT_EQ(Prompt(page)->text(), CreatePasswordPage::InitialPromptText);
            // A rejected first entry must not create the vault file.
            EXPECT_FALSE(QFile::exists(VaultService::VaultFilePath()));
            continue;
        }
        EXPECT_FALSE(Status(page)->isVisible());
        EXPECT_EQ(Prompt(page)->text(), CreatePasswordPage::ConfirmPromptText);
        EXPECT_EQ(submit->text(), CreatePasswordPage::ConfirmButtonText);
        EXPECT_EQ(Entry(page)->text(), "");
        // The confirmation is typed exactly as the first entry was, blanks included, so trimming
        // applies to both steps alike.
        Type(Entry(page), item.Typed);
        Click(submit);
        ASSERT_TRUE(app.WaitForLocation("//contacts"));
        auto vault = app.Service<VaultService>();
        EXPECT_TRUE(vault->IsUnlocked());
        EXPECT_TRUE(QFile::exists(VaultService::VaultFilePath()));
        EXPECT_FALSE(Status(page)->isVisible());
        // The vault's password is the trimmed entry.
        vault->Lock();
        // Only when trimming changed the text is the untrimmed form tried, and it must not open
        // the vault.
        if (item.Typed != item.Typed.trimmed()) {
            EXPECT_FALSE(RunSync(vault->UnlockAsync(item.Typed)));
        }
        EXPECT_TRUE(RunSync(vault->UnlockAsync(item.Typed.trimmed())));
    }
}

// A confirmation of 3 characters gets the length message but keeps the confirmation step. The page
// still holds the first password, so typing it again completes creation.
TEST_F(VaultPagesTest, ATooShortConfirmationKeepsTheConfirmationStep) {
    auto* page = OpenCreatePage();
    ASSERT_NE(page, nullptr);
    auto* submit = View<QPushButton>(page, "SubmitButton");
    Type(Entry(page), RightPassword);
    Click(submit);
    Type(Entry(page), "abc");
    Click(submit);
    EXPECT_EQ(Status(page)->text(), CreatePasswordPage::LengthMessage);
    EXPECT_EQ(Prompt(page)->text(), CreatePasswordPage::ConfirmPromptText);
    EXPECT_EQ(submit->text(), CreatePasswordPage::ConfirmButtonText);
    // The first password is still kept.
    Entry(page)->clear();
    Type(Entry(page), RightPassword);
    Click(submit);
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    vault->Lock();
    EXPECT_TRUE(RunSync(vault->UnlockAsync(RightPassword)));
}

// "Secret" followed by "secret" is a mismatch, so the comparison is case sensitive; the page goes
// back to the first step with an empty entry and no vault file.
TEST_F(VaultPagesTest, AConfirmationDifferingInCaseStartsOver) {
    auto* page = OpenCreatePage();
    ASSERT_NE(page, nullptr);
    auto* submit = View<QPushButton>(page, "SubmitButton");
    Type(Entry(page), "Secret");
    Click(submit);
    Type(Entry(page), "secret");
    Click(submit);
    EXPECT_TRUE(Status(page)->isVisible());
    EXPECT_EQ(Status(page)->text(), SharedTexts::MismatchMessage);
    EXPECT_EQ(Prompt(page)->text(), CreatePasswordPage::InitialPromptText);
    EXPECT_EQ(submit->text(), CreatePasswordPage::InitialButtonText);
    EXPECT_EQ(Entry(page)->text(), "");
    EXPECT_FALSE(QFile::exists(VaultService::VaultFilePath()));
    EXPECT_EQ(app.Shell().CurrentLocation(), "//create-vault");

    // The message stays until the next valid first entry; the old first entry is gone.
    Type(Entry(page), "xy");
    Click(submit);
    EXPECT_EQ(Status(page)->text(), CreatePasswordPage::LengthMessage);
    Entry(page)->clear();
    // Entered twice, "secret" completes creation, so it was taken as a new first entry. The unlock
    // checks below show that the vault opens with "secret" only.
    Type(Entry(page), "secret");
    Click(submit);
    EXPECT_FALSE(Status(page)->isVisible());
    Type(Entry(page), "secret");
    Click(submit);
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    vault->Lock();
    EXPECT_FALSE(RunSync(vault->UnlockAsync("Secret")));
    EXPECT_TRUE(RunSync(vault->UnlockAsync("secret")));
}

// A vault already exists, so creation fails: the page shows the failure prefix and the service's
// message, starts over, and leaves the old file unchanged byte for byte.
TEST_F(VaultPagesTest, CreateOverAnExistingVaultFileShowsTheVaultsMessageAndStartsOver) {
    RunSync(vault->CreateAsync(RightPassword));
    vault->Lock();
    const QByteArray before = ReadFileBytes(VaultService::VaultFilePath());
    ASSERT_FALSE(before.isEmpty());

    auto* page = OpenCreatePage();
    ASSERT_NE(page, nullptr);
    auto* submit = View<QPushButton>(page, "SubmitButton");
    Type(Entry(page), "another1");
    Click(submit);
    Type(Entry(page), "another1");
    Click(submit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status(page)->isVisible(); }));
    EXPECT_EQ(Status(page)->text(),
              SharedTexts::FailurePrefix + QString::fromUtf8(VaultService::VaultExistsMessage));
    // The typed password must not appear in the failure text.
    EXPECT_FALSE(Status(page)->text().contains("another1"));
    EXPECT_EQ(Prompt(page)->text(), CreatePasswordPage::InitialPromptText);
    EXPECT_EQ(submit->text(), CreatePasswordPage::InitialButtonText);
    EXPECT_EQ(Entry(page)->text(), "");
    EXPECT_EQ(app.Shell().CurrentLocation(), "//create-vault");
    EXPECT_FALSE(vault->IsUnlocked());
    EXPECT_EQ(ReadFileBytes(VaultService::VaultFilePath()), before);
}

// A creation whose save failed is no vault: once the cause is gone, the page creates it.
TEST_F(VaultPagesTest, ACreationWhoseSaveFailedIsTriedAgainOnceItsCauseIsGone) {
    // A folder where the vault file should be.
    ASSERT_TRUE(QDir().mkpath(VaultService::VaultFilePath()));
    auto* page = OpenCreatePage();
    ASSERT_NE(page, nullptr);
    auto* submit = View<QPushButton>(page, "SubmitButton");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        Type(Entry(page), RightPassword);
        Click(submit);
        Type(Entry(page), RightPassword);
        Click(submit);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Status(page)->isVisible(); }));
        EXPECT_TRUE(Status(page)->text().startsWith(SharedTexts::FailurePrefix));
        EXPECT_TRUE(Status(page)->text().contains("a folder is in the way"))
            << Status(page)->text().toStdString();
        EXPECT_EQ(Prompt(page)->text(), CreatePasswordPage::InitialPromptText);
        EXPECT_EQ(app.Shell().CurrentLocation(), "//create-vault");
    }

    // With the folder gone, a new password creates the vault; RightPassword, used only in the
    // failed attempts, must not open it.
    ASSERT_TRUE(QDir(VaultService::VaultFilePath()).removeRecursively());
    Type(Entry(page), "another1");
    Click(submit);
    Type(Entry(page), "another1");
    Click(submit);
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    EXPECT_TRUE(QFileInfo(VaultService::VaultFilePath()).isFile());
    vault->Lock();
    EXPECT_FALSE(RunSync(vault->UnlockAsync(RightPassword)));
    EXPECT_TRUE(RunSync(vault->UnlockAsync("another1")));
}

// The loop covers both steps. Return leaves the step and the typed text unchanged and creates no
// vault; the button then moves to the next step, so the second click creates the vault.
TEST_F(VaultPagesTest, TheReturnKeyRunsNothingOnTheCreatePage) {
    auto* page = OpenCreatePage();
    ASSERT_NE(page, nullptr);
    for (const bool confirming : {false, true}) {
        SCOPED_TRACE(confirming ? "confirmation" : "first entry");
        Type(Entry(page), RightPassword);
        QTest::keyClick(Entry(page), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(Prompt(page)->text(), confirming ? CreatePasswordPage::ConfirmPromptText
                                                   : CreatePasswordPage::InitialPromptText);
        EXPECT_EQ(Entry(page)->text(), RightPassword);
        EXPECT_FALSE(vault->VaultExists());
        // The button goes on.
        Click(View<QPushButton>(page, "SubmitButton"));
    }
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    EXPECT_TRUE(vault->IsUnlocked());
}

// The page keeps no first password once it is left, before the confirmation or after the
// vault was created: shown again, it starts over.
TEST_F(VaultPagesTest, LeavingTheCreatePageDropsTheFirstPassword) {
    auto* page = OpenCreatePage();
    ASSERT_NE(page, nullptr);
    auto* submit = View<QPushButton>(page, "SubmitButton");
    // The same page object is reused; in the first round the page is left before confirming, and
    // in the second it is left after the vault was created.
    for (const bool created : {false, true}) {
        SCOPED_TRACE(created ? "after the vault was created" : "before the confirmation");
        app.GoTo("//create-vault");
        Type(Entry(page), RightPassword);
        Click(submit);
        ASSERT_EQ(Prompt(page)->text(), CreatePasswordPage::ConfirmPromptText);
        if (created) {
            Type(Entry(page), RightPassword);
            Click(submit);
            ASSERT_TRUE(app.WaitForLocation("//contacts"));
        } else {
            app.GoTo("//message");
        }
        app.GoTo("//create-vault");
        EXPECT_EQ(Prompt(page)->text(), CreatePasswordPage::InitialPromptText);
        EXPECT_EQ(submit->text(), CreatePasswordPage::InitialButtonText);
        EXPECT_EQ(Entry(page)->text(), "");
        // The same password again is a first entry, not a confirmation.
        Type(Entry(page), RightPassword);
        Click(submit);
        EXPECT_EQ(Prompt(page)->text(), CreatePasswordPage::ConfirmPromptText);
        EXPECT_EQ(app.Shell().CurrentLocation(), "//create-vault");
        // The vault exists only after the round that confirmed; a shown first step says nothing
        // about whether a vault exists.
        EXPECT_EQ(vault->VaultExists(), created);
    }
}

TEST_F(VaultPagesTest, TwoQuickConfirmationsLeaveAVaultThatOpensWithThePassword) {
    auto* page = OpenCreatePage();
    ASSERT_NE(page, nullptr);
    auto* submit = View<QPushButton>(page, "SubmitButton");
    Type(Entry(page), RightPassword);
    Click(submit);
    Type(Entry(page), RightPassword);
    Click(submit);
    // The second click follows at once, with no wait for the first. The test requires only that,
    // whatever both clicks did, the vault opens with the password.
    Click(submit);
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    // A save after both creations: the file must end up matching the key in memory.
    auto contact = std::make_shared<Contact>();
    contact->Name = "Bert";
    contact->Key = VaultService::GenerateKey();
    RunSync(vault->AddOrUpdateAsync(contact));
    vault->Lock();
    EXPECT_TRUE(RunSync(vault->UnlockAsync(RightPassword)));
    // Exactly one contact, Bert, shows that the saved file and the key used to unlock it belong
    // together.
    ASSERT_EQ(vault->GetAll().size(), 1);
    EXPECT_EQ(vault->GetAll().front()->Name, "Bert");
}

TEST_F(VaultPagesTest, UnlockPageShowsItsTexts) {
    auto* page = OpenUnlockPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Title(), VaultUnlockPage::TitleText);
    EXPECT_EQ(View<QPushButton>(page, "UnlockButton")->text(), SharedTexts::UnlockText);
    EXPECT_EQ(View<QPushButton>(page, "CancelButton")->text(), SharedTexts::BackText);
    EXPECT_EQ(Entry(page)->echoMode(), QLineEdit::Password);
    // The unlock entry also stops at 12 characters, like the create page.
    EXPECT_EQ(Entry(page)->maxLength(), 12);
    EXPECT_EQ(Entry(page)->placeholderText(), SharedTexts::VaultPasswordPlaceholder);
    EXPECT_FALSE(Status(page)->isVisible());
}

// Four wrong passwords give messages counted 1 to 4, each clearing the entry and staying on the
// unlock page.
TEST_F(VaultPagesTest, WrongPasswordsAreCountedAndTheFifthLocksOut) {
    auto* page = OpenUnlockPage();
    ASSERT_NE(page, nullptr);
    for (int count = 1; count <= 4; ++count) {
        SCOPED_TRACE(count);
        TryPassword(page, "wrong" + QString::number(count), WrongMessage(count));
        EXPECT_TRUE(Status(page)->isVisible());
        EXPECT_EQ(Entry(page)->text(), "");
        EXPECT_EQ(app.Shell().CurrentLocation(), "//vault-unlock");
    }

    // The fifth answer replaces its count at once by the lockout message.
    TryPassword(page, "wrong5", VaultUnlockPage::LockoutMessage);
    EXPECT_EQ(Entry(page)->text(), "");
    ASSERT_TRUE(app.WaitForLocation("//message"));
    EXPECT_FALSE(vault->IsUnlocked());

    // The same page object again: the lockout message still shown, the count goes on.
    app.GoTo("//vault-unlock");
    ASSERT_EQ(app.CurrentPage<VaultUnlockPage>(), page);
    EXPECT_EQ(Status(page)->text(), VaultUnlockPage::LockoutMessage);
    // A sixth wrong password takes the lockout path again.
    Status(page)->clear();
    TryPassword(page, "wrong6", VaultUnlockPage::LockoutMessage);
    EXPECT_EQ(Entry(page)->text(), "");
    ASSERT_TRUE(app.WaitForLocation("//message"));
    EXPECT_FALSE(vault->IsUnlocked());

    // The right password still opens the vault at any count.
    app.GoTo("//vault-unlock");
    Type(Entry(page), RightPassword);
    Click(View<QPushButton>(page, "UnlockButton"));
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    EXPECT_TRUE(vault->IsUnlocked());
    ASSERT_EQ(vault->GetAll().size(), 1);
    EXPECT_EQ(vault->GetAll().front()->Name, "Anna");
    EXPECT_EQ(Entry(page)->text(), "");
    EXPECT_FALSE(Status(page)->isVisible());
}

TEST_F(VaultPagesTest, TheLockoutPausesBeforeTheMessagePage) {
    auto* page = OpenUnlockPage();
    ASSERT_NE(page, nullptr);
    for (int count = 1; count <= 4; ++count) {
        TryPassword(page, "wrong", WrongMessage(count));
    }
    // A scale of 1.0 gives the full pause. Right after the lockout message the page is still on
    // vault-unlock, and reaching the message page takes at least 1,500 ms.
    Delay::SetScale(1.0);
    QElapsedTimer clock;
    clock.start();
    TryPassword(page, "wrong", VaultUnlockPage::LockoutMessage);
    EXPECT_EQ(app.Shell().CurrentLocation(), "//vault-unlock");
    ASSERT_TRUE(app.WaitForLocation("//message", 10000));
    EXPECT_GE(clock.elapsed(), 1500);
    // The scale is set through a static call and goes back to zero here so the pause does not
    // apply to what runs next.
    Delay::SetScale(0);
}

TEST_F(VaultPagesTest, SuccessKeepsTheCountAndALaterWrongPasswordContinuesIt) {
    auto* page = OpenUnlockPage();
    ASSERT_NE(page, nullptr);
    TryPassword(page, "wrong", WrongMessage(1));
    TryPassword(page, "wrong", WrongMessage(2));
    // Surrounding blanks are trimmed before the password is tried; the return key unlocks.
    Type(Entry(page), "  " + RightPassword + "  ");
    QTest::keyClick(Entry(page), Qt::Key_Return);
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    EXPECT_TRUE(vault->IsUnlocked());
    EXPECT_FALSE(Status(page)->isVisible());
    EXPECT_EQ(Entry(page)->text(), "");

    vault->Lock();
    app.GoTo("//vault-unlock");
    ASSERT_EQ(app.CurrentPage<VaultUnlockPage>(), page);
    TryPassword(page, "wrong", WrongMessage(3));
}

TEST_F(VaultPagesTest, AnEmptyEntryIsNeitherTriedNorCounted) {
    auto* page = OpenUnlockPage();
    ASSERT_NE(page, nullptr);
    // An empty entry and an entry of blanks both get the empty-entry message; the next wrong
    // password is count 1, so neither was counted.
    for (const QString& typed : {QString(), QStringLiteral("    ")}) {
        // Cleared before each case because key clicks would append to the previous text.
        Entry(page)->clear();
        Type(Entry(page), typed);
        Click(View<QPushButton>(page, "UnlockButton"));
        EXPECT_TRUE(Status(page)->isVisible());
        EXPECT_EQ(Status(page)->text(), SharedTexts::EmptyEntryMessage);
    }
    Entry(page)->clear();
    TryPassword(page, "wrong", WrongMessage(1));
}

TEST_F(VaultPagesTest, WithTheVaultFileGoneEveryAttemptIsWrong) {
    auto* page = OpenUnlockPage();
    ASSERT_NE(page, nullptr);
    // With the file removed, even the right password is counted as wrong, twice in a row, and is
    // not shown in the status.
    ASSERT_TRUE(QFile::remove(VaultService::VaultFilePath()));
    TryPassword(page, RightPassword, WrongMessage(1));
    EXPECT_FALSE(Status(page)->text().contains(RightPassword));
    TryPassword(page, RightPassword, WrongMessage(2));
    EXPECT_FALSE(vault->IsUnlocked());
}

// Cancel moves to the message page without unlocking; the same page object comes back with its
// half-typed entry and count-1 message.
TEST_F(VaultPagesTest, CancelGoesToTheMessagePageAndKeepsThePage) {
    auto* page = OpenUnlockPage();
    ASSERT_NE(page, nullptr);
    TryPassword(page, "wrong", WrongMessage(1));
    Type(Entry(page), "half");
    Click(View<QPushButton>(page, "CancelButton"));
    ASSERT_TRUE(app.WaitForLocation("//message"));
    EXPECT_FALSE(vault->IsUnlocked());

    app.GoTo("//vault-unlock");
    ASSERT_EQ(app.CurrentPage<VaultUnlockPage>(), page);
    EXPECT_EQ(Entry(page)->text(), "half");
    EXPECT_EQ(Status(page)->text(), WrongMessage(1));
    // The leftover "half" is cleared so the next wrong password is typed on its own; the count
    // goes on to 2.
    Entry(page)->clear();
    TryPassword(page, "wrong", WrongMessage(2));
}

} // namespace
