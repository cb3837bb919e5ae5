#include "AppHarness.h"
#include "PageSteps.h"

#include "pages/ContactDetailPage/ContactDetailPage.h"
#include "pages/ContactListPage/ContactListPage.h"
#include "pages/ContactQrPage/ContactQrPage.h"
#include "pages/CreatePasswordPage/CreatePasswordPage.h"
#include "pages/MessagePage/MessagePage.h"
#include "pages/Routes.h"
#include "pages/SetupPinPage/SetupPinPage.h"
#include "pages/SharedTexts.h"
#include "services/VaultService.h"
#include "toolkit/Window.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace PageSteps;

namespace {

const QString Password = QStringLiteral("Pointer 1");

// How the two clicks of a double-click reach the application: back to back, or with the event
// loop turning between them, as it does between the two clicks of a person (a page opened by
// the first click is laid out by then).
enum class Timing { BackToBack, ATurnBetween };

const char* Name(Timing timing) {
    return timing == Timing::BackToBack ? "back to back" : "a turn between";
}

// The application with an open vault, its window shown; pointer events go to the window as
// the platform delivers them, to the control under the pointer.
class PointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.Start();
        vault = app.Service<VaultService>();
        RunSync(vault->CreateAsync(Password));
        window = app.Application().App()->MainWindow();
        ASSERT_NE(window->windowHandle(), nullptr);
    }

    void AddContacts(const QStringList& names) {
        for (const QString& name : names) {
            auto contact = std::make_shared<Contact>();
            contact->Name = name;
            contact->Key = VaultService::GenerateKey();
            RunSync(vault->AddOrUpdateAsync(contact));
        }
    }

    QPoint InWindow(QWidget* widget) { return widget->mapTo(window, widget->rect().center()); }

    // A wheel event as from the platform: spontaneous, to the window, which hands it to the
    // control under the pointer; one that control ignores goes on to its parents.
    void Deliver(QWheelEvent* event) {
        QSpontaneKeyEvent::setSpontaneous(event);
        QApplication::instance()->notify(window->windowHandle(), event);
    }

    // A press and a release as the platform reports them; the application makes a second
    // press soon after the first at the same place a double-click.
    void PressAndRelease(const QPoint& at) {
        const QPointF global = window->windowHandle()->mapToGlobal(QPointF(at));
        qt_handleMouseEvent(window->windowHandle(), at, global, Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, Qt::NoModifier, QTest::lastMouseTimestamp);
        qt_handleMouseEvent(window->windowHandle(), at, global, Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, Qt::NoModifier, QTest::lastMouseTimestamp);
    }

    void DoubleClick(const QPoint& at, Timing timing) {
        if (timing == Timing::BackToBack) {
            QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at);
            return;
        }
        ++QTest::lastMouseTimestamp;
        PressAndRelease(at);
        Settle();
        ++QTest::lastMouseTimestamp;
        PressAndRelease(at);
        QCoreApplication::processEvents();
        // The next click starts a click of its own.
        QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
    }

    void Click(const QPoint& at) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    }

    void Wheel(const QPoint& at, int notches) {
        QWheelEvent event(at, window->windowHandle()->mapToGlobal(at), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        Deliver(&event);
        Settle();
    }

    QString Location() { return app.Shell().CurrentLocation(); }

    AppHarness app;
    std::shared_ptr<VaultService> vault;
    QWidget* window = nullptr;
};

// Enough contacts that a row of the list lies under any button of the detail page.
QStringList ManyNames() {
    QStringList names;
    for (int i = 1; i <= 14; ++i) {
        names.append(QStringLiteral("Contact %1").arg(i, 2, 10, QLatin1Char('0')));
    }
    return names;
}

