/*
 * Drives the running application with the keyboard alone, as a user would. Each test starts the
 * app with a fake card exchange, activates its main window, and sends key clicks to whichever
 * widget holds focus at that moment. The fixture's OpenVault and AddContact fill the vault
 * synchronously before a page is shown. The tests then check where focus lands, which location the
 * shell shows, and what the vault and pages hold after Return, Enter, Space, Tab and Escape.
 * Several tests run a table of cases in order on one application, so each case starts from the
 * state the case before it left.
 */
#include "AppHarness.h"
#include "FakeContactExchange.h"
#include "PageSteps.h"

#include "QrTools.h"
#include "model/ContactCard.h"
#include "pages/AboutPage/AboutPage.h"
#include "pages/ContactDetailPage/ContactDetailPage.h"
#include "pages/ContactListPage/ContactListPage.h"
#include "pages/CreatePasswordPage/CreatePasswordPage.h"
#include "pages/MessagePage/MessagePage.h"
#include "pages/NewContactPage/NewContactPage.h"
#include "pages/ReceiveContactPage/ReceiveContactPage.h"
#include "pages/SetupPinPage/SetupPinPage.h"
#include "pages/SharedTexts.h"
#include "pages/VaultUnlockPage/VaultUnlockPage.h"
#include "services/IContactExchange.h"
#include "services/PinService.h"
#include "services/VaultService.h"
#include "toolkit/CameraBarcodeReaderView.h"
#include "toolkit/LongLineEditor.h"
#include "toolkit/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QListView>
#include <QTest>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using namespace PageSteps;

namespace {

// Creates the vault and later unlocks it; several tests type it into entries key by key.
const QString Password = QStringLiteral("Keys pass 1");

// The application with a fake card transport, its window active so that keys reach the
// focused control as they do for a user.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered before Start, so that the received-card case can cast the resolved
        // IContactExchange to FakeContactExchange and deliver a card.
        app.ReplaceServices([](ServiceCollection& services) {
            services.AddSingleton<IContactExchange, FakeContactExchange>();
        });
        app.Start();
        vault = app.Service<VaultService>();
        QWidget* window = Window();
        // QTest key clicks here go to QApplication::focusWidget, which follows the active window.
        // The ASSERT ends SetUp if the window never becomes active, so no test runs with keys
        // going nowhere.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    QWidget* Window() { return app.Application().App()->MainWindow(); }

    // Where the keys of the keyboard go: the focused control, else the window.
    QWidget* KeyTarget() {
        // Read anew on every press, so a key that moves focus sends the next key to the new
        // widget.
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus : Window();
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(KeyTarget(), key, modifiers);
    }
    void TypeKeys(const QString& text) {
        // One keyClicks call per character, each with a fresh target. If a character or a page
        // change moves focus partway through, the remaining characters follow it, as they would
        // for a user.
        for (const QChar character : text) {
            QTest::keyClicks(KeyTarget(), QString(character));
        }
    }
    QString FocusName() {
        // Empty when no widget has focus, which never equals an expected object name.
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus->objectName() : QString();
    }

    void AddContact(const QString& name) {
        auto contact = std::make_shared<Contact>();
        contact->Name = name;
        // A fresh generated key per contact; RunSync waits for the store, so the contact is in the
        // vault before the next step.
        contact->Key = VaultService::GenerateKey();
        contact->CreatedAt = UtcDateTime::Now();
        RunSync(vault->AddOrUpdateAsync(contact));
    }
    void OpenVault(const QStringList& names) {
        // Creates the vault with Password, after which contacts can be added at once; an empty
        // list leaves an open, empty vault.
        RunSync(vault->CreateAsync(Password));
        for (const QString& name : names) {
            AddContact(name);
        }
    }
    ContactListPage* ShowList() {
        app.GoTo("//contacts");
        // EXPECT rather than ASSERT, because ASSERT cannot return a value; every caller shown
        // asserts the returned page is not null.
        EXPECT_TRUE(app.WaitForLocation("//contacts")) << Location().toStdString();
        return app.CurrentPage<ContactListPage>();
    }
    QString Location() { return app.Shell().CurrentLocation(); }
    // The two-step prompt of the visible page; empty on a page without one.
    QString PromptText() {
        // Looked up by object name among all descendants of the visible page.
        auto* prompt = app.Shell().CurrentPage()->findChild<QLabel*>("PromptLabel");
        return prompt != nullptr ? prompt->text() : QString();
    }

