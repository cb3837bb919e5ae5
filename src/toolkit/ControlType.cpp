/*
 * Names each control type by its enumerator's spelling and tells which types styles treat as
 * derived from the page type.
 */
#include "toolkit/ControlType.h"

QString ControlTypeName(ControlType type) {
    // Every enumerator has a case and there is no default, so a compiler can warn when a new
    // enumerator is left unnamed here.
    switch (type) {
    case ControlType::ActivityIndicator:
        return QStringLiteral("ActivityIndicator");
    case ControlType::IndicatorView:
        return QStringLiteral("IndicatorView");
    case ControlType::Border:
        return QStringLiteral("Border");
    case ControlType::BoxView:
        return QStringLiteral("BoxView");
    case ControlType::Button:
        return QStringLiteral("Button");
    case ControlType::CheckBox:
        return QStringLiteral("CheckBox");
    case ControlType::DatePicker:
        return QStringLiteral("DatePicker");
    case ControlType::Editor:
        return QStringLiteral("Editor");
    case ControlType::Entry:
        return QStringLiteral("Entry");
    case ControlType::ImageButton:
        return QStringLiteral("ImageButton");
    case ControlType::Label:
        return QStringLiteral("Label");
    case ControlType::Picker:
        return QStringLiteral("Picker");
    case ControlType::ProgressBar:
        return QStringLiteral("ProgressBar");
    case ControlType::RadioButton:
        return QStringLiteral("RadioButton");
    case ControlType::RefreshView:
        return QStringLiteral("RefreshView");
    case ControlType::SearchBar:
        return QStringLiteral("SearchBar");
    case ControlType::SearchHandler:
        return QStringLiteral("SearchHandler");
    case ControlType::Shadow:
        return QStringLiteral("Shadow");
    case ControlType::Slider:
        return QStringLiteral("Slider");
    case ControlType::SwipeItem:
        return QStringLiteral("SwipeItem");
    case ControlType::Switch:
        return QStringLiteral("Switch");
    case ControlType::TimePicker:
        return QStringLiteral("TimePicker");
    case ControlType::Page:
        return QStringLiteral("Page");
    case ControlType::ContentPage:
        return QStringLiteral("ContentPage");
    case ControlType::Shell:
        return QStringLiteral("Shell");
    case ControlType::NavigationPage:
        return QStringLiteral("NavigationPage");
    case ControlType::TabbedPage:
        return QStringLiteral("TabbedPage");
    // Though they are listed after the pages, these two are not pages and have no base.
    case ControlType::ScrollView:
        return QStringLiteral("ScrollView");
    case ControlType::CollectionView:
        return QStringLiteral("CollectionView");
    }
    // Reached only for a value outside the enumeration, such as one cast from an integer; the name
    // is then empty.
    return {};
}

// Four page kinds (ContentPage, Shell, NavigationPage and TabbedPage) map to Page. Page itself and
// every control map to nullopt, so a chain of bases is at most one step long.
std::optional<ControlType> BaseControlType(ControlType type) {
    switch (type) {
    case ControlType::ContentPage:
    case ControlType::Shell:
    case ControlType::NavigationPage:
    case ControlType::TabbedPage:
        return ControlType::Page;
    default:
        return std::nullopt;
    }
}
