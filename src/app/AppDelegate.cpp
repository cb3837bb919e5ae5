/*
 * Hands the application loop whatever MauiProgram::CreateMauiApp builds.
 */
#include "app/AppDelegate.h"

#include "app/MauiProgram.h"

std::unique_ptr<ToolkitApplication> AppDelegate::CreateMauiApp() {
    return MauiProgram::CreateMauiApp();
}