    // The fixture owns the application; the vault pointer is taken from its services once it has
    // started.
    AppHarness app;
    std::shared_ptr<VaultService> vault;
};

TEST_F(KeyboardTest, MovingThroughTheContactListOpensNothingAndEnterOpensTheCurrentRow) {
    OpenVault({"Anna", "Bert", "Carl"});
    ContactListPage* page = ShowList();
    ASSERT_NE(page, nullptr);
    // Found by object name on the page; the rows appear in the order the list shows them, here
    // Anna, Bert, Carl.
    auto* list = View<QListView>(page, "ContactsView");
    // The keyboard user reaches the list from the page.
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list);

    // Each move acts on the row the previous move left. Down, down, up gives 1, 2, 1; Home 0; End
    // 2; PageUp 0 in a list of three rows. Typing "b" jumps to "Bert", row 1, and Space leaves it
    // there.
    const struct {
        const char* Case;
        std::function<void()> Move;
        int Row;
    } moves[] = {
        {"down", [&] { Press(Qt::Key_Down); }, 1},
        {"down again", [&] { Press(Qt::Key_Down); }, 2},
        {"up", [&] { Press(Qt::Key_Up); }, 1},
        {"home", [&] { Press(Qt::Key_Home); }, 0},
        {"end", [&] { Press(Qt::Key_End); }, 2},
        {"page up", [&] { Press(Qt::Key_PageUp); }, 0},
        {"typing a name", [&] { TypeKeys("b"); }, 1},
        {"space", [&] { Press(Qt::Key_Space); }, 1},
    };
    // After every move the page must stay and the selection stay empty: only the current index
    // moves, and nothing opens.
    for (const auto& move : moves) {
        SCOPED_TRACE(move.Case);
        move.Move();
        // Lets queued events run, so a navigation started by the key would show in Location.
        Settle();
        EXPECT_EQ(Location(), "//contacts");
        EXPECT_EQ(list->currentIndex().row(), move.Row);
        EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
    }

    // The row the keyboard stands on is outlined, the others are not.
    const QImage shot = list->viewport()->grab().toImage();
    const auto rowEdge = [&](int row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        // Samples a pixel 3 px inside the row's left edge at its vertical middle, where the
        // outline of the current row is drawn.
        return shot.pixelColor(rect.left() + 3, rect.center().y());
    };
    // Row 1 is current after the table, so only its edge is expected to be green; rows 0 and 2
    // must stay dark there.
    EXPECT_GT(rowEdge(1).green(), 150) << rowEdge(1).name().toStdString();
    for (int row : {0, 2}) {
        EXPECT_LT(rowEdge(row).green(), 60) << row << rowEdge(row).name().toStdString();
    }

    // Return opens the current row, row 1, so the detail page must show Bert.
    Press(Qt::Key_Return);
    ASSERT_TRUE(app.WaitForLocation("//contacts/contact-detail")) << Location().toStdString();
    Settle();
    // Exactly one pushed page: Return must open the detail page once, not twice.
    EXPECT_EQ(app.Shell().PushedPages().size(), 1);
    auto* detail = app.CurrentPage<ContactDetailPage>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->ContactName(), "Bert");
}

