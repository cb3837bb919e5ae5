#include "AppHarness.h"
#include "PageSteps.h"

#include "pages/Routes.h"
#include "resources/theme/AppResources.h"
#include "toolkit/FontAliases.h"
#include "toolkit/StyleSheetRenderer.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

using namespace PageSteps;

namespace {
// Colours compared as #rrggbb texts, which a failure prints readably.
std::string Hex(const QColor& colour) {
    return colour.name().toStdString();
}

// A point at mid height near the left edge: inside a rounded outline, clear of the text.
QColor BackgroundOf(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    return image.pixelColor(5, image.height() / 2);
}
} // namespace

TEST(AppThemeTest, TheApplicationBuildsItsResourcesAndAppliesTheDarkSheet) {
    AppHarness app;
    // The harness pins a light desktop; the application's theme stays dark.
    ASSERT_EQ(ApplicationTheme::PlatformTheme(), AppTheme::Light);
    app.Start();

    const auto resources = ApplicationTheme::Resources();
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(resources->OwnCount(), 28);
    ASSERT_EQ(resources->MergedDictionaries().size(), 2);
    EXPECT_EQ(ApplicationTheme::UserAppTheme(), AppTheme::Dark);
    EXPECT_EQ(ApplicationTheme::RequestedTheme(), AppTheme::Dark);
    const QString sheet = StyleSheetRenderer::Render(*resources, AppTheme::Dark).StyleSheet;
    EXPECT_FALSE(sheet.isEmpty());
    EXPECT_EQ(qApp->styleSheet(), ThemeApplier::PlatformControlSheet + sheet);
    // The fonts are registered before the application object renders: the sheet names the
    // body font's family, not its alias.
    EXPECT_TRUE(sheet.contains("font-family: \"" + FontAliases::Resolve("BodyFont") + "\""));
    EXPECT_FALSE(sheet.contains("\"BodyFont\""));
}

TEST(AppThemeTest, PageValuesBeatTheStylesWhichFillInWhatPagesLeaveUnset) {
    AppHarness app;
    app.Start();
    ContentPage* page = app.Shell().CurrentPage();
    ASSERT_EQ(app.Shell().CurrentLocation(), Routes::Absolute(Routes::SetupPin));

    // The form gives the submit button its own colours and size; the application's button
    // style (#1A4A1A, #D0F0D0, 14) loses on each.
    QPushButton* submit = Button(page, "SubmitButton");
    ASSERT_NE(submit, nullptr);
    EXPECT_EQ(Hex(BackgroundOf(*submit)), "#00dd77");
    EXPECT_EQ(Hex(submit->palette().color(QPalette::ButtonText)), "#062c12");
    EXPECT_EQ(submit->font().pixelSize(), 16);

    // The symbol label's form sets only its size: the label style gives the text colour.
    QLabel* symbol = Label(page, "SymbolLabel");
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(Hex(symbol->palette().color(QPalette::WindowText)), "#d0f0d0");
    EXPECT_EQ(symbol->font().pixelSize(), 80);

    // The page's own background beats the default page style's #1F1F1F for derived pages.
    const QImage drawn = page->grab().toImage();
    EXPECT_EQ(Hex(drawn.pixelColor(1, 1)), "#0a1a0a");
}

TEST(AppThemeTest, TheShellsChromeTakesTheDefaultShellStylesDarkValues) {
    AppHarness app;
    app.Start();
    // A page that shows the top bar.
    app.GoTo(Routes::Absolute(Routes::Message));
    Shell& shell = app.Shell();
    QWidget* bar = shell.findChild<QWidget*>("ShellTopBar");
    auto* title = shell.findChild<QLabel*>("ShellTitleLabel");
    auto* back = shell.findChild<QPushButton*>("ShellBackButton");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(bar->isVisible());

    EXPECT_EQ(Hex(bar->grab().toImage().pixelColor(1, 1)), "#1f1f1f");
    // Not the application's label and button styles, which the chrome's own rules beat.
    EXPECT_EQ(Hex(title->palette().color(QPalette::WindowText)), "#9880e5");
    back->ensurePolished();
    EXPECT_EQ(Hex(back->palette().color(QPalette::ButtonText)), "#9880e5");
    back->setEnabled(false);
    EXPECT_EQ(Hex(back->palette().color(QPalette::Disabled, QPalette::ButtonText)), "#141414");
    // The shell itself, behind its pages.
    EXPECT_TRUE(shell.testAttribute(Qt::WA_StyledBackground));
}
