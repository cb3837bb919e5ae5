#include "AppHarness.h"
#include "FakeContactExchange.h"
#include "PageSteps.h"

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
#include "services/VaultService.h"
#include "toolkit/Window.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using namespace PageSteps;

namespace {

const QString Password = QStringLiteral("Keys pass 1");

// Gives late work (a second navigation, say) a few turns of the event loop to show up.
void Settle() {
    for (int turn = 0; turn < 5; ++turn) {
        QTest::qWait(10);
    }
}

// The application with a fake card transport, its window active so that keys reach the
// focused control as they do for a user.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.ReplaceServices([](ServiceCollection& services) {
            services.AddSingleton<IContactExchange, FakeContactExchange>();
        });
        app.Start();
        vault = app.Service<VaultService>();
        QWidget* window = Window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    QWidget* Window() { return app.Application().App()->MainWindow(); }

    // Where the keys of the keyboard go: the focused control, else the window.
    QWidget* KeyTarget() {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus : Window();
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(KeyTarget(), key, modifiers);
    }
    void TypeKeys(const QString& text) {
        for (const QChar character : text) {
            QTest::keyClicks(KeyTarget(), QString(character));
        }
    }
    QString FocusName() {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus->objectName() : QString();
    }

    void AddContact(const QString& name) {
        auto contact = std::make_shared<Contact>();
        contact->Name = name;
        contact->Key = VaultService::GenerateKey();
        contact->CreatedAt = UtcDateTime::Now();
        RunSync(vault->AddOrUpdateAsync(contact));
    }
    void OpenVault(const QStringList& names) {
        RunSync(vault->CreateAsync(Password));
        for (const QString& name : names) {
            AddContact(name);
        }
    }
    ContactListPage* ShowList() {
        app.GoTo("//contacts");
        EXPECT_TRUE(app.WaitForLocation("//contacts")) << Location().toStdString();
        return app.CurrentPage<ContactListPage>();
    }
    QString Location() { return app.Shell().CurrentLocation(); }

    AppHarness app;
    std::shared_ptr<VaultService> vault;
};

TEST_F(KeyboardTest, MovingThroughTheContactListOpensNothingAndEnterOpensTheCurrentRow) {
    OpenVault({"Anna", "Bert", "Carl"});
    ContactListPage* page = ShowList();
    ASSERT_NE(page, nullptr);
    auto* list = View<QListView>(page, "ContactsView");
    // The keyboard user reaches the list from the page.
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list);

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
    for (const auto& move : moves) {
        SCOPED_TRACE(move.Case);
        move.Move();
        Settle();
        EXPECT_EQ(Location(), "//contacts");
        EXPECT_EQ(list->currentIndex().row(), move.Row);
        EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
    }

    // The row the keyboard stands on is outlined, the others are not.
    const QImage shot = list->viewport()->grab().toImage();
    const auto rowEdge = [&](int row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        return shot.pixelColor(rect.left() + 3, rect.center().y());
    };
    EXPECT_GT(rowEdge(1).green(), 150) << rowEdge(1).name().toStdString();
    for (int row : {0, 2}) {
        EXPECT_LT(rowEdge(row).green(), 60) << row << rowEdge(row).name().toStdString();
    }

    Press(Qt::Key_Return);
    ASSERT_TRUE(app.WaitForLocation("//contacts/contact-detail")) << Location().toStdString();
    Settle();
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
             list->setFocus();
             Press(Qt::Key_Down);
             Press(Qt::Key_Enter, Qt::KeypadModifier);
         },
         [&] { ClickView(app.Shell().findChild<QPushButton*>("ShellBackButton")); }},
        {"a click, then Escape",
         [&] {
             const QRect row = list->visualRect(list->model()->index(1, 0));
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
         },
         [&] { Press(Qt::Key_Escape); }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        for (int time = 0; time < 2; ++time) {
            SCOPED_TRACE(time);
            item.Open();
            ASSERT_TRUE(app.WaitForLocation("//contacts/contact-detail"))
                << Location().toStdString();
            item.Back();
            ASSERT_TRUE(app.WaitForLocation("//contacts")) << Location().toStdString();
            Settle();
            EXPECT_EQ(Location(), "//contacts");
            EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
            // The keyboard goes on where it was.
            EXPECT_EQ(QApplication::focusWidget(), list);
        }
    }
}