TEST_F(KeyboardTest, BackFromTheDetailPageNeverOpensItAgain) {
    OpenVault({"Anna", "Bert", "Carl"});
    ContactListPage* page = ShowList();
    ASSERT_NE(page, nullptr);
    auto* list = View<QListView>(page, "ContactsView");
    const struct {
        const char* Case;
        std::function<void()> Open;
        std::function<void()> Back;
    } cases[] = {
        {"Enter, then the top bar's back button",
         [&] {
             // Focus is set directly, so each round's Down moves from whatever row was current
             // before.
             list->setFocus();
             Press(Qt::Key_Down);
             // Key_Enter with KeypadModifier is the Enter key of the numeric keypad, distinct from
             // Return.
             Press(Qt::Key_Enter, Qt::KeypadModifier);
         },
         [&] { ClickView(app.Shell().findChild<QPushButton*>("ShellBackButton")); }},
        {"a click, then Escape",
         [&] {
             // Row 1 is clicked at its centre; a mouse click opens the detail page as Enter does.
             const QRect row = list->visualRect(list->model()->index(1, 0));
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
         },
         [&] { Press(Qt::Key_Escape); }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        // Each way is run twice, so a second open after coming back is checked as well as the
        // first.
        for (int time = 0; time < 2; ++time) {
            SCOPED_TRACE(time);
            item.Open();
            ASSERT_TRUE(app.WaitForLocation("//contacts/contact-detail"))
                << Location().toStdString();
            item.Back();
            ASSERT_TRUE(app.WaitForLocation("//contacts")) << Location().toStdString();
            Settle();
            EXPECT_EQ(Location(), "//contacts");
            // Coming back must leave no selection and keep the list focused.
            EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
            // The keyboard goes on where it was.
            EXPECT_EQ(QApplication::focusWidget(), list);
        }
    }
}

// Return in an entry runs what the page wires to it: the unlock on the two unlock pages, and
// nothing in any other entry (on the new contact page it would store the generated key before
// the shared one is pasted). The cases run in order on one application.
TEST_F(KeyboardTest, ReturnInAnEntryRunsOnlyWhatThePageWires) {
    const auto prompt = [&] { return PromptText(); };
    // Clicks the current page's button directly, which advances the two-step pages to their
    // confirmation.
    const auto clickSubmit = [&] { ClickButton(app.Shell().CurrentPage(), "SubmitButton"); };
    const auto focusEntry = [&](const QString& name) {
        ClickView(LineEntry(app.Shell().CurrentPage(), name));
    };
    // Used to check whether the PIN set-up stored a PIN.
    const auto pins = app.Service<PinService>();
    // Cases run in order and build on each other: the confirmation cases submit what the case
    // before typed, and the later cases need the vault the new contact case creates. Ran must be
    // false before Return; if Runs, it must become true, else stay false.
    const struct {
        const char* Case;
        std::function<void()> Arrange; // shows the page, the entry focused
        QString Entry;
        QString Text;
        bool Runs;                 // whether Return runs anything here
        std::function<bool()> Ran; // what the page's button would have done
    } cases[] = {
        {"PIN set-up, first entry", [] {}, "SecretEntry", "4321", false,
         [&] { return prompt() != SetupPinPage::InitialPrompt; }},
        {"PIN set-up, confirmation", clickSubmit, "SecretEntry", "4321", false,
         [&] { return Location() != "//setup-pin" || RunSync(pins->HasPinAsync()); }},
        {"vault creation, first entry", [&] { app.GoTo("//create-vault"); }, "SecretEntry",
         Password, false, [&] { return prompt() != CreatePasswordPage::InitialPromptText; }},
        {"vault creation, confirmation", clickSubmit, "SecretEntry", Password, false,
         [&] { return Location() != "//create-vault" || vault->VaultExists(); }},
        {"new contact, name",
         [&] {
             // The vault is created directly, since the earlier cases kept the vault creation page
             // from finishing.
             RunSync(vault->CreateAsync(Password));
             app.GoTo("//contacts");
             app.GoTo("new-contact");
         },
         "NameEntry", "Anna", false,
         [&] { return Location() != "//contacts/new-contact" || !vault->GetAll().isEmpty(); }},
        {"new contact, note",
         [&] {
             // The name entry is filled so that only the note would be missing if Return stored
             // the contact.
             TypeInto(LineEntry(app.Shell().CurrentPage(), "NameEntry"), "Bert");
             focusEntry("NoteEntry");
         },
         "NoteEntry", "met at work", false,
         [&] { return Location() != "//contacts/new-contact" || !vault->GetAll().isEmpty(); }},
        {"received card, name",
         [&] {
             app.GoTo("//contacts");
             app.GoTo("receive-contact");
             auto exchange =
                 std::dynamic_pointer_cast<FakeContactExchange>(app.Service<IContactExchange>());
             // The fake exchange hands the receive page a card, which shows the name entry for it.
             EXPECT_TRUE(exchange->DeliverCard({"Card", VaultService::GenerateKey()}));
             focusEntry("NameEntry");
         },
         "NameEntry", "Carl", false,
         [&] { return Location() != "//contacts/receive-contact" || !vault->GetAll().isEmpty(); }},
        {"scanned card, name",
         [&] {
             app.GoTo("//contacts");
             app.GoTo("scan-contact");
             auto* camera = View<CameraBarcodeReaderView>(app.Shell().CurrentPage(), "CameraView");
             const ContactCard card{"Card", VaultService::GenerateKey()};
             // A QR image of the card's text is fed to the camera view as one frame.
             EXPECT_TRUE(camera->SubmitFrame(
                 QrTools::DrawWithQrencode(ContactCard::ToText(card).toUtf8(), 6)));
             // Decoding is reported through posted events, so they are flushed until the card's
             // name label is visible.
             EXPECT_TRUE(QTest::qWaitFor([&] {
                 QCoreApplication::sendPostedEvents();
                 QLabel* name = Label(app.Shell().CurrentPage(), "CardNameLabel");
                 return name != nullptr && name->isVisible();
             }));
             focusEntry("NameEntry");
         },
         "NameEntry", "Dora", false,
         [&] { return Location() != "//contacts/scan-contact" || !vault->GetAll().isEmpty(); }},
        {"PIN unlock",
         [&] {
             // A PIN is stored first so that the unlock page has one to check; Return there must
             // reach the message page.
             RunSync(pins->SetPinAsync("2468"));
             app.GoTo("//unlock");
         },
         "SecretEntry", "2468", true, [&] { return Location() == "//message"; }},
        {"vault unlock",
         [&] {
             // Locked so that the vault unlock page has something to unlock; Return there must
             // reach the contact list.
             vault->Lock();
             app.GoTo("//vault-unlock");
         },
         "SecretEntry", Password, true,
         [&] { return Location() == "//contacts" && vault->IsUnlocked(); }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        item.Arrange();
        Settle();
        ContentPage* page = app.Shell().CurrentPage();
        // Each page must have placed focus in the named entry on its own, inside the visible page.
        ASSERT_EQ(FocusName(), item.Entry);
        ASSERT_TRUE(page->isAncestorOf(QApplication::focusWidget()));
        auto* entry = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(entry, nullptr);
        // Selected so that the typed text replaces what an earlier case left in a reused entry.
        entry->selectAll();
        TypeKeys(item.Text);
        // Typing alone must not trigger the page's action, so a later true comes from Return.
        ASSERT_FALSE(item.Ran());
        Press(Qt::Key_Return);
        if (item.Runs) {
            // The unlock pages work asynchronously, so the result is waited for rather than read
            // at once.
            EXPECT_TRUE(QTest::qWaitFor(item.Ran)) << Location().toStdString();
            continue;
        }
        Settle();
        // The page, the entry text and the focus must be as before, and no alert may have been
        // raised.
        EXPECT_FALSE(item.Ran()) << Location().toStdString();
        EXPECT_EQ(app.Shell().CurrentPage(), page);
        EXPECT_EQ(entry->text(), item.Text);
        EXPECT_EQ(QApplication::focusWidget(), entry);
        EXPECT_TRUE(app.Fakes().Alerts->Shown.isEmpty());
    }
}

// Return and Enter press the focused button, on the pages and in the shell's top bar, as Space
// does.
TEST_F(KeyboardTest, ReturnAndEnterPressTheFocusedButton) {
    // A button of the visible page, or of the shell's top bar.
    const auto focus = [&](const QString& name) {
        // Looked up in the page first, then in the shell's top bar, where the back button lives.
        QWidget* button = app.Shell().CurrentPage()->findChild<QAbstractButton*>(name);
        if (button == nullptr) {
            button = app.Shell().findChild<QAbstractButton*>(name);
        }
        ASSERT_NE(button, nullptr) << name.toStdString();
        // TabFocusReason gives the button focus as Tab would.
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(FocusName(), name);
    };
    // The cases run in order on one app: the header button leads to vault creation, where the next
    // case types the password; the vault is then created directly, locked, unlocked, and pages are
    // pushed from there.
    const struct {
        const char* Case;
        std::function<void()> Arrange; // shows the page and focuses the button
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        std::function<bool()> Pressed;
    } cases[] = {
        {"Return, the message page's header button",
         [&] {
             app.GoTo("//message");
             focus("HeaderButton");
         },
         Qt::Key_Return, Qt::NoModifier, [&] { return Location() == "//create-vault"; }},
        {"Enter, the vault creation page's button",
         [&] {
             Settle();
             // The vault creation page, reached in the case before, must have focused its entry on
             // its own.
             ASSERT_EQ(FocusName(), "SecretEntry");
             TypeKeys(Password);
             focus("SubmitButton");
         },
         Qt::Key_Enter, Qt::KeypadModifier,
         [&] { return PromptText() == CreatePasswordPage::ConfirmPromptText; }},
        {"Return, the contact list's lock button",
         [&] {
             // Created directly, so the creation page's pending confirmation is left unfinished.
             RunSync(vault->CreateAsync(Password));
             app.GoTo("//contacts");
             focus("LockButton");
         },
         Qt::Key_Return, Qt::NoModifier,
         [&] { return Location() == "//message" && !vault->IsUnlocked(); }},
        {"Return, the vault unlock button reached with Tab",
         [&] {
             app.GoTo("//vault-unlock");
             TypeKeys(Password);
             // Tab from the entry must reach the unlock button, the next focus stop.
             Press(Qt::Key_Tab);
             ASSERT_EQ(FocusName(), "UnlockButton");
         },
         Qt::Key_Return, Qt::NoModifier,
         [&] { return Location() == "//contacts" && vault->IsUnlocked(); }},
        {"Enter, the top bar's back button",
         [&] {
             // Pushed onto the contact list that the unlock case left on screen, so going back
             // lands on //contacts.
             app.GoTo("new-contact");
             focus("ShellBackButton");
         },
         Qt::Key_Enter, Qt::KeypadModifier, [&] { return Location() == "//contacts"; }},
        {"Return, the about page's back button",
         [&] {
             app.GoTo("//message");
             app.GoTo("about");
             focus("BackButton");
         },
         Qt::Key_Return, Qt::NoModifier, [&] { return Location() == "//message"; }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        item.Arrange();
        Settle();
        // False before the key, so the change after it comes from the key.
        ASSERT_FALSE(item.Pressed());
        Press(item.Key, item.Modifiers);
        EXPECT_TRUE(QTest::qWaitFor(item.Pressed)) << Location().toStdString();
    }

    // With a modifier the key is no press.
    app.GoTo("//contacts");
    focus("MessagesButton");
    // Ctrl+Return on a focused button must do nothing; Location stays on //contacts.
    Press(Qt::Key_Return, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Location(), "//contacts");
}

// A first start with the keyboard alone: type, Tab, Return; type, Tab, Return, for the PIN and
// then for the vault.
TEST_F(KeyboardTest, AWholeFirstStartByKeyboard) {
    // A fresh application starts on the PIN set-up page.
    ASSERT_EQ(Location(), "//setup-pin");
    ContentPage* setup = app.Shell().CurrentPage();
    // Each of the two steps types into the entry, tabs to the submit button and presses Return.
    // After the first, the prompt must change to the confirmation and focus must be back in the
    // entry, which the second step's first ASSERT relies on.
    const auto twoSteps = [&](ContentPage* page, const QString& secret, const QString& confirm) {
        for (int step = 0; step < 2; ++step) {
            SCOPED_TRACE(step);
            ASSERT_EQ(FocusName(), "SecretEntry");
            TypeKeys(secret);
            Press(Qt::Key_Tab);
            ASSERT_EQ(FocusName(), "SubmitButton");
            Press(Qt::Key_Return);
            if (step == 0) {
                EXPECT_EQ(Label(page, "PromptLabel")->text(), confirm);
                // The confirmation goes into the entry, not to the button.
                EXPECT_EQ(QApplication::focusWidget(), LineEntry(page, "SecretEntry"));
            }
        }
    };
    twoSteps(setup, "2468", SetupPinPage::ConfirmPrompt);
    ASSERT_TRUE(app.WaitForLocation("//message")) << Location().toStdString();
    // The stored PIN must be the one typed, not something else that reached the entry.
    EXPECT_TRUE(RunSync(app.Service<PinService>()->VerifyPinAsync("2468")));

    // The message page's first control is the button that leads to the vault.
    Press(Qt::Key_Tab);
    ASSERT_EQ(FocusName(), "HeaderButton");
    Press(Qt::Key_Return);
    ASSERT_TRUE(app.WaitForLocation("//create-vault")) << Location().toStdString();
    Settle();
    // The same two steps on the vault creation page, with its own confirmation prompt.
    twoSteps(app.Shell().CurrentPage(), Password, CreatePasswordPage::ConfirmPromptText);
    ASSERT_TRUE(app.WaitForLocation("//contacts")) << Location().toStdString();
    EXPECT_TRUE(vault->IsUnlocked());
    vault->Lock();
    // Locking and unlocking with Password proves the vault was created with exactly the typed
    // text.
    EXPECT_TRUE(RunSync(vault->UnlockAsync(Password)));
}

// Each page, once navigated to, must give focus to its first entry, or to itself when it has none.
TEST_F(KeyboardTest, TheFirstEntryOfEachEntryPageHasFocusWhenThePageAppears) {
    const struct {
        const char* Case;
        // Address is what is navigated to, Location what the shell then shows; "new-contact" is
        // pushed onto the page before it, so it shows under //vault-unlock.
        QString Address;
        QString Location;
        QString Focus; // the empty text: the page itself, so that typing lands nowhere
    } cases[] = {
        {"PIN set-up", "//setup-pin", "//setup-pin", "SecretEntry"},
        {"PIN unlock", "//unlock", "//unlock", "SecretEntry"},
        {"vault creation", "//create-vault", "//create-vault", "SecretEntry"},
        {"message page", "//message", "//message", ""},
        {"vault unlock", "//vault-unlock", "//vault-unlock", "SecretEntry"},
        {"new contact", "new-contact", "//vault-unlock/new-contact", "NameEntry"},
    };
    // An existing, locked vault is the state in which both unlock pages have something to unlock.
    RunSync(vault->CreateAsync(Password));
    vault->Lock();
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        app.GoTo(item.Address);
        // Compared at once, without waiting: the location is expected to be shown as soon as GoTo
        // returns.
        ASSERT_EQ(Location(), item.Location);
        ContentPage* page = app.Shell().CurrentPage();
        if (item.Focus.isEmpty()) {
            EXPECT_EQ(QApplication::focusWidget(), page);
        } else {
            EXPECT_EQ(FocusName(), item.Focus);
            EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget()));
            // What the user types lands there.
            TypeKeys("ab12");
            // Typing must land in the focused entry and nowhere else.
            EXPECT_EQ(LineEntry(page, item.Focus)->text(), "ab12");
        }
    }
}

