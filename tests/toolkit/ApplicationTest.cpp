/*
 * Checks that the builder's application object exists only once Start runs. Start shows a visible
 * main window holding the shell page, runs the start hook once, and refuses a second call.
 * Destroying the built application clears Application::Current. Build refuses a builder that has
 * no application class or names a font that cannot be loaded.
 */
#include "TestPages.h"
#include "ToolkitFakes.h"

#include "core/InvalidOperationError.h"
#include "toolkit/ApplicationBuilder.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<ToolkitApplication> BuildTestApplication() {
    auto builder = ApplicationBuilder::CreateBuilder();
    // Each page is transient, so every request makes a new page, while all of them are handed the
    // one HookLog singleton.
    builder.UseApplication<TestApplication>().UseBarcodeReader();
    builder.Services()
        .AddSingleton<HookLog>()
        .AddTransient<FirstPage, Args<HookLog>>()
        .AddTransient<SecondPage, Args<HookLog>>()
        .AddTransient<TestShell>();
    return builder.Build();
}

TEST(ApplicationTest, StartShowsTheWindowAroundTheShellAndRunsTheStartHookOnce) {
    ToolkitFakes fakes;
    auto application = BuildTestApplication();
    // Build only prepares the application; the Application object is created by Start.
    EXPECT_EQ(application->App(), nullptr);
    application->Start();
    auto* app = static_cast<TestApplication*>(application->App());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(Application::Current(), app);
    ASSERT_NE(app->MainWindow(), nullptr);
    EXPECT_TRUE(app->MainWindow()->isVisible());
    EXPECT_NE(qobject_cast<TestShell*>(app->MainWindow()->Page()), nullptr);
    EXPECT_EQ(app->StartCount, 1);
    // The second Start throws before the start hook runs, so StartCount stays 1.
    EXPECT_THROW(application->Start(), InvalidOperationError);
    EXPECT_EQ(app->StartCount, 1);

    app->Quit();
    // ToolkitFakes puts a counting quit in place, so Quit is recorded and nothing is shut down.
    EXPECT_EQ(fakes.QuitFake->Count, 1);
    application.reset();
    EXPECT_EQ(Application::Current(), nullptr);
}

TEST(ApplicationTest, BuildNeedsAnApplicationClassAndLoadableFonts) {
    auto noClass = ApplicationBuilder::CreateBuilder();
    EXPECT_THROW(noClass.Build(), InvalidOperationError);

    auto badFont = ApplicationBuilder::CreateBuilder();
    // The resource path does not exist, so Build fails rather than starting without the font.
    badFont.UseApplication<TestApplication>().AddFont(":/no/such/font.ttf", "BodyFont");
    EXPECT_THROW(badFont.Build(), InvalidOperationError);
}

} // namespace
