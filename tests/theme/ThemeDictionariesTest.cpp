/*
 * Checks the colour and style dictionaries that make up the application's theme: the exact keys,
 * their order, their hex values and the per-state, per-theme setters of the implicit styles. The
 * colour dictionary stands alone, while the styles dictionary reads the palette from the
 * application resources when it is constructed, so the fixture installs a resources dictionary
 * with the colours merged in before building the styles. The helpers in the anonymous namespace
 * turn dictionary entries and setters into plain strings, so each expectation compares one
 * readable value.
 */
#include "ApplicationThemeScope.h"
#include "core/ArgumentError.h"
#include "resources/theme/AppResources.h"
#include "resources/theme/ColorsDictionary.h"
#include "resources/theme/StylesDictionary.h"

#include <gtest/gtest.h>

namespace {
// Folds the kind and value of an entry into one string: "missing", a hex for a colour, "brush "
// plus its colour's hex for a brush, and "style" for any other alternative. A wrong kind therefore
// shows up as a mismatch rather than a crash.
QString HexAt(const ResourceDictionary& dictionary, const QString& key) {
    const ResourceValue* value = dictionary.TryGetValue(key);
    if (value == nullptr) {
        return QStringLiteral("missing");
    }
    if (const auto* color = std::get_if<ColorRef>(value)) {
        return (*color)->ToHex();
    }
    if (const auto* brush = std::get_if<BrushRef>(value)) {
        return QStringLiteral("brush ") + (*brush)->Color->ToHex();
    }
    return QStringLiteral("style");
}

// The key must be present and hold a ColorRef; std::get throws std::bad_variant_access for any
// other alternative.
ColorRef ColorAt(const ResourceDictionary& dictionary, const QString& key) {
    return std::get<ColorRef>(*dictionary.TryGetValue(key));
}

StyleRef StyleAt(const ResourceDictionary& dictionary, const QString& key) {
    return std::get<StyleRef>(*dictionary.TryGetValue(key));
}

StyleRef ImplicitAt(const ResourceDictionary& dictionary, ControlType type) {
    return StyleAt(dictionary, ResourceDictionary::ImplicitKey(type));
}

// Gives "unset" when the style has no setter for the property in that visual state, and "not a
// colour" when ResolveColor gives an empty result for the theme.
QString In(const Style& style, Property property, const QString& state, AppTheme theme) {
    const SetterValue* value = style.FindInState(property, state);
    if (value == nullptr) {
        return QStringLiteral("unset");
    }
    const ColorRef color = ResolveColor(*value, theme);
    return color ? color->ToHex() : QStringLiteral("not a colour");
}
} // namespace

