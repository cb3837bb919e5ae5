/*
 * Makes the application object from the factory on the first Start and throws on a second; Run
 * starts it and then enters the Qt event loop.
 */
#include "toolkit/ToolkitApplication.h"

#include "core/InvalidOperationError.h"

#include <QApplication>

ToolkitApplication::ToolkitApplication(std::shared_ptr<ServiceProvider> services,
                                       ApplicationFactory factory)
    : _services(std::move(services)), _factory(std::move(factory)) {}

ToolkitApplication::~ToolkitApplication() {
    // The application object goes first, so that any deletions it defers are among those flushed
    // next.
    _application.reset();
    // Pages removed by the last navigations are still waiting for their deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ToolkitApplication::Start() {
    if (_application) {
        throw InvalidOperationError("The application has already started.");
    }
    _application = _factory(_services);
    _application->Start();
}

int ToolkitApplication::Run() {
    Start();
    return QApplication::exec();
}
