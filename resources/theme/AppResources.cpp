/*
 * Builds the application's resource dictionary and hands it to ApplicationTheme. Build registers
 * factories for the colour and style source addresses and merges both sources. It then adds the
 * palette and the styles directly. AddStyles and Chrome look colours up by key with
 * StaticResource::FindColor at call time, so AddColors runs first to put the palette keys in
 * place. The desktop chrome is derived from the finished dictionary, and the theme is set to dark
 * before the dictionary is handed over again.
 */
#include "resources/theme/AppResources.h"

#include "resources/theme/ColorsDictionary.h"
#include "resources/theme/StylesDictionary.h"

namespace {
std::shared_ptr<ResourceDictionary> MergeSource(ResourceDictionary& resources,
                                                const QString& address) {
    // Each merged source is its own dictionary, appended after any already merged, so ColorsSource
    // sits before StylesSource.
    auto merged = std::make_shared<ResourceDictionary>();
    // QUrl::StrictMode parses the address without tolerating malformed input.
    merged->SetSource(QUrl(address, QUrl::StrictMode));
    resources.MergedDictionaries().append(merged);
    return merged;
}

void AddColors(ResourceDictionary& resources) {
    // Each entry is a key and a packed 24-bit RGB value.
    const std::pair<const char*, int> colors[] = {
        {"AppBackground", 0x0A1A0A},
        {"AppCard", 0x0D1F0D},
        {"AppInput", 0x0A180A},
        {"AppButton", 0x1A4A1A},
        {"AppButtonSecondary", 0x2A6B2A},
        {"AppAccent", 0x00DD77},
        {"AppText", 0xD0F0D0},
        {"AppTextMuted", 0x7A9A7A},
        {"AppDanger", 0xCC3333},
        {"AppLightRed", 0xFFB0B0},
        {"AppGold", 0xFFD700},
        // The status tones, each readable on the page and on a card.
        {"AppSuccess", 0x00C853},
        {"AppNotice", 0xFFC857},
        {"AppError", 0xFF6B6B},
    };
    for (const auto& [key, rgb] : colors) {
        // The value is split into its three bytes: 0x00DD77 gives red 0x00, green 0xDD and blue
        // 0x77.
        resources.Add(QString::fromLatin1(key),
                      MakeColor(Color::FromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF)));
    }
}

