#include "TestSupport.h"
#include "ToolkitFakes.h"

#include "app/AppShell.h"
#include "app/MauiProgram.h"
#include "services/PinService.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// With the real keyring the PIN query answers over D-Bus: the window is shown with the
// shell before the start navigation decides, which then lands where the stored PIN says.
TEST(AppKeyringTest, TheStartNavigationAsksTheKeyringWithoutHoldingUpTheWindow) {
    ToolkitFakes fakes;
    const struct {
        const char* Case;
        bool SetPin;
        QString Expected;
    } cases[] = {{"no PIN", false, "//setup-pin"}, {"PIN set", true, "//unlock"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        auto application = MauiProgram::CreateMauiApp();
        auto pins = application->Services()->GetRequiredService<PinService>();
        RunSync(pins->ResetAsync());
        if (item.SetPin) {
            RunSync(pins->SetPinAsync("2468"));
        }
        application->Start();
        auto* shell = qobject_cast<AppShell*>(application->App()->MainWindow()->Page());
        ASSERT_NE(shell, nullptr);
        EXPECT_TRUE(application->App()->MainWindow()->isVisible());
        EXPECT_FALSE(shell->IsStartNavigationDone());
        EXPECT_EQ(shell->CurrentLocation(), "//unlock"); // the first item until then
        ASSERT_TRUE(QTest::qWaitFor([shell] { return shell->IsStartNavigationDone(); }, 10000));
        EXPECT_EQ(shell->CurrentLocation(), item.Expected);
        RunSync(pins->ResetAsync());
    }
}

} // namespace
