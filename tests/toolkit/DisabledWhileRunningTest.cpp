#include "TestSupport.h"

#include "toolkit/DisabledWhileRunning.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A window whose scroll view holds an entry, the control whose work runs and, far below,
// the next control.
struct Form {
    Form() {
        auto* layout = new QVBoxLayout(&window);
        auto* scroll = new QScrollArea(&window);
        layout->addWidget(scroll);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        entry = new QLineEdit(content);
        work = new QPushButton(QStringLiteral("Work"), content);
        next = new QPushButton(QStringLiteral("Next"), content);
        column->addWidget(entry);
        column->addWidget(work);
        column->addSpacing(2000);
        column->addWidget(next);
        scroll->setWidget(content);
        scroll->setWidgetResizable(true);
        bar = scroll->verticalScrollBar();
        window.resize(300, 300);
        window.show();
        window.activateWindow();
    }

    QWidget window;
    QLineEdit* entry = nullptr;
    QPointer<QPushButton> work;
    QPushButton* next = nullptr;
    QScrollBar* bar = nullptr;
};

// While the work runs the keyboard goes to no other control (Return would press it) and the
// view stays where it is; afterwards the control has the keyboard again, unless the user has
// put it elsewhere meanwhile or the control did not have it.
TEST(DisabledWhileRunningTest, TheControlHasTheKeyboardBackUnlessTheUserMovedIt) {
    const struct {
        const char* Case;
        bool Focused;   // the control had the keyboard when its work began
        bool UserMoves; // the user clicks into the entry meanwhile
        bool Back;      // the control has the keyboard afterwards
    } cases[] = {
        {"had the keyboard", true, false, true},
        {"the user went on meanwhile", true, true, false},
        {"did not have it", false, false, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        Form form;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form.window));
        (item.Focused ? static_cast<QWidget*>(form.work) : form.entry)
            ->setFocus(Qt::TabFocusReason);
        Settle();
        const int scrolled = form.bar->value();
        {
            const DisabledWhileRunning disabled(form.work);
            Settle();
            EXPECT_FALSE(form.work->isEnabled());
            EXPECT_FALSE(form.next->hasFocus());
            EXPECT_EQ(form.bar->value(), scrolled);
            if (item.UserMoves) {
                form.entry->setFocus(Qt::MouseFocusReason);
            }
        }
        EXPECT_TRUE(form.work->isEnabled());
        EXPECT_EQ(form.work->hasFocus(), item.Back);
        EXPECT_EQ(form.entry->hasFocus(), !item.Back);
    }
}

// A control that something else had disabled stays disabled after the work; two works on one
// control enable it once both have ended.
TEST(DisabledWhileRunningTest, OnlyTheOneThatDisabledTheControlEnablesIt) {
    Form form;
    form.work->setEnabled(false);
    { const DisabledWhileRunning disabled(form.work); }
    EXPECT_FALSE(form.work->isEnabled());

    form.work->setEnabled(true);
    std::optional<DisabledWhileRunning> first(std::in_place, form.work);
    { const DisabledWhileRunning second(form.work); }
    EXPECT_FALSE(form.work->isEnabled());
    first.reset();
    EXPECT_TRUE(form.work->isEnabled());
}

// A control that goes while its work runs (its page closed) is left alone afterwards.
TEST(DisabledWhileRunningTest, AControlThatIsGoneIsLeftAlone) {
    Form form;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form.window));
    form.work->setFocus(Qt::TabFocusReason);
    std::optional<DisabledWhileRunning> disabled(std::in_place, form.work);
    delete form.work;
    disabled.reset();
    EXPECT_TRUE(form.work.isNull());
    EXPECT_FALSE(form.next->hasFocus());
}

} // namespace
