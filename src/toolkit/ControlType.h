#pragma once

#include <QString>
#include <optional>

// The control kinds that styles target. The order has no meaning.
enum class ControlType {
    ActivityIndicator,
    IndicatorView,
    Border,
    BoxView,
    Button,
    CheckBox,
    DatePicker,
    Editor,
    Entry,
    ImageButton,
    Label,
    Picker,
    ProgressBar,
    RadioButton,
    RefreshView,
    SearchBar,
    SearchHandler,
    Shadow,
    Slider,
    SwipeItem,
    Switch,
    TimePicker,
    Page,
    ContentPage,
    Shell,
    NavigationPage,
    TabbedPage,
    ScrollView,
    CollectionView,
};

inline constexpr ControlType AllControlTypes[] = {
    ControlType::ActivityIndicator,
    ControlType::IndicatorView,
    ControlType::Border,
    ControlType::BoxView,
    ControlType::Button,
    ControlType::CheckBox,
    ControlType::DatePicker,
    ControlType::Editor,
    ControlType::Entry,
    ControlType::ImageButton,
    ControlType::Label,
    ControlType::Picker,
    ControlType::ProgressBar,
    ControlType::RadioButton,
    ControlType::RefreshView,
    ControlType::SearchBar,
    ControlType::SearchHandler,
    ControlType::Shadow,
    ControlType::Slider,
    ControlType::SwipeItem,
    ControlType::Switch,
    ControlType::TimePicker,
    ControlType::Page,
    ControlType::ContentPage,
    ControlType::Shell,
    ControlType::NavigationPage,
    ControlType::TabbedPage,
    ControlType::ScrollView,
    ControlType::CollectionView,
};

QString ControlTypeName(ControlType type);

// The type a control type derives from, as far as styles care: pages of every kind derive
// from the page type.
std::optional<ControlType> BaseControlType(ControlType type);