// 19 colours and 13 brushes make the 32 own entries; the table is in dictionary order.
TEST(ColorsDictionaryTest, HoldsTheNineteenColoursAndThirteenBrushes) {
    ApplicationThemeScope scope;
    const ColorsDictionary colors;
    ASSERT_EQ(colors.OwnCount(), 32);
    const std::pair<const char*, const char*> expected[] = {
        {"ThemeAccent", "#512BD4"},
        {"ThemeAccentDark", "#AC99EA"},
        {"ThemeAccentDarkText", "#242424"},
        {"ThemeAccentSoft", "#DFD8F7"},
        {"ThemeAccentSoftText", "#9880E5"},
        {"ThemeAccentDeep", "#2B0B98"},
        {"ThemeWhite", "#FFFFFF"},
        {"ThemeBlack", "#000000"},
        {"ThemeHighlight", "#D600AA"},
        {"ThemeHeadline", "#190649"},
        {"ThemeDarkSurface", "#1F1F1F"},
        {"ThemeGrey1", "#E1E1E1"},
        {"ThemeGrey2", "#C8C8C8"},
        {"ThemeGrey3", "#ACACAC"},
        {"ThemeGrey4", "#919191"},
        {"ThemeGrey5", "#6E6E6E"},
        {"ThemeGrey6", "#404040"},
        {"ThemeGrey7", "#212121"},
        {"ThemeGrey8", "#141414"},
        {"ThemeAccentBrush", "brush #512BD4"},
        {"ThemeAccentSoftBrush", "brush #DFD8F7"},
        {"ThemeAccentDeepBrush", "brush #2B0B98"},
        {"ThemeWhiteBrush", "brush #FFFFFF"},
        {"ThemeBlackBrush", "brush #000000"},
        {"ThemeGrey1Brush", "brush #E1E1E1"},
        {"ThemeGrey2Brush", "brush #C8C8C8"},
        {"ThemeGrey3Brush", "brush #ACACAC"},
        {"ThemeGrey4Brush", "brush #919191"},
        {"ThemeGrey5Brush", "brush #6E6E6E"},
        {"ThemeGrey6Brush", "brush #404040"},
        {"ThemeGrey7Brush", "brush #212121"},
        {"ThemeGrey8Brush", "brush #141414"},
    };
    QStringList keys;
    for (const auto& [key, hex] : expected) {
        EXPECT_EQ(HexAt(colors, key), hex) << key;
        keys << key;
    }
    // Compares the whole list, so the insertion order of the keys is part of what is checked, not
    // only their values.
    EXPECT_EQ(colors.OwnKeys(), keys);

    const ColorRef highlight = ColorAt(colors, "ThemeHighlight");
    // Exact equality: 0xD6 / 255.0 is 214 / 255 ≈ 0.839, so the dictionary must build its
    // components by the same division for these to match.
    EXPECT_EQ(highlight->Red, 0xD6 / 255.0);
    EXPECT_EQ(highlight->Green, 0.0);
    EXPECT_EQ(highlight->Blue, 0xAA / 255.0);
    EXPECT_EQ(highlight->Alpha, 1.0);
}

TEST(ColorsDictionaryTest, WhiteAndBlackAreTheToolkitsOwnAndBrushesKeepThePaletteColour) {
    ApplicationThemeScope scope;
    const ColorsDictionary colors;
    // Compares the ColorRef itself against the toolkit's own White and Black, not only the hex
    // that HexAt would show.
    EXPECT_EQ(ColorAt(colors, "ThemeWhite"), Colors::White());
    EXPECT_EQ(ColorAt(colors, "ThemeBlack"), Colors::Black());
    const auto brushColor = [&](const char* key) {
        return std::get<BrushRef>(*colors.TryGetValue(key))->Color;
    };
    // Each brush must carry the same ColorRef as its palette entry, so a change to one colour
    // entry is seen through its brush.
    EXPECT_EQ(brushColor("ThemeGrey8Brush"), ColorAt(colors, "ThemeGrey8"));
    EXPECT_EQ(brushColor("ThemeAccentDeepBrush"), ColorAt(colors, "ThemeAccentDeep"));
    EXPECT_EQ(brushColor("ThemeWhiteBrush"), Colors::White());
}

TEST(StylesDictionaryTest, NeedsThePaletteInTheApplicationResources) {
    ApplicationThemeScope scope;
    // Once with no application resources at all and once with an empty dictionary: both lack the
    // palette, and construction throws.
    EXPECT_THROW(StylesDictionary(), ArgumentError);
    ApplicationTheme::SetResources(std::make_shared<ResourceDictionary>());
    EXPECT_THROW(StylesDictionary(), ArgumentError);
}

class StylesDictionaryFixture : public ::testing::Test {
protected:
    // The order matters: the resources with the merged colours must be installed before
    // StylesDictionary is constructed, since its constructor throws without the palette.
    void SetUp() override {
        auto resources = std::make_shared<ResourceDictionary>();
        resources->MergedDictionaries().append(std::make_shared<ColorsDictionary>());
        ApplicationTheme::SetResources(resources);
        _styles = std::make_shared<StylesDictionary>();
    }

    const Style& Implicit(ControlType type) const { return *ImplicitAt(*_styles, type); }

