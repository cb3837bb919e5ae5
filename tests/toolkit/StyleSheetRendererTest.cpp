/*
 * Checks that StyleSheetRenderer::Render turns a dictionary's implicit styles into a Qt style
 * sheet for one theme, and that ThemeApplier::Apply installs the result on the QApplication.
 * StyleSheetBlocks parses the sheet into a map from selector to its declarations. Styles for
 * single classes use ".Class" selectors, which Qt matches for that exact class only. The page
 * style, set to apply to derived types, is written under bare class names that Qt also matches for
 * subclasses. Placeholder colours are not style-sheet properties and reach widgets through their
 * palette.
 */
#include "toolkit/StyleSheetRenderer.h"
#include "ApplicationThemeScope.h"
#include "DerivedLineEdit.h"
#include "StyleSheetBlocks.h"
#include "toolkit/FontAliases.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// Accepts #RRGGBB or #AARRGGBB and wraps the parsed colour in a shared reference.
ColorRef Hex(const char* text) {
    return MakeColor(Color::FromHex(QString::fromLatin1(text)));
}

// A button style with a theme pair, a plain colour, sizes and two states, beneath an
// entry style with a placeholder colour.
std::shared_ptr<ResourceDictionary> SampleResources() {
    auto resources = std::make_shared<ResourceDictionary>();
    auto button = std::make_shared<Style>(ControlType::Button);
    button->AddSetter(Property::TextColor, AppThemeColor{Hex("#111111"), Hex("#EEEEEE")});
    // Alpha comes first: #80102030 renders as rgba(16, 32, 48, 128).
    button->AddSetter(Property::BackgroundColor, Hex("#80102030"));
    button->AddSetter(Property::FontFamily, QStringLiteral("SampleAlias"));
    button->AddSetter(Property::FontSize, 14.0);
    button->AddSetter(Property::CornerRadius, 8);
    // Rendered as "2px 3px 4px 1px", CSS top-right-bottom-left order, so the Thickness fields read
    // left, top, right, bottom.
    button->AddSetter(Property::Padding, Thickness{1, 2, 3, 4});
    button->AddVisualStateGroup({VisualStates::CommonStates,
                                 {{VisualStates::Normal, {}},
                                  {VisualStates::Disabled, {{Property::TextColor, Hex("#404040")}}},
                                  {VisualStates::PointerOver, {}}}});
    resources->AddStyle(button);
    auto entry = std::make_shared<Style>(ControlType::Entry);
    entry->AddSetter(Property::PlaceholderColor, Hex("#7A9A7A"));
    entry->AddVisualStateGroup(
        {VisualStates::CommonStates,
         {{VisualStates::Disabled, {{Property::PlaceholderColor, Hex("#404040")}}}}});
    resources->AddStyle(entry);
    auto page = std::make_shared<Style>(ControlType::Page);
    page->SetApplyToDerivedTypes(true);
    page->AddSetter(Property::BackgroundColor, Hex("#1F1F1F"));
    resources->AddStyle(page);
    // No widget stands in for a switch: it renders nothing.
    auto toggle = std::make_shared<Style>(ControlType::Switch);
    toggle->AddSetter(Property::OnColor, Hex("#C8C8C8"));
    resources->AddStyle(toggle);
    return resources;
}

// A point at mid height near the left edge: inside the rounded outline, clear of the text.
QColor BackgroundOf(QWidget& widget) {
    // grab paints the widget into an image. Sampling at x = 5 keeps clear of the centred label.
    const QImage image = widget.grab().toImage();
    return image.pixelColor(5, image.height() / 2);
}
} // namespace