TEST_F(KeyboardTest, EscapeDoesWhatThePagesBackOrCancelButtonDoes) {
    OpenVault({"Anna"});
    // Percent-encoded so that every character of the generated key survives as a query value.
    const QString key = QString::fromLatin1(QUrl::toPercentEncoding(VaultService::GenerateKey()));
    const struct {
        const char* Case;
        QString From;
        QString Address;
        // Below is the location Escape must lead to; for the last two cases it is the page itself.
        QString Below; // where Escape leads
    } cases[] = {
        {"about page, back button", "//message", "about", "//message"},
        {"QR page, back button", "//contacts", "contact-qr?name=Anna&key=" + key, "//contacts"},
        {"scan page, back button", "//contacts", "scan-contact", "//contacts"},
        {"send page, cancel button", "//contacts", "send-contact?name=Anna&key=" + key,
         "//contacts"},
        {"receive page, cancel button", "//contacts", "receive-contact", "//contacts"},
        {"new contact page, no button: back", "//contacts", "new-contact", "//contacts"},
        {"detail page, no button: back", "//contacts", "contact-detail?name=Anna", "//contacts"},
        {"two pushed pages: one step back", "//contacts", "contact-detail?name=Anna",
         "//contacts/contact-detail"},
        {"vault unlock page, cancel button", "//contacts", "//vault-unlock", "//message"},
        {"contact list, nothing to go back to", "//message", "//contacts", "//contacts"},
        {"message page, nothing to go back to", "//contacts", "//message", "//message"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        app.GoTo(item.From);
        // The case with two pushed pages pushes an extra detail page first, so Escape must pop
        // only the top one.
        if (item.Below == "//contacts/contact-detail") {
            app.GoTo("contact-detail?name=Anna");
        }
        app.GoTo(item.Address);
        // Kept for the failure message, to show which page Escape was pressed on.
        const QString shown = Location();
        ASSERT_NE(app.Shell().CurrentPage(), nullptr);
        Press(Qt::Key_Escape);
        EXPECT_TRUE(app.WaitForLocation(item.Below)) << Location().toStdString();
        Settle();
        EXPECT_EQ(Location(), item.Below) << "from " << shown.toStdString();
    }
}

TEST_F(KeyboardTest, FromAPageWithoutEntryTabReachesTheFirstControl) {
    app.GoTo("//message");
    auto* page = app.CurrentPage<MessagePage>();
    ASSERT_NE(page, nullptr);
    // The message page has no entry, so the page itself holds focus until Tab.
    ASSERT_EQ(QApplication::focusWidget(), page);
    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "HeaderButton");
    // Space presses the focused button just as Return does.
    Press(Qt::Key_Space);
    EXPECT_TRUE(app.WaitForLocation("//create-vault")) << Location().toStdString();
}

