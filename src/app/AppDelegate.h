#pragma once

#include "toolkit/ApplicationDelegate.h"

// The application delegate: the application loop asks it for the application.
class AppDelegate : public ApplicationDelegate {
public:
    AppDelegate() = default;
    std::unique_ptr<ToolkitApplication> CreateMauiApp() override;
};
