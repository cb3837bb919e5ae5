/*
 * Decides at start whether this copy may use the data folder. It starts a RunningCopy with a
 * bounded wait and acts on the result. The start goes on, or ends after handing over to the copy
 * that holds the folder, or ends after a blocking alert that says why.
 */
#include "app/DataFolderClaim.h"

#include "app/App.h"
#include "device/AppDataDirectory.h"
#include "device/RunSync.h"
#include "device/RunningCopy.h"
#include "toolkit/AlertPresenter.h"
#include "toolkit/Window.h"

#include <QCoreApplication>
#include <QDir>

const QString DataFolderClaim::AlreadyRunningTitle = QStringLiteral("Already running");
const QString DataFolderClaim::AlreadyRunningText =
    QStringLiteral("%1 is already running. Switch to its window, or close it and start again.");
const QString DataFolderClaim::LockInTheWayTitle = QStringLiteral("Cannot start");
const QString DataFolderClaim::LockInTheWayText =
    QStringLiteral("%1 keeps its lock file at %2, but a folder or a link stands there. Move it "
                   "elsewhere and start %1 again.");
const QString DataFolderClaim::ButtonText = QStringLiteral("OK");

std::optional<int> DataFolderClaim::ClaimDataFolder(QObject& scope) {
    // The copy is parented to `scope`, which owns it and later deletes it; the copy must outlive
    // the start for ShowRequested to keep working.
    return Claim(*new RunningCopy(AppDataDirectory::Path(), &scope));
}

std::optional<int> DataFolderClaim::Claim(RunningCopy& runningCopy,
                                          std::chrono::milliseconds patience) {
    const QString name = QCoreApplication::applicationName();
    Alert alert;
    alert.Cancel = ButtonText;
    switch (runningCopy.Start(patience)) {
    case RunningCopy::StartResult::Holding:
        // The connection's context object is the copy itself, so the connection ends when the copy
        // is deleted.
        QObject::connect(&runningCopy, &RunningCopy::ShowRequested, &runningCopy, [] {
            // A start before the window exists finds it shown anyway.
            if (Application* application = Application::Current()) {
                if (Window* window = application->MainWindow()) {
                    window->BringToFront();
                }
            }
        });
        // No value means the start goes on; 0 and 1 are exit codes.
        return std::nullopt;
    case RunningCopy::StartResult::HandedOver:
        return 0;
    case RunningCopy::StartResult::NotReachable:
        alert.Title = AlreadyRunningTitle;
        alert.Message = AlreadyRunningText.arg(name);
        break;
    case RunningCopy::StartResult::LockInTheWay:
        alert.Title = LockInTheWayTitle;
        // arg with two arguments replaces both %1 markers with the name and %2 with the lock path,
        // shown with native separators.
        alert.Message =
            LockInTheWayText.arg(name, QDir::toNativeSeparators(runningCopy.LockPath()));
        break;
    }
    // No application object exists yet; its resources give this alert the colours of every other.
    App::InitializeComponent();
    try {
        // Blocks until the alert is closed; the alert has no parent window.
        RunSync(AlertPresenter::Default().ShowAsync(nullptr, alert));
    } catch (const std::exception& error) {
        // The start ends all the same; the reason goes where a failed alert can still be read.
        qWarning("%s: %s (the alert could not be shown: %s)", qUtf8Printable(alert.Title),
                 qUtf8Printable(alert.Message), error.what());
    }
    // Both refusal cases end with exit code 1, whether or not the alert appeared.
    return 1;
}
