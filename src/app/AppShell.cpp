/*
 * Builds the application's navigation shell: its title and top-level items, then the full route
 * table, then a detached start navigation. That navigation asks the PIN service whether a PIN
 * exists and goes to the unlock page if one does, or to PIN set-up if not.
 */
#include "app/AppShell.h"

#include "pages/AboutPage/AboutPage.h"
#include "pages/ContactDetailPage/ContactDetailPage.h"
#include "pages/ContactListPage/ContactListPage.h"
#include "pages/ContactQrPage/ContactQrPage.h"
#include "pages/CreatePasswordPage/CreatePasswordPage.h"
#include "pages/MessagePage/MessagePage.h"
#include "pages/NewContactPage/NewContactPage.h"
#include "pages/PageColors.h"
#include "pages/ReceiveContactPage/ReceiveContactPage.h"
#include "pages/Routes.h"
#include "pages/ScanContactPage/ScanContactPage.h"
#include "pages/SendContactPage/SendContactPage.h"
#include "pages/SetupPinPage/SetupPinPage.h"
#include "pages/SharedTexts.h"
#include "pages/UnlockPage/UnlockPage.h"
#include "pages/VaultUnlockPage/VaultUnlockPage.h"
#include "services/PinService.h"
#include "toolkit/StartDetached.h"

#include <QPointer>
#include <QScopeGuard>

namespace {
const QString MessageIcon = QStringLiteral(":/icons/message.svg");
}

AppShell::AppShell(std::shared_ptr<PinService> pinService) {
    // Items are added before the PIN service is stored; nothing in InitializeComponent reads it.
    InitializeComponent();
    _pinService = std::move(pinService);
    // Every route, the six items included, in the registry's order.
    RegisterRoute<UnlockPage>(Routes::Unlock);
    RegisterRoute<SetupPinPage>(Routes::SetupPin);
    RegisterRoute<MessagePage>(Routes::Message);
    RegisterRoute<CreatePasswordPage>(Routes::CreateVault);
    RegisterRoute<VaultUnlockPage>(Routes::VaultUnlock);
    RegisterRoute<ContactListPage>(Routes::Contacts);
    RegisterRoute<NewContactPage>(Routes::NewContact);
    RegisterRoute<ContactDetailPage>(Routes::ContactDetail);
    RegisterRoute<SendContactPage>(Routes::SendContact);
    RegisterRoute<ReceiveContactPage>(Routes::ReceiveContact);
    RegisterRoute<AboutPage>(Routes::About);
    RegisterRoute<ContactQrPage>(Routes::ContactQr);
    RegisterRoute<ScanContactPage>(Routes::ScanContact);
    // Last, so that the stored PIN service and every route exist by the time the task reads the
    // one and navigates by the other.
    StartDetached(NavigateToStartPage(), QStringLiteral("The start navigation"));
}

void AppShell::InitializeComponent() {
    SetTitle(SharedTexts::AppName);
    AddItem(ShellItem::PageItem<UnlockPage>(Routes::Unlock));
    AddItem(ShellItem::PageItem<SetupPinPage>(Routes::SetupPin));
    AddItem(ShellItem::PageItem<CreatePasswordPage>(Routes::CreateVault));
    AddItem(ShellItem::PageItem<VaultUnlockPage>(Routes::VaultUnlock));
    // Only the message and contact list items carry titles, and only the message item has an icon.
    AddItem(
        ShellItem::ContainerItem<MessagePage>(Routes::Message, SharedTexts::AppName, MessageIcon));
    AddItem(
        ShellItem::ContainerItem<ContactListPage>(Routes::Contacts, SharedTexts::ContactsTitle));
}

// Built anew on each call; the tab-bar foreground and title take the same PageColors::Success()
// value.
QList<QPair<QString, QColor>> AppShell::ShellColours() {
    return {
        {QStringLiteral("BackgroundColor"), QColor(PageColors::Background)},
        {QStringLiteral("ForegroundColor"), QColor(PageColors::Text)},
        {QStringLiteral("TitleColor"), QColor(PageColors::Text)},
        {QStringLiteral("DisabledColor"), QColor(0xFF, 0xFF, 0xFF, 180)},
        {QStringLiteral("UnselectedColor"), QColor(0xFF, 0xFF, 0xFF, 149)},
        {QStringLiteral("TabBarBackgroundColor"), QColor(0x0C, 0x1A, 0x0C)},
        {QStringLiteral("TabBarForegroundColor"), PageColors::Success()},
        {QStringLiteral("TabBarUnselectedColor"), QColor(0x4A, 0x7A, 0x4A)},
        {QStringLiteral("TabBarTitleColor"), PageColors::Success()},
    };
}

QCoro::Task<> AppShell::NavigateToStartPage() {
    // Acts on this shell, not on the current one; reports nothing to the user. Done however it
    // ends: a failure of the fallback escapes to the start that left this task running.
    QPointer<AppShell> self(this);
    // Runs on every exit path (a normal return, an early co_return or an escaping exception) and
    // sets the flag only if the shell still exists.
    const auto done = qScopeGuard([self] {
        if (self) {
            self->_startNavigationDone = true;
        }
    });
    // This local copy keeps the service alive across the wait even if the shell and its member go
    // away.
    const std::shared_ptr<PinService> pinService = _pinService;
    // C++ forbids co_await inside a catch block, so this flag carries the failure out of the
    // handler to the fallback.
    bool failed = false;
    try {
        const bool hasPin = co_await pinService->HasPinAsync();
        if (!self) {
            co_return;
        }
        // A failure here is caught like one in the PIN query and leads to the set-up fallback.
        co_await self->GoToAsync(Routes::Absolute(hasPin ? Routes::Unlock : Routes::SetupPin));
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed && self) {
        // Runs only after a std::exception failure, and only while the shell still exists.
        co_await self->GoToAsync(Routes::Absolute(Routes::SetupPin));
    }
}
