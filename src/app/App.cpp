#include "app/App.h"

#include "app/AppShell.h"
#include "core/PrintableText.h"
#include "device/Delay.h"
#include "device/Launcher.h"
#include "device/MainThread.h"
#include "pages/AboutPage/AboutPage.h"
#include "resources/theme/AppResources.h"
#include "services/UpdateService.h"
#include "toolkit/Shell.h"
#include "toolkit/StartDetached.h"
#include "toolkit/StyleSheetRenderer.h"

#include <QApplication>
#include <QPointer>
#include <QUrl>
#include <exception>
#include <optional>

const QString App::UpdateAlertTitle = QStringLiteral("New version");
const QString App::UpdateAlertPrefix = QStringLiteral("Version ");
const QString App::UpdateAlertSuffix = QStringLiteral(") is available.\n\n");
const QString App::UpdateAlertAcceptText = QStringLiteral("Download");
const QString App::UpdateAlertCancelText = QStringLiteral("Not now");

App::App(std::shared_ptr<ServiceProvider> services) : Application(std::move(services)) {
    InitializeComponent();
}

void App::InitializeComponent() {
    AppResources::Build();
    // Pages that leave a value unset take it from the implicit styles of these resources.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        ThemeApplier::ApplyApplicationResources(*application);
    }
}

std::unique_ptr<Window> App::CreateWindow(const ActivationState&) {
    // The shell's constructor starts the start navigation; the window does not wait for it.
    return std::make_unique<Window>(Services()->CreateRequiredService<AppShell>());
}

void App::OnStart() {
    // Not waited for: the application goes on while the check waits and asks.
    StartDetached(CheckForUpdateOnStartAsync(), QStringLiteral("The start-up update check"));
}

QCoro::Task<> App::CheckForUpdateOnStartAsync() {
    // The check belongs to the application whose start hook runs it (the current one until
    // the first wait): it ends once that application is gone or another has replaced it, so
    // that it never asks another's server nor shows its alert in another's window.
    const QPointer<Application> owner = Application::Current();
    const auto ownerGone = [owner] { return !owner || Application::Current() != owner; };
    try {
        co_await Delay::WaitAsync(UpdateCheckDelay);
        if (ownerGone()) {
            co_return;
        }
        UpdateService service(UpdateService::AppAddressPart);
        const std::optional<UpdateInfo> info = co_await service.CheckForUpdateAsync();
        if (!info || ownerGone()) {
            co_return;
        }
        // Every wait of this check resumes on the main thread, so the alert runs there.
        Q_ASSERT(MainThread::IsMainThread());
        const UpdateInfo found = *info;
        co_await ShowUpdateAlertAsync(found);
    } catch (const std::exception&) {
        // The start-up check shows, logs and retries nothing.
    }
}

QCoro::Task<> App::ShowUpdateAlertAsync(UpdateInfo info) {
    // The shell in the current application's window: the check has just made sure that this
    // is the application that started it.
    Application* application = Application::Current();
    Window* window = application != nullptr ? application->MainWindow() : nullptr;
    auto* shell = window != nullptr ? qobject_cast<Shell*>(window->Page()) : nullptr;
    QPointer<ContentPage> page = shell != nullptr ? shell->CurrentPage() : nullptr;
    if (!page) {
        co_return;
    }
    // The version and the notes are the server's words.
    const QString message = UpdateAlertPrefix +
                            PrintableText::Line(info.Version.value_or(QString())) +
                            AboutPage::BuildConnector + QString::number(info.Build) +
                            UpdateAlertSuffix + PrintableText::Lines(info.ReleaseNotes);
    const bool accepted = co_await page->DisplayAlertAsync(
        UpdateAlertTitle, message, UpdateAlertAcceptText, UpdateAlertCancelText);
    if (!accepted || !info.DownloadUrl || info.DownloadUrl->isEmpty()) {
        co_return;
    }
    // An address that is no https web address fails here, and the check drops the failure.
    const QUrl address = UpdateService::ToDownloadAddress(*info.DownloadUrl);
    // Whether the system opened it is not read.
    co_await Launcher::Default().OpenAsync(address);
}
