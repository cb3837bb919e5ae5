/*
 * Checks how four pages behave when the alert presenter throws instead of answering: each shows
 * the thrown message after the shared failure prefix, stays on its location, and leaves the vault
 * or PIN as it was. The test sets a PIN, creates a vault holding Ada, then installs a presenter
 * that counts calls and always throws. Each case opens its page and presses the asking button. It
 * then waits for the status label and checks that exactly one alert was asked for.
 */
#include "AppHarness.h"
#include "FakeContactExchange.h"
#include "PageSteps.h"

#include "model/Contact.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/IContactExchange.h"
#include "services/PinService.h"
#include "services/VaultService.h"
#include "toolkit/AlertPresenter.h"

#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace PageSteps;

namespace {

// The key Ada is stored with; the replace case checks that she still has it.
const QString StoredKey = QStringLiteral("c3RvcmVkIGtleSBvZiBBZGE=");

// A platform that cannot show an alert (no window to show it in, say).
class FailingAlertPresenter : public AlertPresenter {
public:
    QCoro::Task<bool> ShowAsync(QPointer<QWidget>, Alert) override {
        ++Asked;
        throw std::runtime_error(Message.toStdString());
        // This co_return makes the body a coroutine, so the exception travels in the returned task
        // and reaches the page when it awaits the alert.
        co_return false;
    }
    static inline const QString Message = QStringLiteral("No window can show the alert.");
    int Asked = 0;
};

// Every page meets an alert that cannot be shown the same way: the failure is shown like any
// other, after the failure prefix, and nothing that accepting would do happens.
TEST(AlertFailureTest, AnAlertThatCannotBeShownIsAFailureAndAcceptsNothing) {
    AppHarness app;
    app.ReplaceServices([](ServiceCollection& services) {
        // The fake exchange lets the receive case hand the page a card through DeliverCard.
        services.AddSingleton<IContactExchange, FakeContactExchange>();
    });
    app.Start();
    const auto vault = app.Service<VaultService>();
    const auto pins = app.Service<PinService>();
    RunSync(pins->SetPinAsync(QStringLiteral("2468")));
    RunSync(vault->CreateAsync(QStringLiteral("alert fails 1")));
    auto ada = std::make_shared<Contact>();
    ada->Name = QStringLiteral("Ada");
    ada->Key = StoredKey;
    RunSync(vault->AddOrUpdateAsync(ada));
    auto failing = std::make_shared<FailingAlertPresenter>();
    AlertPresenter::SetDefault(failing);

    const struct {
        const char* Case;
        std::function<void()> Act; // opens the page and asks
        std::function<bool()> Unchanged;
    } cases[] = {
        {"delete contact",
         [&] {
             app.GoTo(Routes::Absolute(Routes::Contacts));
             app.GoTo(Routes::ContactDetail + "?name=Ada");
             ClickButton(app.Shell().CurrentPage(), "DeleteButton");
         },
         [&] { return vault->Get("Ada") != nullptr; }},
        {"replace a contact",
         [&] {
             app.GoTo(Routes::Absolute(Routes::Contacts));
             app.GoTo(Routes::NewContact);
             TypeInto(LineEntry(app.Shell().CurrentPage(), "NameEntry"), "Ada");
             // Saving a new contact under the existing name Ada asks before replacing; refusing
             // leaves her stored key in place.
             ClickButton(app.Shell().CurrentPage(), "SaveButton");
         },
         [&] { return vault->Get("Ada")->Key == StoredKey; }},
        {"reset the PIN",
         [&] {
             app.GoTo(Routes::Absolute(Routes::Unlock));
             ClickButton(app.Shell().CurrentPage(), "ResetButton");
         },
         [&] { return RunSync(pins->HasPinAsync()); }},
        {"save a received card into a locked vault",
         [&] {
             app.GoTo(Routes::Absolute(Routes::Contacts));
             app.GoTo(Routes::ReceiveContact);
             auto exchange =
                 std::dynamic_pointer_cast<FakeContactExchange>(app.Service<IContactExchange>());
             ASSERT_TRUE(exchange->DeliverCard({"Bea", VaultService::GenerateKey()}));
             // Locked after the card arrives, so saving reaches the question about the locked
             // vault.
             vault->Lock();
             ClickButton(app.Shell().CurrentPage(), "SaveButton");
         },
         [&] {
             // Unlocks with the same password so that Get can see whether Bea was saved.
             RunSync(vault->UnlockAsync(QStringLiteral("alert fails 1")));
             return vault->Get("Bea") == nullptr;
         }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        // Taken before acting, so that asked + 1 proves the failing presenter was asked exactly
        // once in this case.
        const int asked = failing->Asked;
        item.Act();
        ContentPage* page = app.Shell().CurrentPage();
        const QString location = app.Shell().CurrentLocation();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return Shown(page, "StatusLabel") ==
                   SharedTexts::FailurePrefix + FailingAlertPresenter::Message;
        })) << Shown(page, "StatusLabel").toStdString();
        EXPECT_EQ(failing->Asked, asked + 1);
        // Lets any queued navigation run before the location is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(app.Shell().CurrentLocation(), location);
        EXPECT_TRUE(item.Unchanged());
    }
    // The default presenter is process-wide, so it is put back to the harness's scripted alerts
    // for later tests.
    AlertPresenter::SetDefault(app.Fakes().Alerts);
}

} // namespace
