/*
 * Turns the application's implicit styles into one Qt style sheet plus palette rules, and installs
 * them on the application. Render walks each control type that has a widget class. It writes the
 * style that reaches subclasses under the type selector and the exact style under the class
 * selector, turning each setter into declarations through RuleSet and DeclareSetter. It then
 * appends the chrome rules. ThemeApplier::Apply installs the sheet, replaces the palette filter
 * and helper objects left by an earlier call, and pushes the palette rules onto widgets that are
 * already polished.
 */
#include "toolkit/StyleSheetRenderer.h"

#include "toolkit/AlertPresenter.h"
#include "toolkit/FocusRing.h"
#include "toolkit/FontAliases.h"
#include "toolkit/PlainToolTips.h"
#include "toolkit/StatusTone.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {
// The leading space makes each suffix a descendant selector after the shell's class name, for
// example "Shell #ShellTopBar:hover".
const QString ShellTopBar = QStringLiteral(" #ShellTopBar");
const QString ShellTitle = QStringLiteral(" #ShellTitleLabel");
const QString ShellBackButton = QStringLiteral(" #ShellBackButton");

QString Px(double value) {
    // QString::number keeps the shortest form, so 10 gives "10px" and 10.5 gives "10.5px".
    return QString::number(value) + QStringLiteral("px");
}

// Declarations in the order they were made, grouped by selector suffix.
class RuleSet {
public:
    void Declare(const QString& suffix, const QString& declaration) {
        // A linear search keeps suffixes in the order they were first declared, so the plain rule
        // comes before the pseudo-state rules written after it.
        for (auto& [existing, declarations] : _rules) {
            if (existing == suffix) {
                // Identical declarations are dropped, so BorderWidth and BorderColor together
                // write "border-style: solid" once. Two different values for the same property are
                // both kept, in setter order.
                if (!declarations.contains(declaration)) {
                    declarations.append(declaration);
                }
                return;
            }
        }
        _rules.append({suffix, {declaration}});
    }

    void WriteTo(QString& sheet, const QString& selector) const {
        for (const auto& [suffix, declarations] : _rules) {
            // One block per suffix: selector "QPushButton" with suffix ":hover" gives
            // "QPushButton:hover { ... }".
            sheet += selector + suffix + QStringLiteral(" {\n");
            for (const QString& declaration : declarations) {
                sheet += QStringLiteral("    ") + declaration + QStringLiteral(";\n");
            }
            sheet += QStringLiteral("}\n");
        }
    }

private:
    QList<std::pair<QString, QStringList>> _rules;
};