TEST_F(PointerTest, ADoubleClickOnAContactRowPressesNothingOnTheDetailPage) {
    AddContacts(ManyNames());
    ToolkitFakes& fakes = app.Fakes();
    const struct {
        const char* Button;
        // Whether the button's work was done.
        std::function<bool()> Pressed;
    } buttons[] = {
        {"CopyKeyButton", [&] { return !fakes.ClipboardFake->Texts.isEmpty(); }},
        {"SendCardButton", [&] { return Location().endsWith(Routes::SendContact); }},
        {"DeleteButton", [&] { return !fakes.Alerts->Shown.isEmpty(); }},
    };
    for (const auto& button : buttons) {
        for (const Timing timing : {Timing::BackToBack, Timing::ATurnBetween}) {
            SCOPED_TRACE(std::string(button.Button) + ", " + Name(timing));
            // Where the button stands on a detail page.
            app.GoTo(Routes::Absolute(Routes::Contacts));
            app.GoTo(Routes::ContactDetail + QStringLiteral("?name=Contact%2001"));
            auto* shown = app.WaitForPage<ContactDetailPage>();
            ASSERT_NE(shown, nullptr);
            Settle();
            const QPoint at = InWindow(Button(shown, button.Button));
            app.GoTo(Routes::Back);
            auto* list = app.WaitForPage<ContactListPage>();
            ASSERT_NE(list, nullptr);
            Settle();
            auto* rows = View<QListView>(list, "ContactsView");
            ASSERT_TRUE(rows->indexAt(rows->viewport()->mapFrom(window, at)).isValid())
                << "no row under the button";
            fakes.ClipboardFake->Texts.clear();
            fakes.Alerts->Shown.clear();

            DoubleClick(at, timing);
            auto* detail = app.WaitForPage<ContactDetailPage>();
            ASSERT_NE(detail, nullptr);
            Settle();
            ASSERT_EQ(window->childAt(at), Button(detail, button.Button));
            EXPECT_EQ(Location(), Routes::Absolute(Routes::Contacts) + "/" + Routes::ContactDetail);
            EXPECT_FALSE(button.Pressed());
            EXPECT_EQ(Shown(detail, "StatusLabel"), QString());
            // Nor does it give the button the keyboard, for the next Return to press.
            EXPECT_EQ(window->focusWidget(), detail);

            // The next click there is the user's own.
            Click(at);
            EXPECT_TRUE(QTest::qWaitFor(button.Pressed));
            while (fakes.Alerts->Answer(false)) {
            }
        }
    }
}

// A button that opens a page and the top bar's back button: the second click of a
// double-click presses nothing on the page that the first opened.
TEST_F(PointerTest, ADoubleClickOnAButtonThatNavigatesPressesNothingOnTheNextPage) {
    AddContacts(ManyNames());
    const QString contacts = Routes::Absolute(Routes::Contacts);
    const QString detail = contacts + "/" + Routes::ContactDetail;
    const struct {
        const char* Case;
        QString Start;    // the page the double-click begins on, reached by these addresses
        QStringList Path; // (after the first)
        std::function<QWidget*()> Target;
        QString Expected;   // where the double-click leaves the shell
        QString AfterClick; // where a single click at the same place leads from there
    } cases[] = {
        {"the message page's contacts button",
         Routes::Absolute(Routes::Message),
         {},
         [&] { return static_cast<QWidget*>(Button(app.Shell().CurrentPage(), "HeaderButton")); },
         contacts,
         detail},
        {"the top bar's back button",
         contacts,
         {Routes::ContactDetail + QStringLiteral("?name=Contact%2001"),
          Routes::ContactQr + QStringLiteral("?name=Contact%2001&key=abc")},
         [&] { return app.Shell().findChild<QWidget*>(QStringLiteral("ShellBackButton")); },
         detail,
         contacts},
    };
    for (const auto& item : cases) {
        for (const Timing timing : {Timing::BackToBack, Timing::ATurnBetween}) {
            SCOPED_TRACE(std::string(item.Case) + ", " + Name(timing));
            app.GoTo(item.Start);
            for (const QString& address : item.Path) {
                app.GoTo(address);
            }
            Settle();
            QWidget* target = item.Target();
            ASSERT_NE(target, nullptr);
            ASSERT_TRUE(target->isVisible());
            const QPoint at = InWindow(target);

            DoubleClick(at, timing);
            ASSERT_TRUE(app.WaitForLocation(item.Expected)) << Location().toStdString();
            Settle();
            EXPECT_EQ(Location(), item.Expected);
            // The keyboard is where the page put it, not on the control under the pointer.
            EXPECT_EQ(window->focusWidget(), app.Shell().CurrentPage());

            Click(at);
            EXPECT_TRUE(app.WaitForLocation(item.AfterClick)) << Location().toStdString();
        }
    }
}