TEST_F(KeyboardTest, EscapeInAnEntryGoesBackAndLeavesNothingSaved) {
    OpenVault({});
    app.GoTo("//contacts");
    app.GoTo("new-contact");
    // The new contact page focuses its name entry on its own.
    ASSERT_EQ(FocusName(), "NameEntry");
    TypeKeys("Dora");
    Press(Qt::Key_Escape);
    EXPECT_TRUE(app.WaitForLocation("//contacts")) << Location().toStdString();
    // Escape must leave the page without storing the typed contact.
    EXPECT_EQ(vault->GetAll().size(), 0);
}

TEST_F(KeyboardTest, TabLeavesBothMessageEditorsAndTypesNoTab) {
    OpenVault({"Anna"});
    app.GoTo("//message");
    auto* page = app.CurrentPage<MessagePage>();
    ASSERT_NE(page, nullptr);
    // Both editors of the message page are checked the same way.
    for (const char* name : {"InputEditor", "OutputEditor"}) {
        SCOPED_TRACE(name);
        auto* editor = View<LongLineEditor>(page, name);
        editor->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), editor);
        const QString before = editor->Text();
        // Tab must move focus out of the editor and stay on the page, without adding a tab
        // character to the text.
        Press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), editor);
        EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(editor->Text(), before);
        editor->setFocus();
        // Shift+Tab arrives as Key_Backtab and must leave the editor the other way, again without
        // changing the text.
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_NE(QApplication::focusWidget(), editor);
        EXPECT_EQ(editor->Text(), before);
    }
    // The message itself still takes line breaks.
    auto* input = View<LongLineEditor>(page, "InputEditor");
    input->setFocus();
    TypeKeys("a");
    Press(Qt::Key_Return);
    TypeKeys("b");
    // Return inside the input editor inserts a line break, so the text is two lines.
    EXPECT_EQ(input->Text(), "a\nb");
}

