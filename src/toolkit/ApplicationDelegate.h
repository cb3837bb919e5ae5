#pragma once

#include "toolkit/ToolkitApplication.h"

#include <QApplication>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class RunningCopy;

// The base of the application delegate, which the application loop asks for the application.
class ApplicationDelegate {
public:
    // What a start says when another copy holds the data folder and does not answer.
    static const QString AlreadyRunningTitle;
    static const QString AlreadyRunningText;
    static const QString AlreadyRunningButtonText;

    virtual ~ApplicationDelegate() = default;
    virtual std::unique_ptr<ToolkitApplication> CreateMauiApp() = 0;

    // The application loop: the Qt application object, the data folder claimed for this
    // copy, the delegate TDelegate, its application (window shown, start hook run), the
    // event loop. Answers the exit code.
    template <typename TDelegate> static int Main(int argc, char** argv) {
        QApplication qtApplication(argc, argv);
        return RunWith([] { return std::make_unique<TDelegate>(); });
    }

    // One copy per data folder: nothing (go on) when this copy now holds `runningCopy`'s
    // folder, else the exit code after handing over to the copy that holds it, or after
    // saying that it runs and cannot be reached. Later starts then show this copy's window.
    static std::optional<int> ClaimDataFolder(RunningCopy& runningCopy);

private:
    static int RunWith(const std::function<std::unique_ptr<ApplicationDelegate>()>& makeDelegate);
};
