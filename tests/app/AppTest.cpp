/*
 * Tests the assembled application through AppHarness and the composition root. The cases cover
 * where the start navigation lands for each state of the PIN store, the shown window around the
 * shell, the shell's six items and the pages it keeps, the shell colours, the service
 * registrations and the families of the two fonts. Each case builds its own harness or
 * application, so no state passes between them.
 */
#include "AppHarness.h"

#include "app/AppShell.h"
#include "app/MauiProgram.h"
#include "core/InvalidOperationError.h"
#include "pages/AboutPage/AboutPage.h"
#include "pages/ContactDetailPage/ContactDetailPage.h"
#include "pages/ContactListPage/ContactListPage.h"
#include "pages/ContactQrPage/ContactQrPage.h"
#include "pages/CreatePasswordPage/CreatePasswordPage.h"
#include "pages/MessagePage/MessagePage.h"
#include "pages/NewContactPage/NewContactPage.h"
#include "pages/ReceiveContactPage/ReceiveContactPage.h"
#include "pages/ScanContactPage/ScanContactPage.h"
#include "pages/SendContactPage/SendContactPage.h"
#include "pages/SetupPinPage/SetupPinPage.h"
#include "pages/SharedTexts.h"
#include "pages/UnlockPage/UnlockPage.h"
#include "pages/VaultUnlockPage/VaultUnlockPage.h"
#include "resources/theme/AppResources.h"
#include "services/IContactExchange.h"
#include "services/PinService.h"
#include "services/TextCipherService.h"
#include "services/VaultService.h"
#include "toolkit/FontAliases.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(AppTest, StartNavigationLandsOnUnlockOnlyWhenAPinIsStored) {
    const struct {
        const char* Case;
        bool PinStored;
        bool StoreFails;
        QString Expected;
    } cases[] = {
        {"no PIN", false, false, "//setup-pin"},
        {"PIN stored", true, false, "//unlock"},
        {"unreadable store", true, true, "//setup-pin"},
    };
    // A fresh harness per case, so the storage entries and failure flag of one case never reach
    // the next.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        AppHarness app;
        if (item.PinStored) {
            // Having both the hash and the salt entries is what makes the PIN count as stored and
            // the start land on //unlock.
            app.Storage().Entries.insert(PinService::PinHashKey, "c29tZSBkaWdlc3Q=");
            app.Storage().Entries.insert(PinService::PinSaltKey, "c2FsdA==");
        }
        // With failing reads, stored entries still lead to //setup-pin: an unreadable store is
        // treated like no PIN.
        app.Storage().FailReads = item.StoreFails;
        app.Start();
        EXPECT_EQ(app.Shell().CurrentLocation(), item.Expected);
        // The landing location must also have made its page, not just recorded the route.
        EXPECT_NE(app.Shell().CurrentPage(), nullptr);
    }
}

TEST(AppTest, TheApplicationStartsWithTheShellInItsShownWindow) {
    AppHarness app;
    app.Start();
    Window* window = app.Application().App()->MainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(qobject_cast<AppShell*>(window->Page()), nullptr);
    EXPECT_EQ(window->windowTitle(), SharedTexts::AppName);
    // The shell that Shell::Current reports is the one in this window.
    EXPECT_EQ(Shell::Current(), window->Page());
    // One start per application: the window and the start hook are not made again.
    EXPECT_THROW(app.Application().Start(), InvalidOperationError);
}

TEST(AppTest, TheShellHoldsSixItemsInOrderAndKeepsTheirPages) {
    AppHarness app;
    app.Start();
    const auto& items = app.Shell().Items();
    const QStringList routes = {"unlock",       "setup-pin", "create-vault",
                                "vault-unlock", "message",   "contacts"};
    // Six items: the first four are single pages kept out of the flyout, and the last two are
    // flyout containers.
    ASSERT_EQ(items.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(routes[i].toStdString());
        EXPECT_EQ(items[i].Route, routes[i]);
        EXPECT_EQ(items[i].ItemKind, i < 4 ? ShellItem::Kind::Page : ShellItem::Kind::Container);
        EXPECT_EQ(items[i].FlyoutEnabled, i >= 4);
    }
    EXPECT_EQ(items[4].Title, SharedTexts::AppName);
    EXPECT_EQ(items[5].Title, SharedTexts::ContactsTitle);
    // The message item's icon path must load into a non-null 24 by 24 pixmap.
    EXPECT_FALSE(QIcon(items[4].IconPath).pixmap(24, 24).isNull());

    app.GoTo("//message");
    // A QPointer reads null if the page is deleted, so the final check fails instead of comparing
    // against a freed address.
    QPointer<ContentPage> message = app.Shell().CurrentPage();
    auto* title = app.Shell().findChild<QLabel*>("ShellTitleLabel");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), SharedTexts::AppName);
    // An open vault, so that the contact list stays shown.
    RunSync(app.Service<VaultService>()->CreateAsync("vault password"));
    app.GoTo("//contacts");
    // The chrome's title follows the current item's title.
    EXPECT_EQ(title->text(), SharedTexts::ContactsTitle);
    app.GoTo("//message");
    // Going back yields the very same page object, so the shell keeps item pages instead of making
    // them again.
    EXPECT_EQ(app.Shell().CurrentPage(), message.data());
}

