#pragma once

#include "ApplicationThemeScope.h"
#include "FakeSecureStorage.h"
#include "TestSupport.h"
#include "ToolkitFakes.h"

#include "toolkit/Application.h"
#include "toolkit/ContentPage.h"
#include "toolkit/ServiceCollection.h"
#include "toolkit/ServiceProvider.h"
#include "toolkit/Shell.h"
#include "toolkit/ToolkitApplication.h"

#include <QTest>
#include <functional>
#include <memory>
#include <optional>

// The whole application for page tests: the real composition root with its real services,
// fakes only at the platform edge (ToolkitFakes, an in-memory secure storage), a private
// data directory, the window shown on the offscreen platform.
class AppHarness {
public:
    enum class SecureStorageKind { Fake, RealKeyring };
    // RealKeyring: the session keyring of the test command (only in *KeyringTest.cpp).
    explicit AppHarness(SecureStorageKind storage = SecureStorageKind::Fake);
    ~AppHarness();
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    // Builds the application, shows its window and waits for the start navigation. Set up
    // Storage() (a PIN, failures) before calling it.
    void Start();
    // Registrations made after the composition root's own, replacing them (a fake in place of
    // a service). Call before Start.
    void ReplaceServices(std::function<void(ServiceCollection&)> configure) {
        _replaceServices = std::move(configure);
    }

    ToolkitFakes& Fakes() { return _fakes; }
    FakeSecureStorage& Storage() { return *_storage; }
    const TempDataHome& DataHome() const { return _dataHome; }
    ToolkitApplication& Application() { return *_application; }
    ServiceProvider& Services() { return *_application->Services(); }
    // The one instance the pages receive.
    template <typename T> std::shared_ptr<T> Service() {
        return Services().GetRequiredService<T>();
    }
    ::Shell& Shell();

    // Navigates the shell and waits until it is carried out; a failure is rethrown.
    void GoTo(const QString& address);
    // Waits until the shell stands at location ("//contacts", "//contacts/contact-detail").
    bool WaitForLocation(const QString& location, int timeoutMs = 5000);
    // The visible page if it is a TPage, else null.
    template <typename TPage> TPage* CurrentPage() {
        return qobject_cast<TPage*>(Shell().CurrentPage());
    }
    // Waits until the visible page is a TPage and answers it (null on timeout).
    template <typename TPage> TPage* WaitForPage(int timeoutMs = 5000) {
        const bool shown =
            QTest::qWaitFor([this] { return CurrentPage<TPage>() != nullptr; }, timeoutMs);
        return shown ? CurrentPage<TPage>() : nullptr;
    }

private:
    // The application sets the resources and the sheet; they go with it (a light desktop
    // meanwhile, which the application's dark theme must not follow).
    ApplicationThemeScope _theme;
    TempDataHome _dataHome;
    ToolkitFakes _fakes;
    std::shared_ptr<FakeSecureStorage> _storage = std::make_shared<FakeSecureStorage>();
    std::optional<ScopedSecureStorage> _scopedStorage;
    std::function<void(ServiceCollection&)> _replaceServices;
    std::unique_ptr<ToolkitApplication> _application;
};
