#pragma once

#include "toolkit/ResourceDictionary.h"
#include "toolkit/StyleSheetRenderer.h"

#include <QApplication>

// Gives a test a clean application theme (no resources, no user theme, a light desktop) and
// restores that, with no application style sheet, when it ends.
class ApplicationThemeScope {
public:
    ApplicationThemeScope() { Reset(); }
    ~ApplicationThemeScope() { Reset(); }
    ApplicationThemeScope(const ApplicationThemeScope&) = delete;
    ApplicationThemeScope& operator=(const ApplicationThemeScope&) = delete;

private:
    static void Reset() {
        ApplicationTheme::SetResources(nullptr);
        ApplicationTheme::SetUserAppTheme(AppTheme::Unspecified);
        ApplicationTheme::SetPlatformThemeOverride(AppTheme::Light);
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        ThemeApplier::Apply(*app, RenderedTheme{});
    }
};
