/*
 * Test harness that builds the application from its own service registrations, lets a test replace
 * services, starts it and waits for the shell's start navigation. Shell lookups throw until the
 * main window shows a shell, so Start must run before GoTo or WaitForLocation. Teardown answers
 * pending alerts with false, pumps events, then destroys the application.
 */
#include "AppHarness.h"

#include "app/AppShell.h"
#include "app/MauiProgram.h"
#include "toolkit/ApplicationBuilder.h"

#include <QScopeGuard>

#include <stdexcept>

AppHarness::AppHarness(SecureStorageKind storage) {
    // Only the Fake kind installs the scoped storage over _storage.
    if (storage == SecureStorageKind::Fake) {
        _scopedStorage.emplace(_storage);
    }
}

AppHarness::~AppHarness() {
    // Let handlers waiting on an open alert finish before their pages go.
    while (_fakes.Alerts->Answer(false)) {
    }
    // Runs handlers queued by the answered alerts before the application is destroyed.
    QCoreApplication::processEvents();
    _application.reset();
}

void AppHarness::Start() {
    // The application's own registrations, then the test's, which replace them.
    ApplicationBuilder builder = MauiProgram::CreateBuilder();
    if (_replaceServices) {
        _replaceServices(builder.Services());
    }
    _application = builder.Build();
    _application->Start();
    auto* shell = qobject_cast<AppShell*>(&Shell());
    // Throws if the page is not an AppShell or navigation stays unfinished within the default
    // wait.
    if (shell == nullptr || !QTest::qWaitFor([shell] { return shell->IsStartNavigationDone(); })) {
        throw std::runtime_error("The start navigation did not finish.");
    }
}

::Shell& AppHarness::Shell() {
    if (!_application || !_application->App() || !_application->App()->MainWindow()) {
        throw std::runtime_error("The application has not started.");
    }
    auto* shell = qobject_cast<::Shell*>(_application->App()->MainWindow()->Page());
    if (shell == nullptr) {
        throw std::runtime_error("The window does not show a shell.");
    }
    return *shell;
}

void AppHarness::GoTo(const QString& address) {
    RunSync(Shell().GoToAsync(address));
}

bool AppHarness::WaitForLocation(const QString& location, int timeoutMs) {
    // Shell() is called on every poll, so this throws when not started; a timeout returns false.
    return QTest::qWaitFor([&] { return Shell().CurrentLocation() == location; }, timeoutMs);
}
