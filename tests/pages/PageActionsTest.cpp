#include "ApplicationThemeScope.h"
#include "PageSteps.h"
#include "TestSupport.h"

#include "pages/PageActions.h"
#include "pages/SharedTexts.h"
#include "resources/theme/AppResources.h"
#include "toolkit/ContentPage.h"

#include <QApplication>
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

// A page with a status line under the application's own sheet, and a second line whose form
// colours the normal tone itself, as the exchange pages do.
class PageActionsTest : public ::testing::Test {
protected:
    PageActionsTest() {
        AppResources::Build();
        ThemeApplier::ApplyApplicationResources(
            *qobject_cast<QApplication*>(QCoreApplication::instance()));
        status->setObjectName(QStringLiteral("StatusLabel"));
        own->setObjectName(QStringLiteral("OwnStatusLabel"));
        own->setStyleSheet(QStringLiteral("QLabel[tone=\"normal\"] { color: #00DD77; }"));
    }

    ApplicationThemeScope theme;
    ContentPage page;
    QLabel* status = new QLabel(&page);
    QLabel* own = new QLabel(&page);
    PageActions actions{&page, status};
    PageActions ownActions{&page, own};
};

// The label's look follows each tone in turn, back and forth, from the sheet the application
// renders; a form's own tone beats it, and the other tones still come from it.
TEST_F(PageActionsTest, TheStatusLineTakesTheColourOfItsTone) {
    EXPECT_EQ(TextColour(status), QColor("#D0F0D0")); // any label's, before a tone
    const struct {
        StatusTone Tone;
        QColor Colour;
        QColor OwnColour;
    } cases[] = {{StatusTone::Error, QColor("#FF6B6B"), QColor("#FF6B6B")},
                 {StatusTone::Success, QColor("#00C853"), QColor("#00C853")},
                 {StatusTone::Normal, QColor("#7A9A7A"), QColor("#00DD77")},
                 {StatusTone::Notice, QColor("#FFC857"), QColor("#FFC857")},
                 {StatusTone::Notice, QColor("#FFC857"), QColor("#FFC857")},
                 {StatusTone::Error, QColor("#FF6B6B"), QColor("#FF6B6B")},
                 {StatusTone::Normal, QColor("#7A9A7A"), QColor("#00DD77")}};
    for (const auto& item : cases) {
        SCOPED_TRACE(static_cast<int>(item.Tone));
        actions.ShowStatus(QStringLiteral("Under way"), item.Tone);
        ownActions.ShowStatus(QStringLiteral("On its own"), item.Tone);
        EXPECT_EQ(Shown(&page, "StatusLabel"), "Under way");
        EXPECT_EQ(TextColour(status), item.Colour);
        EXPECT_EQ(Shown(&page, "OwnStatusLabel"), "On its own");
        EXPECT_EQ(TextColour(own), item.OwnColour);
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
