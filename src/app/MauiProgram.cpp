/*
 * Assembles the application: it registers the library's compiled-in resources, then configures an
 * ApplicationBuilder with the App class, the barcode reader, two fonts read from those resources
 * and the service registrations. CreateMauiApp builds the result. Services are registered as
 * singletons and pages as transients, and each page lists in Args the registered services it is
 * constructed from.
 */
#include "app/MauiProgram.h"

#include "app/App.h"
#include "app/AppShell.h"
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
#include "pages/UnlockPage/UnlockPage.h"
#include "pages/VaultUnlockPage/VaultUnlockPage.h"
#include "services/IContactExchange.h"
#include "services/NullContactExchange.h"
#include "services/PinService.h"
#include "services/TextCipherService.h"
#include "services/VaultService.h"
#include "toolkit/ApplicationBuilder.h"

// The resources of this static library are registered by hand (outside any namespace).
static void InitialiseAppResources() {
    // Q_INIT_RESOURCE takes the base name of the library's resource file and must be called from
    // outside any namespace; until it runs, the ':/fonts/' paths cannot be found.
    Q_INIT_RESOURCE(app);
}

std::unique_ptr<ToolkitApplication> MauiProgram::CreateMauiApp() {
    return CreateBuilder().Build();
}

ApplicationBuilder MauiProgram::CreateBuilder() {
    // This runs first so that the resource paths handed to AddFont below can be resolved.
    InitialiseAppResources();
    auto builder = ApplicationBuilder::CreateBuilder();
    builder.UseApplication<App>();
    builder.UseBarcodeReader();
    builder.AddFont(BodyFontFile, QStringLiteral("BodyFont"));
    builder.AddFont(SecondaryFontFile, QStringLiteral("SecondaryFont"));

    ServiceCollection& services = builder.Services();
    services.AddSingleton<VaultService>();
    services.AddSingleton<TextCipherService>();
    services.AddSingleton<PinService>();
    services.AddSingleton<NullContactExchange>();
    // The contact-exchange pages ask for the interface, so this line decides which implementation
    // SendContactPage and ReceiveContactPage receive.
    services.AddSingleton<IContactExchange, NullContactExchange>();
    // Transient means a new instance is made for each request, built from the listed registered
    // services.
    services.AddTransient<AppShell, Args<PinService>>();
    services.AddTransient<MessagePage, Args<TextCipherService, VaultService>>();
    services.AddTransient<ContactListPage, Args<VaultService>>();
    services.AddTransient<NewContactPage, Args<VaultService>>();
    services.AddTransient<ContactDetailPage, Args<VaultService>>();
    services.AddTransient<UnlockPage, Args<PinService>>();
    services.AddTransient<SetupPinPage, Args<PinService>>();
    services.AddTransient<CreatePasswordPage, Args<VaultService>>();
    services.AddTransient<VaultUnlockPage, Args<VaultService>>();
    services.AddTransient<ContactQrPage>();
    services.AddTransient<ScanContactPage, Args<VaultService>>();
    services.AddTransient<SendContactPage, Args<IContactExchange>>();
    services.AddTransient<ReceiveContactPage, Args<IContactExchange, VaultService>>();
    services.AddTransient<AboutPage>();
    return builder;
}
