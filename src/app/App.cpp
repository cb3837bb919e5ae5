#include "app/App.h"

#include "app/AppShell.h"

App::App(std::shared_ptr<ServiceProvider> services) : Application(services) {
    InitializeComponent();
    _services = std::move(services);
}

void App::InitializeComponent() {}

std::unique_ptr<Window> App::CreateWindow(const ActivationState&) {
    // The shell's constructor starts the start navigation; the window does not wait for it.
    return std::make_unique<Window>(_services->CreateRequiredService<AppShell>());
}

void App::OnStart() {}
