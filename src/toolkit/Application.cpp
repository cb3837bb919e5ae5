/*
 * Keeps a guarded pointer to the last Application constructed so that Current can answer it. It
 * also runs the start sequence: make the window once through the subclass, show it, then call
 * OnStart.
 */
#include "toolkit/Application.h"

#include "core/InvalidOperationError.h"
#include "device/ApplicationQuit.h"

#include <QPointer>

namespace {
// A QPointer, so Current answers null once that object is destroyed.
QPointer<Application> CurrentApplication;
}

Application::Application(std::shared_ptr<ServiceProvider> services)
    : _baseServices(std::move(services)) {
    CurrentApplication = this;
}

Application::~Application() {
    // The window and its pages go before the services they hold.
    _window.reset();
}

Application* Application::Current() {
    return CurrentApplication.data();
}

void Application::Quit() {
    ApplicationQuit::Default().Quit();
}

void Application::Start() {
    if (_window) {
        // A second Start throws rather than making another window.
        throw InvalidOperationError("The application has already started.");
    }
    _window = CreateWindow(ActivationState{});
    // A null window from CreateWindow throws before anything is shown or OnStart runs.
    if (!_window) {
        throw InvalidOperationError("The application made no window.");
    }
    _window->show();
    OnStart();
}