TEST(AppTest, ShellColoursHoldsTheNineColoursInOrder) {
    // The tab bar's green is the theme's.
    ApplicationThemeScope theme;
    // Builds the resources under the theme scope that the colours are read from.
    AppResources::Build();
    const QList<QPair<QString, QString>> expected = {
        {"BackgroundColor", "#ff0a1a0a"},
        {"ForegroundColor", "#ffd0f0d0"},
        {"TitleColor", "#ffd0f0d0"},
        {"DisabledColor", "#b4ffffff"},
        {"UnselectedColor", "#95ffffff"},
        {"TabBarBackgroundColor", "#ff0c1a0c"},
        {"TabBarForegroundColor", "#ff00c853"},
        {"TabBarUnselectedColor", "#ff4a7a4a"},
        {"TabBarTitleColor", "#ff00c853"},
    };
    QList<QPair<QString, QString>> actual;
    for (const auto& [property, colour] : AppShell::ShellColours()) {
        // Compared as #AARRGGBB strings, so a change in alpha fails the test as well.
        actual.append({property, colour.name(QColor::HexArgb)});
    }
    EXPECT_EQ(actual, expected);
}

TEST(AppTest, TheCompositionRootSuppliesEveryRegisteredTypeAndOneInstanceOfEachService) {
    ToolkitFakes fakes;
    auto application = MauiProgram::CreateMauiApp();
    ServiceProvider& services = *application->Services();
    const QList<std::type_index> types = services.RegisteredTypes();
    // The required list names 18 types, so one of the 19 registrations is counted here but not
    // named.
    EXPECT_EQ(types.size(), 19);
    const std::type_index required[] = {
        typeid(VaultService),     typeid(TextCipherService),  typeid(PinService),
        typeid(IContactExchange), typeid(AppShell),           typeid(MessagePage),
        typeid(ContactListPage),  typeid(NewContactPage),     typeid(ContactDetailPage),
        typeid(UnlockPage),       typeid(SetupPinPage),       typeid(CreatePasswordPage),
        typeid(VaultUnlockPage),  typeid(ContactQrPage),      typeid(ScanContactPage),
        typeid(SendContactPage),  typeid(ReceiveContactPage), typeid(AboutPage),
    };
    for (const std::type_index& type : required) {
        EXPECT_TRUE(types.contains(type)) << type.name();
    }
    for (const std::type_index& type : types) {
        SCOPED_TRACE(type.name());
        // Each registered type must resolve, not merely be registered.
        EXPECT_NE(services.GetRequiredService(type), nullptr);
    }
    // Asking twice gives the same pointer, so PinService and VaultService are single instances.
    EXPECT_EQ(services.GetRequiredService<PinService>(), services.GetRequiredService<PinService>());
    EXPECT_EQ(services.GetRequiredService<VaultService>(),
              services.GetRequiredService<VaultService>());
    // The shell is made anew for each window; its pages come from the same provider.
    EXPECT_NE(services.CreateRequiredService<AppShell>(), nullptr);
}

TEST(AppTest, TheTwoFontsAreRegisteredUnderTheirAliases) {
    ToolkitFakes fakes;
    auto application = MauiProgram::CreateMauiApp();
    QTemporaryDir dir;
    const struct {
        QString Alias;
        QString File;
    } cases[] = {{"BodyFont", MauiProgram::BodyFontFile},
                 {"SecondaryFont", MauiProgram::SecondaryFontFile}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Alias.toStdString());
        // The family as the font file's own tables name it, read by fontconfig.
        const QString copy = dir.filePath(QFileInfo(item.File).fileName());
        ASSERT_TRUE(QFile::copy(item.File, copy));
        // The format prints only the first family name that the font file declares.
        const ProcessResult query = RunTool("fc-query", {"--format=%{family[0]}", copy});
        ASSERT_EQ(query.ExitCode, 0) << query.StdErr.toStdString();
        // The alias must resolve to exactly the family fontconfig reads from the file itself.
        EXPECT_EQ(FontAliases::Resolve(item.Alias), QString::fromUtf8(query.StdOut));
    }
}

} // namespace
