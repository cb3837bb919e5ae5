#pragma once

#include "toolkit/ToolkitApplication.h"

#include <QApplication>
#include <memory>

// The base of the application delegate, which the application loop asks for the application.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual std::unique_ptr<ToolkitApplication> CreateMauiApp() = 0;

    // The application loop: the Qt application object, the delegate TDelegate, its
    // application (window shown, start hook run), the event loop. Answers the exit code.
    template <typename TDelegate> static int Main(int argc, char** argv) {
        QApplication qtApplication(argc, argv);
        TDelegate delegate;
        return RunWith(delegate);
    }

private:
    static int RunWith(ApplicationDelegate& delegate);
};