// Writes one setter as declarations; `state` is the pseudo-state of a visual state.
void DeclareSetter(RuleSet& rules, ControlType target, const Setter& setter, AppTheme theme,
                   const QString& state) {
    // The colour and the number are worked out once for every setter. Each case below uses
    // whichever of the two fits its property, and it declares nothing when the value has the wrong
    // kind.
    const ColorRef color = ResolveColor(setter.Value, theme);
    const auto number = [&]() -> std::optional<double> {
        if (const auto* real = std::get_if<double>(&setter.Value)) {
            return *real;
        }
        if (const auto* whole = std::get_if<int>(&setter.Value)) {
            return *whole;
        }
        return std::nullopt;
    }();
    const auto colorDeclaration = [&](const QString& name) {
        if (color) {
            rules.Declare(state, name + QStringLiteral(": ") + color->ToCss());
        }
    };
    const auto lengthDeclaration = [&](const QString& name) {
        if (number) {
            rules.Declare(state, name + QStringLiteral(": ") + Px(*number));
        }
    };

    switch (setter.Property) {
    case Property::TextColor:
        colorDeclaration(QStringLiteral("color"));
        break;
    case Property::Color:
        // Only the activity indicator paints with its colour as text colour.
        if (target == ControlType::ActivityIndicator) {
            colorDeclaration(QStringLiteral("color"));
        }
        break;
    case Property::BackgroundColor:
        colorDeclaration(QStringLiteral("background-color"));
        break;
    case Property::FontFamily:
        if (const auto* alias = std::get_if<QString>(&setter.Value)) {
            rules.Declare(state,
                          QStringLiteral("font-family: \"%1\"").arg(FontAliases::Resolve(*alias)));
        }
        break;
    case Property::FontSize:
        lengthDeclaration(QStringLiteral("font-size"));
        break;
    case Property::FontAttributes:
        if (const auto* attributes = std::get_if<FontAttributes>(&setter.Value)) {
            rules.Declare(state, *attributes == FontAttributes::Bold
                                     ? QStringLiteral("font-weight: bold")
                                     : QStringLiteral("font-weight: normal"));
        }
        break;
    case Property::BorderWidth:
    case Property::StrokeThickness:
        // The solid border style is declared only alongside a usable width. Without it the width
        // alone would draw no border.
        if (number) {
            rules.Declare(state, QStringLiteral("border-style: solid"));
            lengthDeclaration(QStringLiteral("border-width"));
        }
        break;
    case Property::BorderColor:
    case Property::Stroke:
        if (color) {
            rules.Declare(state, QStringLiteral("border-style: solid"));
            colorDeclaration(QStringLiteral("border-color"));
        }
        break;
    case Property::CornerRadius:
        lengthDeclaration(QStringLiteral("border-radius"));
        break;
    case Property::StrokeShape:
        if (const auto* shape = std::get_if<StrokeShape>(&setter.Value)) {
            // A plain rectangle writes a radius of 0px, so it clears any rounding declared earlier
            // for the same selector.
            rules.Declare(state, QStringLiteral("border-radius: ") +
                                     Px(shape->ShapeKind == StrokeShape::Kind::RoundRectangle
                                            ? shape->CornerRadius
                                            : 0));
        }
        break;
    case Property::Padding:
        if (const auto* padding = std::get_if<Thickness>(&setter.Value)) {
            // CSS padding order is top, right, bottom, left, so Thickness{1,2,3,4} becomes
            // "padding: 2px 3px 4px 1px".
            rules.Declare(state, QStringLiteral("padding: %1 %2 %3 %4")
                                     .arg(Px(padding->Top), Px(padding->Right), Px(padding->Bottom),
                                          Px(padding->Left)));
        }
        break;
    case Property::MinimumHeight:
        lengthDeclaration(QStringLiteral("min-height"));
        break;
    case Property::MinimumWidth:
        lengthDeclaration(QStringLiteral("min-width"));
        break;
    case Property::ShellBackgroundColor:
        if (color) {
            // The shell's own background and its top bar get the same colour, under the empty
            // suffix and under the " #ShellTopBar" suffix.
            rules.Declare(state, QStringLiteral("background-color: ") + color->ToCss());
            rules.Declare(ShellTopBar + state,
                          QStringLiteral("background-color: ") + color->ToCss());
        }
        break;
    case Property::ShellTitleColor:
        if (color) {
            rules.Declare(ShellTitle + state, QStringLiteral("color: ") + color->ToCss());
        }
        break;
    case Property::ShellForegroundColor:
        if (color) {
            rules.Declare(ShellBackButton + state, QStringLiteral("color: ") + color->ToCss());
            rules.Declare(ShellBackButton + state, QStringLiteral("background-color: transparent"));
            rules.Declare(ShellBackButton + state, QStringLiteral("border-style: none"));
        }
        break;
    case Property::ShellDisabledColor:
        if (color) {
            // The disabled colour always goes under ":disabled" and ignores the state it was set
            // in.
            rules.Declare(ShellBackButton + QStringLiteral(":disabled"),
                          QStringLiteral("color: ") + color->ToCss());
        }
        break;
    default:
        // Placeholder and title colours go through the palette; the remaining roles have
        // no widget here that shows them.
        break;
    }
}

QString PseudoStateFor(const QString& state) {
    if (state == VisualStates::Disabled) {
        return QStringLiteral(":disabled");
    }
    if (state == VisualStates::PointerOver) {
        return QStringLiteral(":hover");
    }
    if (state == VisualStates::On) {
        return QStringLiteral(":checked");
    }
    if (state == VisualStates::Off) {
        return QStringLiteral(":!checked");
    }
    // Any other state name, including Normal, maps to nothing, and RulesOf then skips that state's
    // setters.
    return {};
}