TEST_F(KeyboardTest, EnterSubmitsEverySingleEntryForm) {
    const struct {
        const char* Case;
        std::function<void()> Arrange; // shows the page
        QString Entry;
        QString Text;
        std::function<bool()> Submitted;
    } cases[] = {
        {"PIN set-up, first entry", [] {}, "SecretEntry", "4321",
         [&] {
             return Label(app.Shell().CurrentPage(), "PromptLabel")->text() ==
                    SetupPinPage::ConfirmPrompt;
         }},
        {"PIN set-up, confirmation", [] {}, "SecretEntry", "4321",
         [&] { return Location() == "//message"; }},
        {"vault creation, first entry", [&] { app.GoTo("//create-vault"); }, "SecretEntry",
         Password,
         [&] {
             return Label(app.Shell().CurrentPage(), "PromptLabel")->text() ==
                    CreatePasswordPage::ConfirmPromptText;
         }},
        {"vault creation, confirmation", [] {}, "SecretEntry", Password,
         [&] { return Location() == "//contacts" && vault->IsUnlocked(); }},
        {"new contact, name", [&] { app.GoTo("new-contact"); }, "NameEntry", "Anna",
         [&] { return Location() == "//contacts" && vault->Get("Anna") != nullptr; }},
        {"new contact, note",
         [&] {
             app.GoTo("new-contact");
             TypeInto(LineEntry(app.Shell().CurrentPage(), "NameEntry"), "Bert");
             ClickView(LineEntry(app.Shell().CurrentPage(), "NoteEntry"));
         },
         "NoteEntry", "met at work",
         [&] { return Location() == "//contacts" && vault->Get("Bert") != nullptr; }},
        {"received card",
         [&] {
             app.GoTo("receive-contact");
             auto exchange =
                 std::dynamic_pointer_cast<FakeContactExchange>(app.Service<IContactExchange>());
             EXPECT_TRUE(exchange->DeliverCard({"Card", VaultService::GenerateKey()}));
             ClickView(LineEntry(app.Shell().CurrentPage(), "NameEntry"));
         },
         "NameEntry", "Carl",
         [&] { return Location() == "//contacts" && vault->Get("Carl") != nullptr; }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        item.Arrange();
        Settle();
        ContentPage* page = app.Shell().CurrentPage();
        ASSERT_EQ(FocusName(), item.Entry);
        ASSERT_TRUE(page->isAncestorOf(QApplication::focusWidget()));
        auto* entry = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(entry, nullptr);
        entry->selectAll();
        TypeKeys(item.Text);
        EXPECT_FALSE(item.Submitted());
        Press(Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor(item.Submitted)) << Location().toStdString();
    }
}

TEST_F(KeyboardTest, TheFirstEntryOfEachEntryPageHasFocusWhenThePageAppears) {
    const struct {
        const char* Case;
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
    RunSync(vault->CreateAsync(Password));
    vault->Lock();
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        app.GoTo(item.Address);
        ASSERT_EQ(Location(), item.Location);
        ContentPage* page = app.Shell().CurrentPage();
        if (item.Focus.isEmpty()) {
            EXPECT_EQ(QApplication::focusWidget(), page);
        } else {
            EXPECT_EQ(FocusName(), item.Focus);
            EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget()));
            // What the user types lands there.
            TypeKeys("ab12");
            EXPECT_EQ(LineEntry(page, item.Focus)->text(), "ab12");
        }
    }
}