TEST_F(KeyboardTest, AfterTheVaultLockoutTypedKeysLandNowhere) {
    RunSync(vault->CreateAsync(Password));
    vault->Lock();
    // The message editor held the focus before the vault was asked for.
    app.GoTo("//message");
    auto* message = app.CurrentPage<MessagePage>();
    ASSERT_NE(message, nullptr);
    auto* input = View<LongLineEditor>(message, "InputEditor");
    // The draft is typed into the message editor before the vault is asked for.
    input->setFocus();
    TypeKeys("draft");
    app.GoTo("//vault-unlock");
    auto* unlock = app.CurrentPage<VaultUnlockPage>();
    ASSERT_NE(unlock, nullptr);
    // Clicking the entry gives it focus for the password attempts.
    ClickView(LineEntry(unlock, "SecretEntry"));
    for (int attempt = 1; attempt <= 4; ++attempt) {
        TypeKeys("wrong" + QString::number(attempt));
        Press(Qt::Key_Return);
        // Each wrong attempt shows its attempt number between the page's fixed texts.
        const QString shown = VaultUnlockPage::WrongPasswordText + QString::number(attempt) +
                              SharedTexts::WrongEntryClosing;
        ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(unlock, "StatusLabel") == shown; }));
    }
    // The fifth wrong attempt ends the unlock and leads back to the message page.
    TypeKeys("wrong5");
    Press(Qt::Key_Return);
    ASSERT_TRUE(app.WaitForLocation("//message")) << Location().toStdString();
    // The user, still typing a password, has not seen the page change.
    TypeKeys("secret7");
    Press(Qt::Key_Return);
    // The keys typed after the change must reach neither editor: the draft stays, the output stays
    // empty and the page itself holds focus.
    EXPECT_EQ(input->Text(), "draft");
    EXPECT_EQ(View<LongLineEditor>(message, "OutputEditor")->Text(), "");
    EXPECT_EQ(QApplication::focusWidget(), message);
    EXPECT_EQ(Location(), "//message");
}

} // namespace
