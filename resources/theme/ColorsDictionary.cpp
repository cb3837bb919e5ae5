/*
 * Fills a resource dictionary with named colours, then with solid brushes that each take one of
 * those colours, looked up by key in this same dictionary. The colour table must be added first:
 * the brush loop resolves every colour key while the constructor runs, so swapping the two loops
 * would leave those lookups without their colours.
 */
#include "resources/theme/ColorsDictionary.h"

ColorsDictionary::ColorsDictionary() {
    InitializeComponent();
}

void ColorsDictionary::InitializeComponent() {
    // Key and colour per entry; these keys are the ones that the styles' light and dark lookups
    // name.
    const std::pair<const char*, ColorRef> colors[] = {
        {"ThemeAccent", MakeColor(Color::FromRgb(0x51, 0x2B, 0xD4))},
        {"ThemeAccentDark", MakeColor(Color::FromRgb(0xAC, 0x99, 0xEA))},
        {"ThemeAccentDarkText", MakeColor(Color::FromRgb(0x24, 0x24, 0x24))},
        {"ThemeAccentSoft", MakeColor(Color::FromRgb(0xDF, 0xD8, 0xF7))},
        {"ThemeAccentSoftText", MakeColor(Color::FromRgb(0x98, 0x80, 0xE5))},
        {"ThemeAccentDeep", MakeColor(Color::FromRgb(0x2B, 0x0B, 0x98))},
        {"ThemeWhite", Colors::White()},
        {"ThemeBlack", Colors::Black()},
        {"ThemeHighlight", MakeColor(Color::FromRgb(0xD6, 0x00, 0xAA))},
        {"ThemeHeadline", MakeColor(Color::FromRgb(0x19, 0x06, 0x49))},
        {"ThemeDarkSurface", MakeColor(Color::FromRgb(0x1F, 0x1F, 0x1F))},
        {"ThemeGrey1", MakeColor(Color::FromRgb(0xE1, 0xE1, 0xE1))},
        {"ThemeGrey2", MakeColor(Color::FromRgb(0xC8, 0xC8, 0xC8))},
        {"ThemeGrey3", MakeColor(Color::FromRgb(0xAC, 0xAC, 0xAC))},
        {"ThemeGrey4", MakeColor(Color::FromRgb(0x91, 0x91, 0x91))},
        {"ThemeGrey5", MakeColor(Color::FromRgb(0x6E, 0x6E, 0x6E))},
        {"ThemeGrey6", MakeColor(Color::FromRgb(0x40, 0x40, 0x40))},
        {"ThemeGrey7", MakeColor(Color::FromRgb(0x21, 0x21, 0x21))},
        {"ThemeGrey8", MakeColor(Color::FromRgb(0x14, 0x14, 0x14))},
    };
    for (const auto& [key, color] : colors) {
        // The keys are plain ASCII literals, so the Latin-1 conversion leaves them unchanged.
        Add(QString::fromLatin1(key), color);
    }

    // Brush key, then the key of the colour it paints with; not every colour gets a brush, for
    // example ThemeHighlight and ThemeHeadline have none.
    const std::pair<const char*, const char*> brushes[] = {
        {"ThemeAccentBrush", "ThemeAccent"},         {"ThemeAccentSoftBrush", "ThemeAccentSoft"},
        {"ThemeAccentDeepBrush", "ThemeAccentDeep"}, {"ThemeWhiteBrush", "ThemeWhite"},
        {"ThemeBlackBrush", "ThemeBlack"},           {"ThemeGrey1Brush", "ThemeGrey1"},
        {"ThemeGrey2Brush", "ThemeGrey2"},           {"ThemeGrey3Brush", "ThemeGrey3"},
        {"ThemeGrey4Brush", "ThemeGrey4"},           {"ThemeGrey5Brush", "ThemeGrey5"},
        {"ThemeGrey6Brush", "ThemeGrey6"},           {"ThemeGrey7Brush", "ThemeGrey7"},
        {"ThemeGrey8Brush", "ThemeGrey8"},
    };
    for (const auto& [key, colorKey] : brushes) {
        // Each brush is a shared, immutable object whose colour is looked up with this dictionary
        // as the search scope.
        auto brush = std::make_shared<const SolidColorBrush>(
            SolidColorBrush{StaticResource::FindColor(QString::fromLatin1(colorKey), {this})});
        Add(QString::fromLatin1(key), std::move(brush));
    }
}
