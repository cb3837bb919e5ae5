#pragma once

#include "toolkit/ServiceProvider.h"
#include "toolkit/Window.h"

#include <QObject>
#include <memory>

// What the toolkit knows of the start that asks for a window; nothing is read from it yet.
struct ActivationState {};

// The base of the application object. The toolkit makes it with the service provider, asks
// it once for its window (CreateWindow), shows the window and then calls the start hook.
class Application : public QObject {
    Q_OBJECT
public:
    explicit Application(std::shared_ptr<ServiceProvider> services);
    ~Application() override;

    // The running application object, or null.
    static Application* Current();

    const std::shared_ptr<ServiceProvider>& Services() const { return _baseServices; }
    Window* MainWindow() const { return _window.get(); }

    // Ends the application (through the ApplicationQuit facade).
    void Quit();

    // Called by the toolkit once: creates and shows the window, then runs OnStart.
    void Start();

protected:
    virtual std::unique_ptr<Window> CreateWindow(const ActivationState& state) = 0;
    virtual void OnStart() {}

private:
    std::shared_ptr<ServiceProvider> _baseServices;
    std::unique_ptr<Window> _window;
};
