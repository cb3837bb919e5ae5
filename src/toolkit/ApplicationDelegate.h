#pragma once

#include "toolkit/ToolkitApplication.h"

#include <QApplication>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

// The base of the application delegate, which the application loop asks for the application.
class ApplicationDelegate {
public:
    // Runs once the application is built and before it starts: an exit code ends the process
    // there. What it parents to `scope` lives until the application has ended.
    using StartGate = std::function<std::optional<int>(QObject& scope)>;

    virtual ~ApplicationDelegate() = default;
    virtual std::unique_ptr<ToolkitApplication> CreateMauiApp() = 0;

    // The application loop: the Qt application object, the delegate TDelegate, its
    // application, the gate, the application's start (window shown, start hook run), the
    // event loop. Answers the exit code.
    template <typename TDelegate>
    static int Main(int argc, char** argv, const StartGate& gate = {}) {
        QApplication qtApplication(argc, argv);
        return RunWith([] { return std::make_unique<TDelegate>(); }, gate);
    }

private:
    static int RunWith(const std::function<std::unique_ptr<ApplicationDelegate>()>& makeDelegate,
                       const StartGate& gate);
};
