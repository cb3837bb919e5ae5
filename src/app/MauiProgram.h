#pragma once

#include "toolkit/ApplicationBuilder.h"
#include "toolkit/ToolkitApplication.h"

#include <QString>
#include <memory>

// The composition root: the application class, fonts and service registrations.
class MauiProgram {
public:
    static inline const QString BodyFontFile = QStringLiteral(":/fonts/DejaVuSans.ttf");
    static inline const QString SecondaryFontFile = QStringLiteral(":/fonts/DejaVuSansMono.ttf");

    static std::unique_ptr<ToolkitApplication> CreateMauiApp();
    // The builder with every registration, before Build; a later registration of a type
    // replaces the earlier one.
    static ApplicationBuilder CreateBuilder();
};
