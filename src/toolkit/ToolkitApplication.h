#pragma once

#include "toolkit/Application.h"
#include "toolkit/ServiceProvider.h"

#include <functional>
#include <memory>

// The built application: the service provider and the way to make the application object.
class ToolkitApplication {
public:
    using ApplicationFactory =
        std::function<std::unique_ptr<Application>(std::shared_ptr<ServiceProvider>)>;

    ToolkitApplication(std::shared_ptr<ServiceProvider> services, ApplicationFactory factory);
    ~ToolkitApplication();

    const std::shared_ptr<ServiceProvider>& Services() const { return _services; }
    // Null until Start.
    Application* App() const { return _application.get(); }

    // Makes the application object, its window (shown) and runs the start hook, once.
    void Start();
    // Start, then the event loop until the application quits; answers the exit code.
    int Run();

private:
    std::shared_ptr<ServiceProvider> _services;
    ApplicationFactory _factory;
    std::unique_ptr<Application> _application;
};
