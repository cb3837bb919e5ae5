#include "toolkit/ActivityIndicator.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor Red(0xFF, 0x00, 0x00);

// How many pixels of the drawn indicator are mostly its colour.
int ColouredPixels(ActivityIndicator& indicator) {
    const QImage image = indicator.grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60 ? 1 : 0;
        }
    }
    return count;
}

TEST(ActivityIndicatorTest, RunningItTurnsInItsColourAndStoppedItShowsNothing) {
    ActivityIndicator indicator;
    indicator.resize(40, 40);
    // As a form sets them: by property name.
    ASSERT_TRUE(indicator.setProperty("Color", Red));
    EXPECT_EQ(indicator.Color(), Red);
    EXPECT_FALSE(indicator.IsRunning());
    EXPECT_EQ(ColouredPixels(indicator), 0);

    QSignalSpy changes(&indicator, &ActivityIndicator::IsRunningChanged);
    ASSERT_TRUE(indicator.setProperty("IsRunning", true));
    indicator.SetIsRunning(true);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_GT(ColouredPixels(indicator), 20);
    const int phase = indicator.Phase();
    EXPECT_TRUE(QTest::qWaitFor([&] { return indicator.Phase() != phase; }, 2000));

    indicator.SetIsRunning(false);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.last().at(0).toBool(), false);
    EXPECT_EQ(ColouredPixels(indicator), 0);
    const int stoppedAt = indicator.Phase();
    // A running twin keeps the same beat: once it has turned twice, the stopped one would
    // have turned at least once.
    ActivityIndicator twin;
    twin.SetIsRunning(true);
    for (int turn = 0; turn < 2; ++turn) {
        const int twinPhase = twin.Phase();
        ASSERT_TRUE(QTest::qWaitFor([&] { return twin.Phase() != twinPhase; }, 2000));
    }
    EXPECT_EQ(indicator.Phase(), stoppedAt);
    // Stopped, it keeps its place in the layout.
    EXPECT_EQ(indicator.sizeHint(), QSize(40, 40));
}

} // namespace
