/*
 * Tests the alerts shown through ContentPage::DisplayAlertAsync, first against ToolkitFakes, which
 * records each alert and lets the test answer it, then against a real QMessageBox in a shown
 * Window. AskAsync starts an alert as a page handler would and returns while it is still open; the
 * answer reaches the test through the optional it writes into, which stays empty until the alert
 * is answered. The tests wait with QTest::qWaitFor so the event loop can run while the coroutine
 * resumes.
 */
#include "TestSupport.h"
#include "ToolkitFakes.h"

#include "toolkit/ContentPage.h"
#include "toolkit/Window.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Runs an alert the way a page handler does: started, not awaited by the test.
QCoro::Task<> AskAsync(ContentPage* page, std::optional<bool>* answer) {
    *answer = co_await page->DisplayAlertAsync("Delete", "Delete Anna?", "Delete", "Keep");
}

// With the fakes in place nothing is drawn: the alert is only recorded, with its texts and the
// page it was shown on.
TEST(AlertTest, AScriptedAlertIsRecordedAndAnsweredByTheTest) {
    ToolkitFakes fakes;
    ContentPage page;
    std::optional<bool> answer;
    AskAsync(&page, &answer);
    ASSERT_EQ(fakes.Alerts->Shown.size(), 1);
    EXPECT_EQ(fakes.Alerts->Shown[0].Title, "Delete");
    EXPECT_EQ(fakes.Alerts->Shown[0].Message, "Delete Anna?");
    EXPECT_EQ(fakes.Alerts->Shown[0].Accept, "Delete");
    EXPECT_EQ(fakes.Alerts->Shown[0].Cancel, "Keep");
    EXPECT_EQ(fakes.Alerts->ShownOn[0], &page);
    EXPECT_FALSE(answer.has_value()); // open until answered
    ASSERT_TRUE(fakes.Alerts->Answer(true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);

    // Queued before the call, so the alert finds its answer ready and RunSync has something to
    // finish with.
    fakes.Alerts->QueueAnswer(false);
    RunSync(page.DisplayAlertAsync("Locked", "The vault is locked.", "OK"));
    // The one-button form leaves Accept empty and puts its single button in Cancel.
    EXPECT_EQ(fakes.Alerts->Shown[1].Accept, QString()); // the one-button form
    EXPECT_EQ(fakes.Alerts->Shown[1].Cancel, "OK");
    EXPECT_EQ(fakes.Alerts->OpenCount(), 0);
}

// Gives the first visible QMessageBox among the top-level widgets, or nullptr when none is open.
QMessageBox* OpenBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

TEST(AlertTest, TheMessageBoxAnswersWithoutBlockingTheEventLoop) {
    auto page = std::make_unique<ContentPage>();
    // Kept because ownership of the page moves into the Window on the next line.
    QPointer<ContentPage> pagePointer = page.get();
    Window window(std::move(page));
    window.show();

    const struct {
        QString Button;
        bool Expected;
    } cases[] = {{"Delete", true}, {"Keep", false}};
    for (const auto& item : cases) {
        std::optional<bool> answer;
        AskAsync(pagePointer, &answer); // returns while the box is open
        QMessageBox* box = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (box = OpenBox()) != nullptr; }));
        EXPECT_TRUE(box->text().contains("Delete Anna?"));
        QPushButton* button = nullptr;
        for (QAbstractButton* candidate : box->buttons()) {
            if (candidate->text() == item.Button) {
                button = qobject_cast<QPushButton*>(candidate);
            }
        }
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, item.Expected);
    }

    // A box whose window goes away answers cancel instead of leaving its page waiting.
    std::optional<bool> answer;
    // The Window takes ownership of this page through the unique_ptr, so inner must not be deleted
    // by the test.
    auto* inner = new ContentPage;
    auto other = std::make_unique<Window>(std::unique_ptr<QWidget>(inner));
    other->show();
    AskAsync(inner, &answer);
    ASSERT_TRUE(QTest::qWaitFor([] { return OpenBox() != nullptr; }));
    // Destroys the window while its box is still open; the answer must still arrive, as false.
    other.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    // Runs any pending deferred deletions before the test returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A name of any length without a space wraps inside the box instead of widening it past the
// window and cutting the text; nothing visible is added to the text.
TEST(AlertTest, ALongNameWithoutSpacesWrapsInsideTheBox) {
    auto page = std::make_unique<ContentPage>();
    QPointer<ContentPage> pagePointer = page.get();
    Window window(std::move(page));
    window.resize(420, 780);
    window.show();
    for (const int length : {60, 300, 1000}) {
        SCOPED_TRACE(length);
        QString name;
        for (int i = 0; i < length; ++i) {
            // Letters a to z repeated, so no name ever holds a space a line could break at.
            name.append(QChar(u'a' + i % 26));
        }
        std::optional<bool> answer;
        // Takes the text by value, so the coroutine frame keeps its own copy for as long as the
        // alert stays open.
        [](ContentPage* on, QString text, std::optional<bool>* result) -> QCoro::Task<> {
            *result = co_await on->DisplayAlertAsync("Delete", text, "Delete", "Keep");
        }(pagePointer, name, &answer);
        QMessageBox* box = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (box = OpenBox()) != nullptr; }));
        QString shown = box->text();
        // Zero-width spaces are removed before comparing, so the text must be the title, a blank
        // line and the name, with nothing else visible added.
        shown.remove(QChar(0x200B));
        EXPECT_EQ(shown, QStringLiteral("Delete\n\n") + name);
        Settle();
        EXPECT_LE(box->width(), 640);
        // "qt_msgbox_label" is the object name of the label inside the QMessageBox that holds its
        // text.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        // The label is as tall as its wrapped text needs: nothing is cut.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        // Escape closes the box as a cancel, so the answer is false and the next length starts
        // with no box open.
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
        EXPECT_FALSE(*answer);
    }
}

} // namespace
