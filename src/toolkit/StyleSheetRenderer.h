#pragma once

#include "toolkit/ResourceDictionary.h"

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>
#include <optional>

// A palette colour that a style sheet cannot set (placeholder colours, the picker's title),
// applied to every widget of exactly the class.
struct PaletteRule {
    QString ClassName;
    QPalette::ColorRole Role;
    QColor Normal;
    QColor Disabled;
};

struct RenderedTheme {
    QString StyleSheet;
    QList<PaletteRule> PaletteRules;
    // A focus ring follows the keyboard focus (the sheet draws it in the chrome's colour).
    bool MarksFocus = false;
};

// Renders the effective implicit styles of a resource dictionary, for one theme, into one
// application-wide style sheet.
//
// Qt widgets stand in for the control kinds (WidgetClassFor). A style that reaches exactly
// its target type becomes a rule on the class selector (".QPushButton"), which spares
// subclasses; a style that also reaches derived types becomes a rule on the type selector.
// The shell's chrome is found by object names inside the Shell widget: #ShellTopBar (the
// bar), #ShellTitleLabel (its title) and #ShellBackButton (its back button).
namespace StyleSheetRenderer {
// The Qt class that stands in for a control kind, or empty when none does.
QString WidgetClassFor(ControlType type);

// The implicit style that reaches a control of the type (derived: of a type that derives
// from it): the type's own implicit style, else the nearest base type's style that applies
// to derived types. Look-ups find own entries before merged ones, so an own implicit style
// hides a merged one of the same type completely.
StyleRef EffectiveImplicitStyle(const ResourceDictionary& resources, ControlType type,
                                bool derived = false);

// The rules of the desktop's chrome (DesktopChrome): alerts (QMessageBox, whose destructive
// accept button carries AlertPresenter::DestructiveProperty), scroll bars, a drop-down's list,
// the focus ring (QFocusFrame, which replaces the platform's focus band on buttons) and the
// tones of a status line (a QLabel by its StatusTones::ToneProperty).
QString RenderChrome(const DesktopChrome& chrome);

// The styles' sheet, followed by the chrome's rules when the resources have a chrome.
RenderedTheme Render(const ResourceDictionary& resources, AppTheme theme);
} // namespace StyleSheetRenderer

class QApplication;

// Applies a rendered theme to the application: the sheet, and the palette rules to each
// widget as it is polished. A widget's own style sheet and palette still take precedence.
namespace ThemeApplier {
// The platform's own look of the controls, put before every rendered sheet.
extern const QString PlatformControlSheet;
void Apply(QApplication& application, const RenderedTheme& theme);
// Renders the application resources for the requested theme and applies them.
void ApplyApplicationResources(QApplication& application);
} // namespace ThemeApplier