RuleSet RulesOf(const Style& style, AppTheme theme) {
    RuleSet rules;
    for (const Setter& setter : style.Setters()) {
        // The style's own setters are written first, with an empty suffix, before any state's
        // setters.
        DeclareSetter(rules, style.TargetType(), setter, theme, {});
    }
    for (const VisualStateGroup& group : style.VisualStateGroups()) {
        for (const VisualState& state : group.States) {
            const QString pseudo = PseudoStateFor(state.Name);
            if (pseudo.isEmpty()) {
                continue;
            }
            for (const Setter& setter : state.Setters) {
                DeclareSetter(rules, style.TargetType(), setter, theme, pseudo);
            }
        }
    }
    return rules;
}

void AddPaletteRules(QList<PaletteRule>& out, const QString& className, const Style& style,
                     AppTheme theme) {
    // Only the placeholder role is ever written. A picker's TitleColor becomes a placeholder rule
    // as well, and for every other target the title colour is skipped.
    for (const Property property : {Property::PlaceholderColor, Property::TitleColor}) {
        // A picker shows its title as the placeholder of an empty selection.
        if (property == Property::TitleColor && style.TargetType() != ControlType::Picker) {
            continue;
        }
        const SetterValue* normal = style.Find(property);
        if (normal == nullptr) {
            continue;
        }
        const ColorRef normalColor = ResolveColor(*normal, theme);
        const ColorRef disabledColor =
            ResolveColor(*style.FindInState(property, VisualStates::Disabled), theme);
        // A rule needs both colours; if either value resolves to no colour, the property gets no
        // palette rule.
        if (normalColor && disabledColor) {
            out.append(PaletteRule{className, QPalette::PlaceholderText, normalColor->ToQColor(),
                                   disabledColor->ToQColor()});
        }
    }
}

// Puts the palette rules on widgets of exactly their class. A style sheet that sets a text
// colour also derives the placeholder colour from it, so the rule is put back after every
// palette change; a role that the widget's own code set before it was first polished is
// left alone.
class PaletteFilter : public QObject {
public:
    PaletteFilter(QList<PaletteRule> rules, QObject* parent)
        : QObject(parent), _rules(std::move(rules)) {
        setObjectName(QStringLiteral("ThemePaletteFilter"));
    }

    void ApplyTo(QWidget* widget) const {
        const QString className = QString::fromLatin1(widget->metaObject()->className());
        for (const PaletteRule& rule : _rules) {
            if (rule.ClassName != className || OwnedByWidget(widget, rule.Role)) {
                continue;
            }
            QPalette palette = widget->palette();
            // Skipping a palette that already matches stops a loop: setPalette sends a
            // PaletteChange, which this filter sees and answers with ApplyTo again.
            if (palette.color(QPalette::Active, rule.Role) == rule.Normal &&
                palette.color(QPalette::Inactive, rule.Role) == rule.Normal &&
                palette.color(QPalette::Disabled, rule.Role) == rule.Disabled) {
                continue;
            }
            palette.setColor(QPalette::Active, rule.Role, rule.Normal);
            palette.setColor(QPalette::Inactive, rule.Role, rule.Normal);
            palette.setColor(QPalette::Disabled, rule.Role, rule.Disabled);
            widget->setPalette(palette);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sits on the application, so it sees events for every object, not only for
        // widgets.
        if (!watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Polish) {
            // Seen before the style polishes the widget, so only the widget's own code can
            // have set a role by now.
            MarkOwnRoles(widget);
            ApplyTo(widget);
        } else if (event->type() == QEvent::PaletteChange &&
                   widget->property(OwnRolesProperty).isValid()) {
            ApplyTo(widget);
        }
        // Returning false lets every event continue to its target unchanged.
        return false;
    }

private:
    static constexpr const char* OwnRolesProperty = "_tovrani_ownPaletteRoles";

    void MarkOwnRoles(QWidget* widget) const {
        // Marking happens only once per widget, so roles the filter sets later are never taken for
        // the widget's own.
        if (widget->property(OwnRolesProperty).isValid()) {
            return;
        }
        QVariantList own;
        for (const PaletteRule& rule : _rules) {
            QPalette probe;
            // A probe with an empty resolve mask that sets one role ends up with only that role's
            // Active bit in its mask. The AND then tests whether the widget's palette has that
            // role explicitly set in the Active group.
            probe.setResolveMask(0);
            probe.setColor(QPalette::Active, rule.Role, Qt::black);
            if ((widget->palette().resolveMask() & probe.resolveMask()) != 0) {
                own.append(static_cast<int>(rule.Role));
            }
        }
        widget->setProperty(OwnRolesProperty, own);
    }

    static bool OwnedByWidget(const QWidget* widget, QPalette::ColorRole role) {
        return widget->property(OwnRolesProperty).toList().contains(static_cast<int>(role));
    }

    QList<PaletteRule> _rules;
};
} // namespace

