#include "toolkit/ApplicationDelegate.h"

#include "device/AppDataDirectory.h"
#include "device/RunningCopy.h"
#include "toolkit/AlertPresenter.h"
#include "toolkit/Application.h"

#include <QCoreApplication>

const QString ApplicationDelegate::AlreadyRunningTitle = QStringLiteral("Already running");
const QString ApplicationDelegate::AlreadyRunningText =
    QStringLiteral("%1 is already running. Switch to its window, or close it and start again.");
const QString ApplicationDelegate::AlreadyRunningButtonText = QStringLiteral("OK");

std::optional<int> ApplicationDelegate::ClaimDataFolder(RunningCopy& runningCopy) {
    switch (runningCopy.Start()) {
    case RunningCopy::StartResult::Holding:
        QObject::connect(&runningCopy, &RunningCopy::ShowRequested, &runningCopy, [] {
            // A start before the window exists finds it shown anyway.
            if (Application* application = Application::Current()) {
                if (Window* window = application->MainWindow()) {
                    window->BringToFront();
                }
            }
        });
        return std::nullopt;
    case RunningCopy::StartResult::HandedOver:
        return 0;
    case RunningCopy::StartResult::NotReachable:
        break;
    }
    Alert alert;
    alert.Title = AlreadyRunningTitle;
    alert.Message = AlreadyRunningText.arg(QCoreApplication::applicationName());
    alert.Cancel = AlreadyRunningButtonText;
    QCoro::waitFor(AlertPresenter::Default().ShowAsync(nullptr, alert));
    return 1;
}

int ApplicationDelegate::RunWith(
    const std::function<std::unique_ptr<ApplicationDelegate>()>& makeDelegate) {
    RunningCopy runningCopy(AppDataDirectory::Path());
    if (const std::optional<int> exitCode = ClaimDataFolder(runningCopy)) {
        return *exitCode;
    }
    const std::unique_ptr<ApplicationDelegate> delegate = makeDelegate();
    std::unique_ptr<ToolkitApplication> application = delegate->CreateMauiApp();
    return application->Run();
}