TEST_F(KeyboardTest, EscapeDoesWhatThePagesBackOrCancelButtonDoes) {
    OpenVault({"Anna"});
    const QString key = QString::fromLatin1(QUrl::toPercentEncoding(VaultService::GenerateKey()));
    const struct {
        const char* Case;
        QString From;
        QString Address;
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
        if (item.Below == "//contacts/contact-detail") {
            app.GoTo("contact-detail?name=Anna");
        }
        app.GoTo(item.Address);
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
    ASSERT_EQ(QApplication::focusWidget(), page);
    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "HeaderButton");
    Press(Qt::Key_Space);
    EXPECT_TRUE(app.WaitForLocation("//create-vault")) << Location().toStdString();
}

TEST_F(KeyboardTest, EscapeInAnEntryGoesBackAndLeavesNothingSaved) {
    OpenVault({});
    app.GoTo("//contacts");
    app.GoTo("new-contact");
    ASSERT_EQ(FocusName(), "NameEntry");
    TypeKeys("Dora");
    Press(Qt::Key_Escape);
    EXPECT_TRUE(app.WaitForLocation("//contacts")) << Location().toStdString();
    EXPECT_EQ(vault->GetAll().size(), 0);
}

TEST_F(KeyboardTest, TabLeavesBothMessageEditorsAndTypesNoTab) {
    OpenVault({"Anna"});
    app.GoTo("//message");
    auto* page = app.CurrentPage<MessagePage>();
    ASSERT_NE(page, nullptr);
    for (const char* name : {"InputEditor", "OutputEditor"}) {
        SCOPED_TRACE(name);
        auto* editor = View<QPlainTextEdit>(page, name);
        editor->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), editor);
        const QString before = editor->toPlainText();
        Press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), editor);
        EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(editor->toPlainText(), before);
        editor->setFocus();
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_NE(QApplication::focusWidget(), editor);
        EXPECT_EQ(editor->toPlainText(), before);
    }
    // The message itself still takes line breaks.
    auto* input = View<QPlainTextEdit>(page, "InputEditor");
    input->setFocus();
    TypeKeys("a");
    Press(Qt::Key_Return);
    TypeKeys("b");
    EXPECT_EQ(input->toPlainText(), "a\nb");
}

TEST_F(KeyboardTest, AfterTheVaultLockoutTypedKeysLandNowhere) {
    RunSync(vault->CreateAsync(Password));
    vault->Lock();
    // The message editor held the focus before the vault was asked for.
    app.GoTo("//message");
    auto* message = app.CurrentPage<MessagePage>();
    ASSERT_NE(message, nullptr);
    auto* input = View<QPlainTextEdit>(message, "InputEditor");
    input->setFocus();
    TypeKeys("draft");
    app.GoTo("//vault-unlock");
    auto* unlock = app.CurrentPage<VaultUnlockPage>();
    ASSERT_NE(unlock, nullptr);
    ClickView(LineEntry(unlock, "SecretEntry"));
    for (int attempt = 1; attempt <= 4; ++attempt) {
        TypeKeys("wrong" + QString::number(attempt));
        Press(Qt::Key_Return);
        const QString shown = VaultUnlockPage::WrongPasswordText + QString::number(attempt) +
                              SharedTexts::WrongEntryClosing;
        ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(unlock, "StatusLabel") == shown; }));
    }
    TypeKeys("wrong5");
    Press(Qt::Key_Return);
    ASSERT_TRUE(app.WaitForLocation("//message")) << Location().toStdString();
    // The user, still typing a password, has not seen the page change.
    TypeKeys("secret7");
    Press(Qt::Key_Return);
    EXPECT_EQ(input->toPlainText(), "draft");
    EXPECT_EQ(View<QPlainTextEdit>(message, "OutputEditor")->toPlainText(), "");
    EXPECT_EQ(QApplication::focusWidget(), message);
    EXPECT_EQ(Location(), "//message");
}

} // namespace