    // Declared before _styles, so members are destroyed in reverse order and _styles goes first,
    // while the scope is still alive.
    ApplicationThemeScope _scope;
    std::shared_ptr<StylesDictionary> _styles;
};

// 28 own entries are 26 implicit styles plus TitleLabel and SubtitleLabel, which sit at positions
// 11 and 12 in the key order.
TEST_F(StylesDictionaryFixture, HoldsTwentySixImplicitAndTwoKeyedStyles) {
    ASSERT_EQ(_styles->OwnCount(), 28);
    const QStringList keys = _styles->OwnKeys();
    EXPECT_EQ(keys.filter("{Implicit}").size(), 26);
    EXPECT_EQ(keys[11], "TitleLabel");
    EXPECT_EQ(keys[12], "SubtitleLabel");
    EXPECT_EQ(keys.first(), ResourceDictionary::ImplicitKey(ControlType::ActivityIndicator));
    EXPECT_EQ(keys.last(), ResourceDictionary::ImplicitKey(ControlType::TabbedPage));
    // Page and Shell styles apply to derived types, so a page type without its own style, such as
    // ContentPage, still gets the page look; Button's style does not spread to derived buttons.
    for (const ControlType type : {ControlType::Page, ControlType::Shell}) {
        EXPECT_TRUE(Implicit(type).ApplyToDerivedTypes());
    }
    // Only the application has a content-page style.
    EXPECT_EQ(_styles->TryGetValue(ResourceDictionary::ImplicitKey(ControlType::ContentPage)),
              nullptr);
    EXPECT_FALSE(Implicit(ControlType::Button).ApplyToDerivedTypes());
}

TEST_F(StylesDictionaryFixture, StatesFollowTheTheme) {
    const AppTheme dark = AppTheme::Dark;
    const AppTheme light = AppTheme::Light;
    struct Case {
        ControlType Type;
        Property What;
        QString State;
        AppTheme Theme;
        const char* Hex;
    };
    // Each row names one setter by control, property, visual state and theme, with the hex it
    // should resolve to; SearchBar rows give the same grey in both themes.
    const Case cases[] = {
        {ControlType::Switch, Property::OnColor, VisualStates::On, dark, "#C8C8C8"},
        {ControlType::Switch, Property::ThumbColor, VisualStates::On, dark, "#FFFFFF"},
        {ControlType::Switch, Property::ThumbColor, VisualStates::Off, dark, "#6E6E6E"},
        {ControlType::Switch, Property::OnColor, VisualStates::Disabled, dark, "#404040"},
        {ControlType::Switch, Property::ThumbColor, VisualStates::Disabled, dark, "#404040"},
        {ControlType::Button, Property::BackgroundColor, VisualStates::Normal, light, "#512BD4"},
        {ControlType::Button, Property::TextColor, VisualStates::Normal, light, "#FFFFFF"},
        {ControlType::Button, Property::BackgroundColor, VisualStates::Normal, dark, "#AC99EA"},
        {ControlType::Button, Property::TextColor, VisualStates::Normal, dark, "#242424"},
        {ControlType::Button, Property::BackgroundColor, VisualStates::Disabled, light, "#C8C8C8"},
        {ControlType::Button, Property::TextColor, VisualStates::Disabled, light, "#141414"},
        {ControlType::Button, Property::BackgroundColor, VisualStates::Disabled, dark, "#404040"},
        {ControlType::Button, Property::TextColor, VisualStates::Disabled, dark, "#C8C8C8"},
        {ControlType::DatePicker, Property::TextColor, VisualStates::Disabled, light, "#C8C8C8"},
        {ControlType::DatePicker, Property::TextColor, VisualStates::Disabled, dark, "#6E6E6E"},
        {ControlType::TimePicker, Property::TextColor, VisualStates::Disabled, light, "#ACACAC"},
        {ControlType::TimePicker, Property::TextColor, VisualStates::Disabled, dark, "#404040"},
        {ControlType::SearchBar, Property::PlaceholderColor, VisualStates::Normal, light,
         "#6E6E6E"},
        {ControlType::SearchBar, Property::PlaceholderColor, VisualStates::Normal, dark, "#6E6E6E"},
        {ControlType::SearchBar, Property::CancelButtonColor, VisualStates::Normal, light,
         "#6E6E6E"},
        {ControlType::SearchBar, Property::CancelButtonColor, VisualStates::Normal, dark,
         "#6E6E6E"},
        {ControlType::Page, Property::BackgroundColor, VisualStates::Normal, dark, "#1F1F1F"},
        {ControlType::Shell, Property::ShellBackgroundColor, VisualStates::Normal, dark, "#1F1F1F"},
        {ControlType::Shell, Property::ShellForegroundColor, VisualStates::Normal, dark, "#9880E5"},
        {ControlType::Shell, Property::ShellTitleColor, VisualStates::Normal, dark, "#9880E5"},
        {ControlType::Shell, Property::ShellTabBarBackgroundColor, VisualStates::Normal, dark,
         "#000000"},
        {ControlType::Shell, Property::ShellTabBarForegroundColor, VisualStates::Normal, dark,
         "#FFFFFF"},
        {ControlType::Shell, Property::ShellTabBarTitleColor, VisualStates::Normal, dark,
         "#FFFFFF"},
        {ControlType::Shell, Property::ShellUnselectedColor, VisualStates::Normal, dark, "#C8C8C8"},
    };
    for (const Case& c : cases) {
        // The streamed type and state name the failing row, since every row goes through the same
        // line.
        EXPECT_EQ(In(Implicit(c.Type), c.What, c.State, c.Theme), c.Hex)
            << ControlTypeName(c.Type).toStdString() << " " << c.State.toStdString();
    }
}