TEST(StyleSheetRendererTest, RendersSettersAndStatesOfTheThemeInForce) {
    // Registered first, so "SampleAlias" renders as the quoted family "Sample Family".
    FontAliases::Register("SampleAlias", "Sample Family");
    const auto resources = SampleResources();
    const auto dark =
        StyleSheetBlocks(StyleSheetRenderer::Render(*resources, AppTheme::Dark).StyleSheet);
    // Dark takes the second colour of the pair, #EEEEEE. Light takes the first, #111111.
    EXPECT_EQ(dark.value(".QPushButton"),
              QStringList({"color: #EEEEEE", "background-color: rgba(16, 32, 48, 128)",
                           "font-family: \"Sample Family\"", "font-size: 14px",
                           "border-radius: 8px", "padding: 2px 3px 4px 1px"}));
    EXPECT_EQ(dark.value(".QPushButton:disabled"), QStringList({"color: #404040"}));
    // PointerOver has no setters, so no :hover block is written.
    EXPECT_FALSE(dark.contains(".QPushButton:hover")); // a state without setters
    // Pages of every class derive from the page type.
    EXPECT_EQ(dark.value("ContentPage"), QStringList({"background-color: #1F1F1F"}));
    EXPECT_FALSE(dark.contains(".ContentPage"));
    // The shell is a page too.
    EXPECT_EQ(dark.value("Shell"), QStringList({"background-color: #1F1F1F"}));
    // The placeholder colour is no style sheet property.
    EXPECT_EQ(dark.value(".QLineEdit"), QStringList());
    // The four blocks are the button, its disabled state, ContentPage and Shell. The switch adds
    // none.
    EXPECT_EQ(dark.size(), 4);

    const auto light =
        StyleSheetBlocks(StyleSheetRenderer::Render(*resources, AppTheme::Light).StyleSheet);
    EXPECT_EQ(light.value(".QPushButton").first(), "color: #111111");
}

TEST(StyleSheetRendererTest, PlaceholderColoursGoToThePaletteOfExactlyThatClass) {
    ApplicationThemeScope scope;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ThemeApplier::Apply(*app, StyleSheetRenderer::Render(*SampleResources(), AppTheme::Dark));

    QLineEdit entry;
    DerivedLineEdit derived;
    QLineEdit ownPalette;
    QPalette palette = ownPalette.palette();
    palette.setColor(QPalette::PlaceholderText, QColor("#FF0000"));
    ownPalette.setPalette(palette);
    for (QWidget* widget : {static_cast<QWidget*>(&entry), static_cast<QWidget*>(&derived),
                            static_cast<QWidget*>(&ownPalette)}) {
        widget->ensurePolished();
    }
    // The active placeholder colour comes from the entry style, and the disabled one from its
    // Disabled state. QColor::name() reports lower-case hex.
    EXPECT_EQ(entry.palette().color(QPalette::Active, QPalette::PlaceholderText).name(), "#7a9a7a");
    EXPECT_EQ(entry.palette().color(QPalette::Disabled, QPalette::PlaceholderText).name(),
              "#404040");
    // A subclass of QLineEdit is not given the placeholder colour.
    EXPECT_NE(derived.palette().color(QPalette::PlaceholderText).name(), "#7a9a7a");
    // A widget that set its own palette keeps its red placeholder.
    EXPECT_EQ(ownPalette.palette().color(QPalette::PlaceholderText).name(), "#ff0000");
}

TEST(StyleSheetRendererTest, AWidgetsOwnStyleSheetBeatsTheApplicationSheet) {
    ApplicationThemeScope scope;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ThemeApplier::Apply(*app, StyleSheetRenderer::Render(*SampleResources(), AppTheme::Dark));

    QPushButton styled(QStringLiteral("A"));
    QPushButton own(QStringLiteral("B"));
    own.setStyleSheet(QStringLiteral("background-color: #FF0000; font-size: 20px;"));
    for (QPushButton* button : {&styled, &own}) {
        // The fixed size gives the grab enough height for the sampled point to lie inside the
        // rounded background.
        button->resize(120, 40);
        button->ensurePolished();
    }
    EXPECT_EQ(BackgroundOf(own), QColor("#FF0000"));
    // The widget's own sheet sets 20px, overriding the application's 14px.
    EXPECT_EQ(own.font().pixelSize(), 20);
    // The application sheet still gives what the own sheet leaves unset.
    EXPECT_EQ(own.palette().color(QPalette::ButtonText), QColor("#EEEEEE"));
    // With no sheet of its own, the button takes 14px from the font-size: 14px rule.
    EXPECT_EQ(styled.font().pixelSize(), 14);
    EXPECT_EQ(styled.palette().color(QPalette::ButtonText), QColor("#EEEEEE"));
}