// The first button of a two-step page moves it to its other step; the second click of a
// double-click on it presses nothing there: the step the first click brought stays as it came.
TEST_F(PointerTest, ADoubleClickThatChangesATwoStepPagesStepPressesNothingOnTheNewStep) {
    const struct {
        const char* Case;
        QString Route;
        QString Secret;
        QString InitialPrompt;
        QString ConfirmPrompt;
        QString InitialButton;
        QString ConfirmButton;
        QString LengthMessage;
    } pages[] = {
        {"PIN set-up", Routes::SetupPin, QStringLiteral("1234"), SetupPinPage::InitialPrompt,
         SetupPinPage::ConfirmPrompt, SetupPinPage::InitialButtonText,
         SetupPinPage::ConfirmButtonText, SetupPinPage::LengthMessage},
        {"vault creation", Routes::CreateVault, QStringLiteral("Secret 12"),
         CreatePasswordPage::InitialPromptText, CreatePasswordPage::ConfirmPromptText,
         CreatePasswordPage::InitialButtonText, CreatePasswordPage::ConfirmButtonText,
         CreatePasswordPage::LengthMessage},
    };
    for (const auto& item : pages) {
        for (const Timing timing : {Timing::BackToBack, Timing::ATurnBetween}) {
            SCOPED_TRACE(std::string(item.Case) + ", " + Name(timing));
            // Left and shown again, the page starts at its first step.
            app.GoTo(Routes::Absolute(Routes::Message));
            app.GoTo(Routes::Absolute(item.Route));
            ContentPage* page = app.Shell().CurrentPage();
            ASSERT_TRUE(app.WaitForLocation(Routes::Absolute(item.Route)));
            Settle();
            QLineEdit* entry = LineEntry(page, "SecretEntry");
            QPushButton* button = Button(page, "SubmitButton");
            ASSERT_EQ(button->text(), item.InitialButton);
            const QPoint at = InWindow(button);
            const auto expectStep = [&](const QString& prompt, const QString& buttonText,
                                        const QString& status) {
                EXPECT_EQ(Label(page, "PromptLabel")->text().toStdString(), prompt.toStdString());
                EXPECT_EQ(button->text().toStdString(), buttonText.toStdString());
                EXPECT_EQ(Shown(page, "StatusLabel").toStdString(), status.toStdString());
                EXPECT_EQ(entry->text().toStdString(), "");
                EXPECT_EQ(window->focusWidget(), entry);
            };

            // To the confirmation: nothing pressed on its empty entry.
            TypeInto(entry, item.Secret);
            DoubleClick(at, timing);
            Settle();
            expectStep(item.ConfirmPrompt, item.ConfirmButton, QString());

            // Back to the first entry after a mismatch: the mismatch stays the message.
            TypeInto(entry, item.Secret + QStringLiteral("0"));
            DoubleClick(at, timing);
            Settle();
            expectStep(item.InitialPrompt, item.InitialButton, SharedTexts::MismatchMessage);

            // A click of its own after that is pressed.
            Click(at);
            Settle();
            expectStep(item.InitialPrompt, item.InitialButton, item.LengthMessage);
        }
    }
}

