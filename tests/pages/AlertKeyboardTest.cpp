#include "AppHarness.h"
#include "PageSteps.h"
#include "RealAlerts.h"

#include "model/Contact.h"
#include "pages/Routes.h"
#include "services/VaultService.h"
#include "toolkit/Window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace PageSteps;

namespace {

const QString StoredKey = QStringLiteral("c3RvcmVkIGtleSBvZiBBZGE=");

// The application with a vault that holds Ada, the message box in place of the scripted
// alerts, and its window active, so that keys go where the user's keyboard goes: to the
// active window.
class AlertKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.Start();
        vault = app.Service<VaultService>();
        RunSync(vault->CreateAsync(QStringLiteral("alert keys 1")));
        auto ada = std::make_shared<Contact>();
        ada->Name = QStringLiteral("Ada");
        ada->Key = StoredKey;
        RunSync(vault->AddOrUpdateAsync(ada));
        app.GoTo(Routes::Absolute(Routes::Contacts));
        real.emplace(app);
        QWidget* window = Window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override {
        // An alert left open by a failed case goes with its answer.
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->close();
        }
        real.reset();
    }

    QWidget* Window() { return app.Application().App()->MainWindow(); }

    // A key as the keyboard sends it: to the window that has the keyboard.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWindow* target = QGuiApplication::focusWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }

    // A click of the mouse on the window at the control, as the window system delivers it: a
    // window under an alert takes no input.
    void DoubleClick(QWidget* control) {
        ASSERT_NE(control, nullptr);
        const QPoint at = control->mapTo(Window(), control->rect().center());
        QTest::mouseDClick(Window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }

    AppHarness app;
    std::shared_ptr<VaultService> vault;
    std::optional<RealAlerts> real;
};

// A double-click whose first click opens an alert: the second click lands on the window under
// it, which the window system then activates. The alert takes the keyboard back, so Escape
// answers it; the keyboard then returns to the button that opened it.
TEST_F(AlertKeyboardTest, AnAlertOpenedByADoubleClickAnswersEscape) {
    const struct {
        const char* Case;
        std::function<void()> Open; // shows the page
        QString Button;
    } cases[] = {
        {"delete contact", [&] { app.GoTo(Routes::ContactDetail + "?name=Ada"); }, "DeleteButton"},
        {"save contact over another key",
         [&] {
             app.GoTo(Routes::NewContact);
             TypeInto(LineEntry(app.Shell().CurrentPage(), "NameEntry"), "Ada");
         },
         "SaveButton"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        app.GoTo(Routes::Absolute(Routes::Contacts));
        item.Open();
        const QString location = app.Shell().CurrentLocation();
        QPushButton* button = Button(app.Shell().CurrentPage(), item.Button);
        DoubleClick(button);
        QMessageBox* box = RealAlerts::WaitForBox();
        ASSERT_NE(box, nullptr);
        // What the window system does with a click on a window that is not active.
        Window()->windowHandle()->requestActivate();
        QCoreApplication::processEvents();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == box->windowHandle(); }));

        Press(Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return !RealAlerts::BoxOpen(); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == button; }))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none")
                   .toStdString();
        EXPECT_EQ(QApplication::activeWindow(), Window());
        EXPECT_EQ(app.Shell().CurrentLocation(), location);
        // Answered cancel: Ada keeps her key.
        ASSERT_NE(vault->Get("Ada"), nullptr);
        EXPECT_EQ(vault->Get("Ada")->Key, StoredKey);
        EXPECT_EQ(vault->GetAll().size(), 1);
    }
}

// In an alert, as on the pages, Return and Enter press the button that has the keyboard: the
// default one at first, and the other once Tab has moved there.
TEST_F(AlertKeyboardTest, ReturnAndEnterPressTheFocusedAlertButton) {
    const struct {
        const char* Case;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Tabs;     // from the default button, Keep
        bool Deleted; // whether the key pressed Delete
    } cases[] = {
        {"Return on the default button", Qt::Key_Return, Qt::NoModifier, 0, false},
        {"Enter on the default button", Qt::Key_Enter, Qt::KeypadModifier, 0, false},
        {"Tab, then Return", Qt::Key_Return, Qt::NoModifier, 1, true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        app.GoTo(Routes::Absolute(Routes::Contacts));
        app.GoTo(Routes::ContactDetail + "?name=Ada");
        QPushButton* button = Button(app.Shell().CurrentPage(), "DeleteButton");
        button->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Return);
        QMessageBox* box = RealAlerts::WaitForBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == box->windowHandle(); }));
        for (int tab = 0; tab < item.Tabs; ++tab) {
            Press(Qt::Key_Tab);
        }
        Press(item.Key, item.Modifiers);
        EXPECT_TRUE(QTest::qWaitFor([] { return !RealAlerts::BoxOpen(); }));
        if (item.Deleted) {
            EXPECT_TRUE(app.WaitForLocation("//contacts"));
            EXPECT_EQ(vault->Get("Ada"), nullptr);
            continue;
        }
        EXPECT_EQ(app.Shell().CurrentLocation(), "//contacts/contact-detail");
        EXPECT_NE(vault->Get("Ada"), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == button; }))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none")
                   .toStdString();
    }
}

} // namespace