TEST_F(StylesDictionaryFixture, ImageButtonOpacityAndKeyedTitleLabels) {
    const Style& imageButton = Implicit(ControlType::ImageButton);
    // std::get<double> also pins the stored type: a value kept as text or any other alternative
    // would throw instead of comparing.
    EXPECT_EQ(std::get<double>(*imageButton.FindInState(Property::Opacity, VisualStates::Disabled)),
              0.5);
    EXPECT_EQ(std::get<double>(*imageButton.FindInState(Property::Opacity, VisualStates::Normal)),
              1.0);

    // Both keyed labels share colour and centring and differ only in font size: 32 for the title,
    // 24 for the subtitle.
    for (const auto& [key, size] : {std::pair{"TitleLabel", 32.0}, {"SubtitleLabel", 24.0}}) {
        const StyleRef style = StyleAt(*_styles, key);
        EXPECT_EQ(In(*style, Property::TextColor, VisualStates::Normal, AppTheme::Dark), "#FFFFFF");
        EXPECT_EQ(std::get<double>(*style->Find(Property::FontSize)), size);
        EXPECT_EQ(std::get<LayoutOptions>(*style->Find(Property::HorizontalOptions)),
                  LayoutOptions::Center);
        EXPECT_EQ(std::get<TextAlignment>(*style->Find(Property::HorizontalTextAlignment)),
                  TextAlignment::Center);
    }
    // The shape of the default border converts from its text.
    EXPECT_TRUE(std::holds_alternative<StrokeShape>(
        *Implicit(ControlType::Border).Find(Property::StrokeShape)));
}

TEST_F(StylesDictionaryFixture, ThemePairsHoldThePalettesOwnObjects) {
    // The Label's text colour is a light/dark pair whose halves must be the toolkit's own Black
    // and White objects.
    const auto& pair =
        std::get<AppThemeColor>(*Implicit(ControlType::Label).Find(Property::TextColor));
    EXPECT_EQ(pair.Light, Colors::Black());
    EXPECT_EQ(pair.Dark, Colors::White());
    EXPECT_EQ(std::get<QString>(*Implicit(ControlType::Label).Find(Property::FontFamily)),
              "BodyFont");
}
