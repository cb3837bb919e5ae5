/*
 * Builds one style per control type as a list of property setters, and for most controls adds a
 * common visual-state group whose Disabled state overrides some of those setters. Colours are
 * mostly light and dark key pairs resolved through StaticResource, starting from this dictionary,
 * so the palette keys must be reachable from it when the constructor runs. Small lambdas at the
 * top keep the recurring pieces uniform: the grey pair for disabled colours, the minimum size of
 * forty-four units and the Normal/Disabled group.
 */
#include "resources/theme/StylesDictionary.h"

namespace {
// Font family key shared by the text-bearing styles; the keyed title and subtitle labels do not
// set it.
const QString BodyFont = QStringLiteral("BodyFont");
} // namespace

StylesDictionary::StylesDictionary() {
    InitializeComponent();
}

void StylesDictionary::InitializeComponent() {
    // The light-theme key comes first and the dark-theme key second: pair("ThemeAccent",
    // "ThemeWhite") gives the accent in the light theme and white in the dark one.
    const auto pair = [this](const char* light, const char* dark) -> SetterValue {
        return StaticResource::FindThemeColor(QString::fromLatin1(light), QString::fromLatin1(dark),
                                              {this});
    };
    // One key for both themes, used where a colour does not change with the theme.
    const auto single = [this](const char* key) -> SetterValue {
        return StaticResource::FindColor(QString::fromLatin1(key), {this});
    };
    // Built once and copied into every setter that clears a background or a border colour.
    const SetterValue transparent = Colors::Transparent();
    // Every group starts with Normal, which sets nothing, and Disabled, which holds the given
    // setters; extra states are appended after them, so the button's group reads Normal, Disabled,
    // PointerOver and the switch's reads Normal, Disabled, On, Off.
    const auto common = [](QList<Setter> disabled, QList<VisualState> extra = {}) {
        VisualStateGroup group{VisualStates::CommonStates,
                               {VisualState{VisualStates::Normal, {}},
                                VisualState{VisualStates::Disabled, std::move(disabled)}}};
        group.States.append(extra);
        return group;
    };
    // A pointer-over state with no setters, shared by the button and the image button.
    const VisualState pointerOver{VisualStates::PointerOver, {}};
    // The disabled look for one colour property: ThemeGrey3 in the light theme and ThemeGrey6 in
    // the dark one.
    const auto greyed = [&](Property property) {
        return Setter{property, pair("ThemeGrey3", "ThemeGrey6")};
    };
    // Without a key the style is one of the implicit ones; only the title and subtitle labels pass
    // a key.
    const auto add = [this](std::shared_ptr<Style> style, const QString& key = {}) {
        AddStyle(std::move(style), key);
    };
    // Each call makes a new Style object, so reassigning `style` below never changes a style that
    // has already been added.
    const auto make = [](ControlType type) { return std::make_shared<Style>(type); };
    // Forty-four units in each direction, given to the input controls but not to labels, progress
    // bars, sliders, switches or the search handler.
    const auto minimumSize = [](Style& style) {
        style.AddSetter(Property::MinimumHeight, 44.0);
        style.AddSetter(Property::MinimumWidth, 44.0);
    };

    // 1 activity indicator
    auto style = make(ControlType::ActivityIndicator);
    style->AddSetter(Property::Color, pair("ThemeAccent", "ThemeWhite"));
    add(style);

    // 2 indicator view
    style = make(ControlType::IndicatorView);
    style->AddSetter(Property::IndicatorColor, pair("ThemeGrey2", "ThemeGrey5"));
    style->AddSetter(Property::SelectedIndicatorColor, pair("ThemeGrey8", "ThemeGrey1"));
    add(style);

    // 3 border
    style = make(ControlType::Border);
    style->AddSetter(Property::Stroke, pair("ThemeGrey2", "ThemeGrey5"));
    // The shape is converted from text at construction; if the conversion gives nothing, the
    // setter still gets added, with an empty value.
    if (const auto shape = StrokeShape::FromText(BorderShapeText)) {
        style->AddSetter(Property::StrokeShape, *shape);
    } else {
        style->AddSetter(Property::StrokeShape, std::monostate{});
    }
    style->AddSetter(Property::StrokeThickness, 1.0);
    add(style);

    // 4 box view
    style = make(ControlType::BoxView);
    style->AddSetter(Property::BackgroundColor, pair("ThemeGrey8", "ThemeGrey2"));
    add(style);

    // 5 button
    style = make(ControlType::Button);
    style->AddSetter(Property::TextColor, pair("ThemeWhite", "ThemeAccentDarkText"));
    style->AddSetter(Property::BackgroundColor, pair("ThemeAccent", "ThemeAccentDark"));
    style->AddSetter(Property::FontFamily, BodyFont);
    style->AddSetter(Property::FontSize, 14.0);
    style->AddSetter(Property::BorderWidth, 0.0);
    style->AddSetter(Property::CornerRadius, 8);
    style->AddSetter(Property::Padding, Thickness::Symmetric(14, 10));
    minimumSize(*style);
    // When disabled, both the text and the background switch to greys, using pairs that differ
    // from greyed, which most other controls use.
    style->AddVisualStateGroup(
        common({Setter{Property::TextColor, pair("ThemeGrey8", "ThemeGrey2")},
                Setter{Property::BackgroundColor, pair("ThemeGrey2", "ThemeGrey6")}},
               {pointerOver}));
    add(style);

    // 6 check box
    style = make(ControlType::CheckBox);
    style->AddSetter(Property::Color, pair("ThemeAccent", "ThemeWhite"));
    minimumSize(*style);
    // Disabled greys only the Color property.
    style->AddVisualStateGroup(common({greyed(Property::Color)}));
    add(style);

    // 7 date picker
    style = make(ControlType::DatePicker);
    style->AddSetter(Property::TextColor, pair("ThemeGrey7", "ThemeWhite"));
    style->AddSetter(Property::BackgroundColor, transparent);
    style->AddSetter(Property::FontFamily, BodyFont);
    style->AddSetter(Property::FontSize, 14.0);
    minimumSize(*style);
    style->AddVisualStateGroup(
        common({Setter{Property::TextColor, pair("ThemeGrey2", "ThemeGrey5")}}));
    add(style);

    // 8 editor, 9 entry
    for (const ControlType type : {ControlType::Editor, ControlType::Entry}) {
        // Editor and entry get identical but separate styles, one per pass.
        style = make(type);
        style->AddSetter(Property::TextColor, pair("ThemeBlack", "ThemeWhite"));
        style->AddSetter(Property::BackgroundColor, transparent);
        style->AddSetter(Property::FontFamily, BodyFont);
        style->AddSetter(Property::FontSize, 14.0);
        style->AddSetter(Property::PlaceholderColor, pair("ThemeGrey2", "ThemeGrey5"));
        minimumSize(*style);
        // Disabled greys the text only; the placeholder keeps its colour.
        style->AddVisualStateGroup(common({greyed(Property::TextColor)}));
        add(style);
    }

    // 10 image button
    style = make(ControlType::ImageButton);
    style->AddSetter(Property::Opacity, 1.0);
    style->AddSetter(Property::BorderColor, transparent);
    style->AddSetter(Property::BorderWidth, 0.0);
    style->AddSetter(Property::CornerRadius, 0);
    minimumSize(*style);
    // When disabled, the whole control dims to half opacity; no colour changes.
    style->AddVisualStateGroup(common({Setter{Property::Opacity, 0.5}}, {pointerOver}));
    add(style);

    // 11 label
    style = make(ControlType::Label);
    style->AddSetter(Property::TextColor, pair("ThemeBlack", "ThemeWhite"));
    style->AddSetter(Property::BackgroundColor, transparent);
    style->AddSetter(Property::FontFamily, BodyFont);
    style->AddSetter(Property::FontSize, 14.0);
    style->AddVisualStateGroup(common({greyed(Property::TextColor)}));
    add(style);

    // 12, 13 keyed labels
    for (const auto& [key, size] : {std::pair{"TitleLabel", 32.0}, {"SubtitleLabel", 24.0}}) {
        // Built on the Label type but keyed, with headline colours and centring, and with no
        // disabled state and no font family.
        style = make(ControlType::Label);
        style->AddSetter(Property::TextColor, pair("ThemeHeadline", "ThemeWhite"));
        style->AddSetter(Property::FontSize, size);
        style->AddSetter(Property::HorizontalOptions, LayoutOptions::Center);
        style->AddSetter(Property::HorizontalTextAlignment, TextAlignment::Center);
        add(style, QString::fromLatin1(key));
    }

    // 14 picker
    style = make(ControlType::Picker);
    style->AddSetter(Property::TextColor, pair("ThemeGrey7", "ThemeWhite"));
    style->AddSetter(Property::TitleColor, pair("ThemeGrey7", "ThemeGrey2"));
    style->AddSetter(Property::BackgroundColor, transparent);
    style->AddSetter(Property::FontFamily, BodyFont);
    style->AddSetter(Property::FontSize, 14.0);
    minimumSize(*style);
    // Disabled greys both the text and the title.
    style->AddVisualStateGroup(common({greyed(Property::TextColor), greyed(Property::TitleColor)}));
    add(style);

    // 15 progress bar
    style = make(ControlType::ProgressBar);
    style->AddSetter(Property::ProgressColor, pair("ThemeAccent", "ThemeWhite"));
    style->AddVisualStateGroup(common({greyed(Property::ProgressColor)}));
    add(style);

    // 16 radio button
    style = make(ControlType::RadioButton);
    style->AddSetter(Property::BackgroundColor, transparent);
    style->AddSetter(Property::TextColor, pair("ThemeBlack", "ThemeWhite"));
    style->AddSetter(Property::FontFamily, BodyFont);
    style->AddSetter(Property::FontSize, 14.0);
    minimumSize(*style);
    style->AddVisualStateGroup(common({greyed(Property::TextColor)}));
    add(style);

    // 17 refresh view
    style = make(ControlType::RefreshView);
    style->AddSetter(Property::RefreshColor, pair("ThemeGrey7", "ThemeGrey2"));
    add(style);

    // 18 search bar
    style = make(ControlType::SearchBar);
    style->AddSetter(Property::TextColor, pair("ThemeGrey7", "ThemeWhite"));
    // The placeholder and cancel-button colours are the same grey in both themes.
    style->AddSetter(Property::PlaceholderColor, single("ThemeGrey5"));
    style->AddSetter(Property::CancelButtonColor, single("ThemeGrey5"));
    style->AddSetter(Property::BackgroundColor, transparent);
    style->AddSetter(Property::FontFamily, BodyFont);
    style->AddSetter(Property::FontSize, 14.0);
    minimumSize(*style);
    // Disabled greys the text and the placeholder but leaves the cancel button's colour.
    style->AddVisualStateGroup(
        common({greyed(Property::TextColor), greyed(Property::PlaceholderColor)}));
    add(style);

    // 19 search handler
    style = make(ControlType::SearchHandler);
    // The same colours as the search bar, but with no cancel-button colour and no minimum size.
    style->AddSetter(Property::TextColor, pair("ThemeGrey7", "ThemeWhite"));
    style->AddSetter(Property::PlaceholderColor, single("ThemeGrey5"));
    style->AddSetter(Property::BackgroundColor, transparent);
    style->AddSetter(Property::FontFamily, BodyFont);
    style->AddSetter(Property::FontSize, 14.0);
    style->AddVisualStateGroup(
        common({greyed(Property::TextColor), greyed(Property::PlaceholderColor)}));
    add(style);

    // 20 shadow
    style = make(ControlType::Shadow);
    // The float literals widen to doubles unchanged, since 15 and 0.5 are exact in both types.
    style->AddSetter(Property::Radius, static_cast<double>(15.0F));
    style->AddSetter(Property::Opacity, static_cast<double>(0.5F));
    // The same key twice, so the shadow brush does not change with the theme.
    style->AddSetter(Property::Brush, pair("ThemeWhite", "ThemeWhite"));
    style->AddSetter(Property::Offset, QPointF(10, 10));
    add(style);

    // 21 slider
    style = make(ControlType::Slider);
    style->AddSetter(Property::MinimumTrackColor, pair("ThemeAccent", "ThemeWhite"));
    style->AddSetter(Property::MaximumTrackColor, pair("ThemeGrey2", "ThemeGrey6"));
    style->AddSetter(Property::ThumbColor, pair("ThemeAccent", "ThemeWhite"));
    style->AddVisualStateGroup(
        common({greyed(Property::MinimumTrackColor), greyed(Property::MaximumTrackColor),
                greyed(Property::ThumbColor)}));
    add(style);

    // 22 swipe item
    style = make(ControlType::SwipeItem);
    style->AddSetter(Property::BackgroundColor, pair("ThemeWhite", "ThemeBlack"));
    add(style);

    // 23 switch
    style = make(ControlType::Switch);
    style->AddSetter(Property::OnColor, pair("ThemeAccent", "ThemeWhite"));
    style->AddSetter(Property::ThumbColor, single("ThemeWhite"));
    // Disabled greys both colours; On replaces the on colour with a soft pair and the thumb with
    // the accent pair, while Off changes only the thumb colour.
    style->AddVisualStateGroup(
        common({greyed(Property::OnColor), greyed(Property::ThumbColor)},
               {VisualState{VisualStates::On,
                            {Setter{Property::OnColor, pair("ThemeAccentSoft", "ThemeGrey2")},
                             Setter{Property::ThumbColor, pair("ThemeAccent", "ThemeWhite")}}},
                VisualState{VisualStates::Off,
                            {Setter{Property::ThumbColor, pair("ThemeGrey4", "ThemeGrey5")}}}}));
    add(style);

    // 24 time picker
    style = make(ControlType::TimePicker);
    style->AddSetter(Property::TextColor, pair("ThemeGrey7", "ThemeWhite"));
    style->AddSetter(Property::BackgroundColor, transparent);
    style->AddSetter(Property::FontFamily, BodyFont);
    style->AddSetter(Property::FontSize, 14.0);
    minimumSize(*style);
    style->AddVisualStateGroup(common({greyed(Property::TextColor)}));
    add(style);

    // 25 page, also for derived types
    style = make(ControlType::Page);
    style->SetApplyToDerivedTypes(true);
    style->AddSetter(Property::Padding, Thickness::Uniform(0));
    style->AddSetter(Property::BackgroundColor, pair("ThemeWhite", "ThemeDarkSurface"));
    add(style);

    // 26 shell, also for derived types
    style = make(ControlType::Shell);
    style->SetApplyToDerivedTypes(true);
    style->AddSetter(Property::ShellBackgroundColor, pair("ThemeWhite", "ThemeDarkSurface"));
    style->AddSetter(Property::ShellForegroundColor, pair("ThemeBlack", "ThemeAccentSoftText"));
    style->AddSetter(Property::ShellTitleColor, pair("ThemeBlack", "ThemeAccentSoftText"));
    style->AddSetter(Property::ShellDisabledColor, pair("ThemeGrey2", "ThemeGrey8"));
    // The same grey in both themes.
    style->AddSetter(Property::ShellUnselectedColor, pair("ThemeGrey2", "ThemeGrey2"));
    style->AddSetter(Property::ShellNavBarHasShadow, false);
    style->AddSetter(Property::ShellTabBarBackgroundColor, pair("ThemeWhite", "ThemeBlack"));
    // The tab-bar foreground and title both use ThemeHighlight in the light theme.
    style->AddSetter(Property::ShellTabBarForegroundColor, pair("ThemeHighlight", "ThemeWhite"));
    style->AddSetter(Property::ShellTabBarTitleColor, pair("ThemeHighlight", "ThemeWhite"));
    style->AddSetter(Property::ShellTabBarUnselectedColor, pair("ThemeGrey7", "ThemeGrey2"));
    add(style);

    // 27 navigation page
    style = make(ControlType::NavigationPage);
    // Bar text and icon use the same pair, so they always match.
    style->AddSetter(Property::BarBackgroundColor, pair("ThemeWhite", "ThemeDarkSurface"));
    style->AddSetter(Property::BarTextColor, pair("ThemeGrey2", "ThemeWhite"));
    style->AddSetter(Property::IconColor, pair("ThemeGrey2", "ThemeWhite"));
    add(style);

    // 28 tabbed page
    style = make(ControlType::TabbedPage);
    // The unselected and selected tab colours use the same two greys in opposite orders, so they
    // swap between the themes.
    style->AddSetter(Property::BarBackgroundColor, pair("ThemeWhite", "ThemeGrey8"));
    style->AddSetter(Property::BarTextColor, pair("ThemeHighlight", "ThemeWhite"));
    style->AddSetter(Property::UnselectedTabColor, pair("ThemeGrey2", "ThemeGrey8"));
    style->AddSetter(Property::SelectedTabColor, pair("ThemeGrey8", "ThemeGrey2"));
    add(style);
}
