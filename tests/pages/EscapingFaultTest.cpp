/*
 * Checks that an exception from a platform service that a page's own click handler does not catch
 * is reported as a warning naming the control, the signal and the page, and that the shell stays
 * where it was. Each case swaps a throwing object in as the default alert presenter or clipboard,
 * clicks the button, waits for the warning, then puts the harness's fake back.
 */
#include "AppHarness.h"
#include "PageSteps.h"
#include "WarningCapture.h"

#include "device/Clipboard.h"
#include "model/Contact.h"
#include "pages/Routes.h"
#include "services/PinService.h"
#include "services/VaultService.h"
#include "toolkit/AlertPresenter.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace PageSteps;

namespace {

// Not a failure any page expects: no page's catch takes it.
struct PlatformFault {};

// Throws from inside its task, standing for an alert presenter that fails when asked to show
// anything.
class FaultyAlerts : public AlertPresenter {
public:
    // The unreachable co_return makes this body a coroutine, so the throw goes to the task's
    // promise and not out of an ordinary call.
    QCoro::Task<bool> ShowAsync(QPointer<QWidget>, Alert) override {
        throw PlatformFault{};
        co_return false;
    }
};

// Same as FaultyAlerts, but for copying text.
class FaultyClipboard : public Clipboard {
public:
    QCoro::Task<> SetTextAsync(QString) override {
        throw PlatformFault{};
        co_return;
    }
};

// What escapes a click handler past its page's own catch is written to standard error under
// the page, the control and the signal, and the application goes on.
TEST(EscapingFaultTest, AFaultThatEscapesAClickHandlerIsReported) {
    AppHarness app;
    app.Start();
    // A PIN, an open vault and the contact Ada give the unlock page and Ada's detail page
    // something to show.
    RunSync(app.Service<PinService>()->SetPinAsync(QStringLiteral("2468")));
    const auto vault = app.Service<VaultService>();
    RunSync(vault->CreateAsync(QStringLiteral("escaping fault 1")));
    auto ada = std::make_shared<Contact>();
    ada->Name = QStringLiteral("Ada");
    ada->Key = VaultService::GenerateKey();
    RunSync(vault->AddOrUpdateAsync(ada));

    const struct {
        const char* Case;
        std::function<void()> Break;
        std::function<void()> Restore;
        QString Address;
        QString Button;
        QString Expected;
    } cases[] = {
        {"an alert", [] { AlertPresenter::SetDefault(std::make_shared<FaultyAlerts>()); },
         [&] { AlertPresenter::SetDefault(app.Fakes().Alerts); }, Routes::Absolute(Routes::Unlock),
         "ResetButton", "Handling ResetButton clicked on UnlockPage failed."},
        {"the clipboard", [] { Clipboard::SetDefault(std::make_shared<FaultyClipboard>()); },
         [&] { Clipboard::SetDefault(app.Fakes().ClipboardFake); },
         Routes::ContactDetail + "?name=Ada", "CopyKeyButton",
         "Handling CopyKeyButton clicked on ContactDetailPage failed."},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        // Going to the contacts root first gives the relative contact-detail address its base.
        app.GoTo(Routes::Absolute(Routes::Contacts));
        app.GoTo(item.Address);
        ContentPage* page = app.Shell().CurrentPage();
        const QString location = app.Shell().CurrentLocation();
        // Created before the service is broken and the button clicked, so that the warning from
        // the click is collected.
        WarningCapture capture;
        item.Break();
        ClickButton(page, item.Button);
        EXPECT_TRUE(QTest::qWaitFor([&] { return capture.Warnings.contains(item.Expected); }))
            << capture.Warnings.join('\n').toStdString();
        // Restoring before the location check leaves the fakes in place for the next case, even
        // when the wait above failed.
        item.Restore();
        // The location unchanged shows that the application went on after the fault.
        EXPECT_EQ(app.Shell().CurrentLocation(), location);
    }
}

} // namespace
