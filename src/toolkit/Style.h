#pragma once

#include "toolkit/Color.h"
#include "toolkit/ControlType.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

// Control properties that styles set, named by their role. A property's meaning depends on
// the style's target type (the search handler's and the swipe item's own background are
// BackgroundColor on those targets).
enum class Property {
    TextColor,
    BackgroundColor,
    FontFamily,
    FontSize,
    FontAttributes,
    BorderWidth,
    BorderColor,
    CornerRadius,
    Padding,
    MinimumHeight,
    MinimumWidth,
    PlaceholderColor,
    TitleColor,
    Color,
    IndicatorColor,
    SelectedIndicatorColor,
    Stroke,
    StrokeShape,
    StrokeThickness,
    Opacity,
    ProgressColor,
    RefreshColor,
    CancelButtonColor,
    Radius,
    Brush,
    Offset,
    MinimumTrackColor,
    MaximumTrackColor,
    ThumbColor,
    OnColor,
    HorizontalOptions,
    HorizontalTextAlignment,
    ShellBackgroundColor,
    ShellForegroundColor,
    ShellTitleColor,
    ShellDisabledColor,
    ShellUnselectedColor,
    ShellNavBarHasShadow,
    ShellTabBarBackgroundColor,
    ShellTabBarForegroundColor,
    ShellTabBarTitleColor,
    ShellTabBarUnselectedColor,
    BarBackgroundColor,
    BarTextColor,
    IconColor,
    UnselectedTabColor,
    SelectedTabColor,
};

enum class AppTheme { Unspecified, Light, Dark };

// A value that follows the theme: the light colour in the light theme, the dark one in the
// dark theme.
struct AppThemeColor {
    ColorRef Light;
    ColorRef Dark;
    ColorRef For(AppTheme theme) const { return theme == AppTheme::Dark ? Dark : Light; }
};

struct Thickness {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    static Thickness Uniform(double size) { return {size, size, size, size}; }
    static Thickness Symmetric(double horizontal, double vertical) {
        return {horizontal, vertical, horizontal, vertical};
    }
    bool operator==(const Thickness&) const = default;
};

// The outline of a border: a plain rectangle or one with rounded corners.
struct StrokeShape {
    enum class Kind { Rectangle, RoundRectangle };
    Kind ShapeKind = Kind::Rectangle;
    double CornerRadius = 0;
    // The converter of shape texts: "Rectangle" or "RoundRectangle" with an optional corner
    // radius ("RoundRectangle 10"). Anything else is no shape.
    static std::optional<StrokeShape> FromText(const QString& text);
};

enum class FontAttributes { None, Bold };
enum class LayoutOptions { Start, Center, End, Fill };
enum class TextAlignment { Start, Center, End };

// A setter's value. std::monostate is "no value" (a shape text that converted to nothing).
using SetterValue =
    std::variant<std::monostate, ColorRef, AppThemeColor, BrushRef, double, int, bool, Thickness,
                 StrokeShape, QString, FontAttributes, LayoutOptions, TextAlignment, QPointF>;

struct Setter {
    ::Property Property;
    SetterValue Value;
};

struct VisualState {
    QString Name;
    QList<Setter> Setters;
};

struct VisualStateGroup {
    QString Name;
    QList<VisualState> States;
};

// The toolkit's own state names, under which it activates the states.
namespace VisualStates {
inline const QString CommonStates = QStringLiteral("CommonStates");
inline const QString Normal = QStringLiteral("Normal");
inline const QString Disabled = QStringLiteral("Disabled");
inline const QString PointerOver = QStringLiteral("PointerOver");
inline const QString On = QStringLiteral("On");
inline const QString Off = QStringLiteral("Off");
} // namespace VisualStates

class Style {
public:
    explicit Style(ControlType targetType) : _targetType(targetType) {}

    ControlType TargetType() const { return _targetType; }
    bool ApplyToDerivedTypes() const { return _applyToDerivedTypes; }
    void SetApplyToDerivedTypes(bool value) { _applyToDerivedTypes = value; }

    const QList<Setter>& Setters() const { return _setters; }
    void AddSetter(::Property property, SetterValue value);
    const QList<VisualStateGroup>& VisualStateGroups() const { return _groups; }
    void AddVisualStateGroup(VisualStateGroup group);

    // The last setter of the property, or nothing.
    const SetterValue* Find(::Property property) const;
    // The property's value while the named state is active: the state's setter, else the
    // style's own.
    const SetterValue* FindInState(::Property property, const QString& state) const;

private:
    ControlType _targetType;
    bool _applyToDerivedTypes = false;
    QList<Setter> _setters;
    QList<VisualStateGroup> _groups;
};

using StyleRef = std::shared_ptr<const Style>;

// A setter value as a colour for the theme: a colour, a theme pair or a brush's colour.
ColorRef ResolveColor(const SetterValue& value, AppTheme theme);
