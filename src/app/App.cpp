#include "app/App.h"

#include "app/AppShell.h"
#include "resources/theme/AppResources.h"
#include "toolkit/StyleSheetRenderer.h"

#include <QApplication>

App::App(std::shared_ptr<ServiceProvider> services) : Application(services) {
    InitializeComponent();
    _services = std::move(services);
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
    return std::make_unique<Window>(_services->CreateRequiredService<AppShell>());
}

void App::OnStart() {}
