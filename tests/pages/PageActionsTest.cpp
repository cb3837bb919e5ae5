#include "PageSteps.h"
#include "TestSupport.h"

#include "pages/PageActions.h"
#include "pages/SharedTexts.h"
#include "toolkit/ContentPage.h"

#include <QColor>
#include <QLabel>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace PageSteps;

namespace {

QCoro::Task<int> FailAsync(QString message) {
    throw std::runtime_error(message.toStdString());
    co_return 0;
}

// A page with a status line whose form gives each tone its own colour, the normal tone none.
class PageActionsTest : public ::testing::Test {
protected:
    PageActionsTest() {
        status->setObjectName(QStringLiteral("StatusLabel"));
        status->setStyleSheet(QStringLiteral("QLabel { color: #112233; }\n"
                                             "QLabel[tone=\"success\"] { color: #00C853; }\n"
                                             "QLabel[tone=\"notice\"] { color: #FFC857; }\n"
                                             "QLabel[tone=\"error\"] { color: #FF6B6B; }"));
    }

    ContentPage page;
    QLabel* status = new QLabel(&page);
    PageActions actions{&page, status};
};

// The label's look follows each tone in turn, back and forth, from its form's sheet.
TEST_F(PageActionsTest, TheStatusLineTakesTheColourItsSheetGivesTheTone) {
    EXPECT_EQ(TextColour(status), QColor("#112233"));
    const struct {
        StatusTone Tone;
        QColor Colour;
    } cases[] = {{StatusTone::Error, QColor("#FF6B6B")},  {StatusTone::Success, QColor("#00C853")},
                 {StatusTone::Normal, QColor("#112233")}, {StatusTone::Notice, QColor("#FFC857")},
                 {StatusTone::Notice, QColor("#FFC857")}, {StatusTone::Error, QColor("#FF6B6B")}};
    for (const auto& item : cases) {
        SCOPED_TRACE(static_cast<int>(item.Tone));
        actions.ShowStatus(QStringLiteral("Under way"), item.Tone);
        EXPECT_EQ(Shown(&page, "StatusLabel"), "Under way");
        EXPECT_EQ(TextColour(status), item.Colour);
    }
}

// A copy with its own prefix shows its failures after it; the page's own actions keep theirs.
TEST_F(PageActionsTest, AFailureIsShownAfterThePrefixOfTheActionsThatRanIt) {
    const PageActions own = actions.WithFailurePrefix(QStringLiteral("Scanner error: "));
    EXPECT_FALSE(RunSync(own.TryAsync(FailAsync(QStringLiteral("no light")))).has_value());
    EXPECT_EQ(Shown(&page, "StatusLabel"), "Scanner error: no light");
    EXPECT_EQ(TextColour(status), QColor("#FF6B6B"));

    EXPECT_FALSE(RunSync(actions.TryAsync(FailAsync(QStringLiteral("no light")))).has_value());
    EXPECT_EQ(Shown(&page, "StatusLabel"), SharedTexts::FailurePrefix + "no light");
}

} // namespace