namespace StyleSheetRenderer {
// Types with no widget class return an empty name, and Render skips them.
QString WidgetClassFor(ControlType type) {
    switch (type) {
    case ControlType::ActivityIndicator:
        return QStringLiteral("ActivityIndicator");
    case ControlType::Border:
        return QStringLiteral("QFrame");
    case ControlType::Button:
        return QStringLiteral("QPushButton");
    case ControlType::CheckBox:
        return QStringLiteral("QCheckBox");
    case ControlType::DatePicker:
        return QStringLiteral("QDateEdit");
    case ControlType::Editor:
        return QStringLiteral("QPlainTextEdit");
    case ControlType::Entry:
        return QStringLiteral("QLineEdit");
    case ControlType::Label:
        return QStringLiteral("QLabel");
    case ControlType::Picker:
        return QStringLiteral("QComboBox");
    case ControlType::RadioButton:
        return QStringLiteral("QRadioButton");
    case ControlType::TimePicker:
        return QStringLiteral("QTimeEdit");
    case ControlType::ContentPage:
        return QStringLiteral("ContentPage");
    case ControlType::Shell:
        return QStringLiteral("Shell");
    case ControlType::ScrollView:
        return QStringLiteral("QScrollArea");
    case ControlType::CollectionView:
        return QStringLiteral("QListView");
    default:
        return {};
    }
}

StyleRef EffectiveImplicitStyle(const ResourceDictionary& resources, ControlType type,
                                bool derived) {
    const auto styleAt = [&](ControlType candidate) -> StyleRef {
        const ResourceValue* value =
            resources.TryGetValue(ResourceDictionary::ImplicitKey(candidate));
        if (value == nullptr) {
            return nullptr;
        }
        const auto* style = std::get_if<StyleRef>(value);
        return style != nullptr ? *style : nullptr;
    };
    if (!derived) {
        if (StyleRef own = styleAt(type)) {
            return own;
        }
    }
    // For example, if a Button style without the flag exists, derived gives null for Button; if a
    // base type's style has the flag, derived finds that style.
    std::optional<ControlType> candidate = derived ? std::optional(type) : BaseControlType(type);
    for (; candidate; candidate = BaseControlType(*candidate)) {
        StyleRef style = styleAt(*candidate);
        if (style && style->ApplyToDerivedTypes()) {
            return style;
        }
    }
    return nullptr;
}

RenderedTheme Render(const ResourceDictionary& resources, AppTheme theme) {
    RenderedTheme rendered;
    for (const ControlType type : AllControlTypes) {
        const QString className = WidgetClassFor(type);
        if (className.isEmpty()) {
            continue;
        }
        const StyleRef exact = EffectiveImplicitStyle(resources, type, false);
        const StyleRef derived = EffectiveImplicitStyle(resources, type, true);
        // The type selector also reaches subclasses, the class selector only the class.
        if (derived) {
            RulesOf(*derived, theme).WriteTo(rendered.StyleSheet, className);
        }
        // When both lookups return the same style, it is written only once, under the type
        // selector.
        if (exact && exact != derived) {
            RulesOf(*exact, theme).WriteTo(rendered.StyleSheet, QLatin1Char('.') + className);
        }
        if (exact) {
            // Palette rules come from the exact style only, since PaletteFilter compares exact
            // class names.
            AddPaletteRules(rendered.PaletteRules, className, *exact, theme);
        }
    }
    if (const auto& chrome = resources.Chrome()) {
        rendered.StyleSheet += RenderChrome(*chrome);
        // The focus ring is installed only when chrome rules are rendered.
        rendered.MarksFocus = true;
    }
    return rendered;
}

QString RenderChrome(const DesktopChrome& chrome) {
    QString sheet;
    // A rule with a colour left unset is left out, as a style's setter would be.
    const auto rule = [&sheet](const QString& selector,
                               std::initializer_list<std::pair<const char*, ColorRef>> colors,
                               const QString& rest = {}) {
        QStringList declarations;
        for (const auto& [name, color] : colors) {
            if (!color) {
                return;
            }
            declarations.append(QString::fromLatin1(name) + QStringLiteral(": ") + color->ToCss());
        }
        if (!rest.isEmpty()) {
            // The fixed text is split on semicolons, and each piece is trimmed when written, so
            // "border: none; margin: 0px" becomes two declarations.
            declarations.append(rest.split(QLatin1Char(';'), Qt::SkipEmptyParts));
        }
        sheet += selector + QStringLiteral(" {\n");
        for (const QString& declaration : declarations) {
            sheet += QStringLiteral("    ") + declaration.trimmed() + QStringLiteral(";\n");
        }
        sheet += QStringLiteral("}\n");
    };

    rule(QStringLiteral("QMessageBox"),
         {{"background-color", chrome.AlertBackground}, {"border-color", chrome.Edge}},
         QStringLiteral("border-style: solid; border-width: 1px"));
    rule(QStringLiteral("QMessageBox QLabel"), {{"color", chrome.AlertText}});
    // Only the alert's button carries the property; the button styles stay the buttons' own.
    rule(QStringLiteral("QMessageBox *[%1=\"true\"]")
             .arg(QString::fromLatin1(AlertPresenter::DestructiveProperty)),
         {{"background-color", chrome.DangerBackground}, {"color", chrome.DangerText}},
         QStringLiteral("font-weight: bold"));

    rule(QStringLiteral("QScrollBar"), {{"background-color", chrome.ScrollTrack}},
         QStringLiteral("border: none; margin: 0px"));
    rule(QStringLiteral("QScrollBar:vertical"), {}, QStringLiteral("width: 12px"));
    rule(QStringLiteral("QScrollBar:horizontal"), {}, QStringLiteral("height: 12px"));
    rule(QStringLiteral("QScrollBar::handle"), {{"background-color", chrome.ScrollHandle}},
         QStringLiteral("border-radius: 4px; margin: 2px"));
    rule(QStringLiteral("QScrollBar::handle:vertical"), {}, QStringLiteral("min-height: 24px"));
    rule(QStringLiteral("QScrollBar::handle:horizontal"), {}, QStringLiteral("min-width: 24px"));
    rule(QStringLiteral("QScrollBar::handle:hover"),
         {{"background-color", chrome.ScrollHandleHover}});
    // No arrow buttons: the handle and the track are the whole bar.
    rule(QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line"), {},
         QStringLiteral("border: none; background: none; width: 0px; height: 0px"));
    rule(QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page"), {},
         QStringLiteral("background: none"));

    rule(QStringLiteral("QComboBox QAbstractItemView"),
         {{"background-color", chrome.ListBackground},
          {"color", chrome.ListText},
          {"border-color", chrome.Edge},
          {"selection-background-color", chrome.ListSelection},
          {"selection-color", chrome.ListSelectionText}},
         QStringLiteral("border-style: solid; border-width: 1px; outline: none"));
    // The list draws its rows as menu items of the drop-down itself.
    rule(QStringLiteral("QComboBox::item:selected"),
         {{"background-color", chrome.ListSelection}, {"color", chrome.ListSelectionText}});

    // Context menus of entries and editors: framed, the item under the pointer or the keyboard
    // marked, the items that cannot be chosen now muted.
    rule(QStringLiteral("QMenu"),
         {{"background-color", chrome.MenuBackground},
          {"color", chrome.MenuText},
          {"border-color", chrome.Edge}},
         QStringLiteral("border-style: solid; border-width: 1px; padding: 4px 0px"));
    rule(QStringLiteral("QMenu::item"), {},
         QStringLiteral("background-color: transparent; padding: 5px 24px 5px 14px"));
    rule(QStringLiteral("QMenu::item:selected"),
         {{"background-color", chrome.MenuSelection}, {"color", chrome.MenuSelectionText}});
    rule(QStringLiteral("QMenu::item:disabled"), {{"color", chrome.MenuDisabledText}});
    rule(QStringLiteral("QMenu::separator"), {{"background-color", chrome.Edge}},
         QStringLiteral("height: 1px; margin: 4px 8px"));
    rule(QStringLiteral("QToolTip"),
         {{"background-color", chrome.MenuBackground},
          {"color", chrome.MenuText},
          {"border-color", chrome.Edge}},
         QStringLiteral("border-style: solid; border-width: 1px; padding: 4px"));
    rule(QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit"),
         {{"selection-background-color", chrome.TextSelection},
          {"selection-color", chrome.TextSelectionText}});

    // A status line in the colour of its tone, on whichever page shows it; a form that colours
    // its line itself keeps its own colour.
    for (const auto& [tone, color] : {std::pair{StatusTone::Normal, chrome.StatusNormal},
                                      std::pair{StatusTone::Success, chrome.StatusSuccess},
                                      std::pair{StatusTone::Notice, chrome.StatusNotice},
                                      std::pair{StatusTone::Error, chrome.StatusError}}) {
        // Selects labels whose tone property holds that name, for example QLabel[tone="error"]. A
        // label without the property matches none of these four rules.
        rule(QStringLiteral("QLabel[%1=\"%2\"]")
                 .arg(QLatin1String(StatusTones::ToneProperty), StatusTones::Name(tone)),
             {{"color", color}});
    }

    // The ring replaces the platform's focus band, which reads as a drawing fault on the
    // theme's buttons.
    rule(QStringLiteral("QAbstractButton"), {}, QStringLiteral("outline: none"));
    rule(QStringLiteral("QFocusFrame"), {{"border-color", chrome.Focus}},
         QStringLiteral("border-style: solid; border-width: 2px; border-radius: 10px"));
    return sheet;
}
} // namespace StyleSheetRenderer