void AddStyles(ResourceDictionary& resources) {
    // A setter names the colour object stored under the key, resolved now.
    const auto color = [&resources](const char* key) -> SetterValue {
        return StaticResource::FindColor(QString::fromLatin1(key), {&resources});
    };
    // Every call makes a new Style, so reassigning style below leaves the styles already added
    // untouched.
    const auto make = [](ControlType type) { return std::make_shared<Style>(type); };
    const auto add = [&resources](std::shared_ptr<Style> style, const char* key = nullptr) {
        // Without a key, the style is added under an empty QString.
        resources.AddStyle(std::move(style), key ? QString::fromLatin1(key) : QString());
    };

    // 1 content page
    auto style = make(ControlType::ContentPage);
    style->AddSetter(Property::BackgroundColor, color("AppBackground"));
    add(style);

    // 2 button
    style = make(ControlType::Button);
    style->AddSetter(Property::BackgroundColor, color("AppButton"));
    style->AddSetter(Property::TextColor, color("AppText"));
    style->AddSetter(Property::CornerRadius, 8);
    style->AddSetter(Property::FontSize, 14.0);
    add(style);

    // 3 AccentButton
    style = make(ControlType::Button);
    style->AddSetter(Property::BackgroundColor, color("AppAccent"));
    // A fixed colour built in place rather than looked up from the palette.
    style->AddSetter(Property::TextColor, MakeColor(Color::FromRgb(0x06, 0x2C, 0x12)));
    style->AddSetter(Property::FontAttributes, FontAttributes::Bold);
    style->AddSetter(Property::CornerRadius, 8);
    add(style, "AccentButton");

    // 4 SecondaryButton
    style = make(ControlType::Button);
    style->AddSetter(Property::BackgroundColor, color("AppButtonSecondary"));
    style->AddSetter(Property::TextColor, color("AppText"));
    style->AddSetter(Property::CornerRadius, 8);
    add(style, "SecondaryButton");

    // 5 LinkButton
    style = make(ControlType::Button);
    // Transparent comes from Colors, not from the palette keys.
    style->AddSetter(Property::BackgroundColor, Colors::Transparent());
    style->AddSetter(Property::TextColor, color("AppTextMuted"));
    style->AddSetter(Property::FontSize, 13.0);
    add(style, "LinkButton");

    // 6 DangerButton
    style = make(ControlType::Button);
    style->AddSetter(Property::BackgroundColor, color("AppDanger"));
    style->AddSetter(Property::TextColor, color("AppText"));
    style->AddSetter(Property::CornerRadius, 8);
    add(style, "DangerButton");

    // 7 label
    style = make(ControlType::Label);
    style->AddSetter(Property::TextColor, color("AppText"));
    add(style);

    // 8 CaptionLabel
    style = make(ControlType::Label);
    style->AddSetter(Property::TextColor, color("AppTextMuted"));
    style->AddSetter(Property::FontSize, 12.0);
    add(style, "CaptionLabel");

    // 9 AccentLabel
    style = make(ControlType::Label);
    style->AddSetter(Property::TextColor, color("AppAccent"));
    style->AddSetter(Property::FontAttributes, FontAttributes::Bold);
    add(style, "AccentLabel");

    // 10 entry, 11 editor
    for (const ControlType type : {ControlType::Entry, ControlType::Editor}) {
        style = make(type);
        style->AddSetter(Property::TextColor, color("AppText"));
        style->AddSetter(Property::PlaceholderColor, color("AppTextMuted"));
        style->AddSetter(Property::BackgroundColor, Colors::Transparent());
        add(style);
    }

    // 12 CardBorder, 13 InputBorder
    for (const auto& [key, background, padding, radius] :
         {std::tuple{"CardBorder", "AppCard", 15.0, 10.0},
          std::tuple{"InputBorder", "AppInput", 12.0, 8.0}}) {
        style = make(ControlType::Border);
        style->AddSetter(Property::BackgroundColor, color(background));
        // Both borders share the AppButton stroke at thickness 1.
        style->AddSetter(Property::Stroke, color("AppButton"));
        style->AddSetter(Property::StrokeThickness, 1.0);
        style->AddSetter(Property::Padding, Thickness::Uniform(padding));
        style->AddSetter(Property::StrokeShape,
                         StrokeShape{StrokeShape::Kind::RoundRectangle, radius});
        add(style, key);
    }

    // 14 picker
    style = make(ControlType::Picker);
    style->AddSetter(Property::TextColor, color("AppText"));
    style->AddSetter(Property::TitleColor, color("AppTextMuted"));
    // The picker takes the same background key as InputBorder.
    style->AddSetter(Property::BackgroundColor, color("AppInput"));
    add(style);
}
// The desktop's chrome in the application's colours. Text on every ground reads at 4.5:1 or
// better: the danger button carries the palette's white, as the page text colour on the
// danger red does not reach it.
DesktopChrome Chrome(const ResourceDictionary& resources) {
    const auto color = [&resources](const char* key) {
        return StaticResource::FindColor(QString::fromLatin1(key), {&resources});
    };
    DesktopChrome chrome;
    // Alerts and menus share the card background and text colours.
    chrome.AlertBackground = color("AppCard");
    chrome.AlertText = color("AppText");
    chrome.Edge = color("AppButtonSecondary");
    chrome.DangerBackground = color("AppDanger");
    // ThemeWhite is not among the keys AddColors adds.
    chrome.DangerText = color("ThemeWhite");
    chrome.ScrollTrack = color("AppBackground");
    chrome.ScrollHandle = color("AppTextMuted");
    chrome.ScrollHandleHover = color("AppText");
    chrome.ListBackground = color("AppInput");
    chrome.ListText = color("AppText");
    // List, menu and text selections all use AppButtonSecondary under AppText.
    chrome.ListSelection = color("AppButtonSecondary");
    chrome.ListSelectionText = color("AppText");
    chrome.Focus = color("AppText");
    chrome.MenuBackground = color("AppCard");
    chrome.MenuText = color("AppText");
    chrome.MenuSelection = color("AppButtonSecondary");
    chrome.MenuSelectionText = color("AppText");
    chrome.MenuDisabledText = color("AppTextMuted");
    chrome.TextSelection = color("AppButtonSecondary");
    chrome.TextSelectionText = color("AppText");
    // The four status colours map to the muted text colour and the three status tones from the
    // palette.
    chrome.StatusNormal = color("AppTextMuted");
    chrome.StatusSuccess = color("AppSuccess");
    chrome.StatusNotice = color("AppNotice");
    chrome.StatusError = color("AppError");
    return chrome;
}
} // namespace

namespace AppResources {
std::shared_ptr<ResourceDictionary> Build() {
    // Factories are registered under both addresses before either is merged by address.
    ResourceDictionary::RegisterSource(ColorsSource,
                                       [] { return std::make_shared<ColorsDictionary>(); });
    ResourceDictionary::RegisterSource(StylesSource,
                                       [] { return std::make_shared<StylesDictionary>(); });

    auto resources = std::make_shared<ResourceDictionary>();
    // The dictionary is installed while still empty; the merges and additions below fill it in
    // place.
    ApplicationTheme::SetResources(resources);
    // The styles resolve their colours through the application resources while they load,
    // so the palette is merged first.
    MergeSource(*resources, ColorsSource);
    MergeSource(*resources, StylesSource);
    // The palette keys go in before AddStyles looks them up.
    AddColors(*resources);
    AddStyles(*resources);
    // Computed last, once every colour key it reads from AddColors is present.
    resources->SetChrome(Chrome(*resources));
    // The theme is fixed to dark before the finished dictionary is installed again.
    ApplicationTheme::SetUserAppTheme(AppTheme::Dark);
    ApplicationTheme::SetResources(resources);
    return resources;
}
} // namespace AppResources