// A click anywhere in one of the message page's editor frames, at its very edges too, puts
// the cursor in its editor, whatever the window's height.
TEST_F(PointerTest, AClickAtTheEdgeOfAnEditorFrameFocusesItsEditor) {
    AddContacts({QStringLiteral("Anna")});
    app.GoTo(Routes::Absolute(Routes::Message));
    auto* page = app.WaitForPage<MessagePage>();
    ASSERT_NE(page, nullptr);
    auto* scroll = View<QScrollArea>(page, "ContentScroll");
    const struct {
        const char* Frame;
        const char* Editor;
    } frames[] = {{"InputFrame", "InputEditor"}, {"OutputFrame", "OutputEditor"}};
    for (const QSize size : {QSize(420, 610), Window::DefaultSize, QSize(900, 1400)}) {
        SCOPED_TRACE(std::to_string(size.height()) + " px high");
        window->resize(size);
        Settle();
        for (const auto& item : frames) {
            auto* frame = View<QFrame>(page, item.Frame);
            auto* editor = View<QWidget>(page, item.Editor);
            for (const int y : {0, frame->height() - 1}) {
                SCOPED_TRACE(std::string(item.Frame) + " at " + std::to_string(y));
                scroll->ensureWidgetVisible(frame, 0, 0);
                Button(page, "CopyButton")->setFocus(Qt::OtherFocusReason);
                Settle();
                ASSERT_FALSE(editor->hasFocus());
                for (const int x : {1, frame->width() / 2, frame->width() - 2}) {
                    const QPoint at = frame->mapTo(window, QPoint(x, y));
                    ASSERT_TRUE(frame->isAncestorOf(window->childAt(at))) << x;
                }
                Click(frame->mapTo(window, QPoint(frame->width() / 2, y)));
                Settle();
                EXPECT_TRUE(editor->hasFocus());
            }
        }
    }
}

// The wheel over the message page's picker, which the user has not chosen, scrolls the page
// where it can and leaves the recipient; once the picker has the focus it changes it.
TEST_F(PointerTest, TheWheelChangesThePickersContactOnlyOnceThePickerHasTheFocus) {
    AddContacts({QStringLiteral("Anna"), QStringLiteral("Emil"), QStringLiteral("Gina")});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (const bool smallest : {true, false}) {
        SCOPED_TRACE(smallest ? "the smallest window" : "a tall window");
        app.GoTo(Routes::Absolute(Routes::Contacts));
        app.GoTo(Routes::Absolute(Routes::Message));
        auto* page = app.WaitForPage<MessagePage>();
        ASSERT_NE(page, nullptr);
        // No smaller than its minimum, whatever is asked.
        window->resize(smallest ? QSize(1, 1) : QSize(900, 1400));
        Settle();
        auto* picker = View<QComboBox>(page, "ContactPicker");
        QScrollBar* bar = View<QScrollArea>(page, "ContentScroll")->verticalScrollBar();
        bar->setValue(0);
        picker->setCurrentIndex(picker->findText(QStringLiteral("Emil")));
        View<QWidget>(page, "InputEditor")->setFocus(Qt::MouseFocusReason);
        Settle();
        const bool scrolls = bar->maximum() > 0;
        ASSERT_EQ(scrolls, smallest) << window->height();

        // Down and then up over the picker the user has not chosen.
        Wheel(InWindow(picker), -1);
        EXPECT_EQ(picker->currentText(), "Emil");
        EXPECT_EQ(bar->value() > 0, scrolls);
        EXPECT_FALSE(picker->hasFocus());
        bar->setValue(0);
        Settle();
        Wheel(InWindow(picker), 1);
        EXPECT_EQ(picker->currentText(), "Emil");
        EXPECT_EQ(Shown(page, "StatusLabel"), MessagePage::SelectedContactPrefix + "Emil");

        // Chosen with the keyboard, it takes the wheel and the page stays.
        picker->setFocus(Qt::TabFocusReason);
        Settle();
        Wheel(InWindow(picker), -1);
        EXPECT_EQ(picker->currentText(), "Gina");
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(Shown(page, "StatusLabel"), MessagePage::SelectedContactPrefix + "Gina");
    }
}

} // namespace