namespace ThemeApplier {
// A native button keeps room around its text; a style sheet that colours a button drops its
// native frame and that room with it, so the platform's room comes first and styles override it.
const QString PlatformControlSheet = QStringLiteral("QPushButton { padding: 8px 12px; }\n");

void Apply(QApplication& application, const RenderedTheme& theme) {
    // Deleting the filter, focus ring and tooltip helper left by an earlier Apply keeps repeated
    // calls from stacking them. Only direct children of the application are searched.
    delete application.findChild<QObject*>(QStringLiteral("ThemePaletteFilter"),
                                           Qt::FindDirectChildrenOnly);
    delete application.findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly);
    delete application.findChild<PlainToolTips*>(QString(), Qt::FindDirectChildrenOnly);
    auto* filter = new PaletteFilter(theme.PaletteRules, &application);
    application.installEventFilter(filter);
    // The platform sheet comes first so that the theme's button rules, written later, take
    // precedence over its padding.
    application.setStyleSheet(PlatformControlSheet + theme.StyleSheet);
    new PlainToolTips(&application);
    if (theme.MarksFocus) {
        new FocusRing(&application);
    }
    // Widgets that are already polished will not get another Polish event through this new filter,
    // so the rules are pushed onto them here.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->testAttribute(Qt::WA_WState_Polished)) {
            filter->ApplyTo(widget);
        }
    }
}

void ApplyApplicationResources(QApplication& application) {
    const auto resources = ApplicationTheme::Resources();
    // Without resources an empty theme is applied: only the platform sheet, no palette rules, and
    // no focus ring.
    Apply(application,
          resources ? StyleSheetRenderer::Render(*resources, ApplicationTheme::RequestedTheme())
                    : RenderedTheme{});
}
} // namespace ThemeApplier
