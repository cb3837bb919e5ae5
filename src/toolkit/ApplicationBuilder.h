#pragma once

#include "toolkit/ServiceCollection.h"
#include "toolkit/ToolkitApplication.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

// Builds the application: its class, the fonts, the service registrations.
class ApplicationBuilder {
public:
    // With the toolkit's defaults (Qt's own: nothing to switch on today).
    static ApplicationBuilder CreateBuilder();

    // The application class, made with the service provider:
    // TApp(std::shared_ptr<ServiceProvider>).
    template <typename TApp> ApplicationBuilder& UseApplication() {
        _factory = [](std::shared_ptr<ServiceProvider> services) -> std::unique_ptr<Application> {
            return std::make_unique<TApp>(std::move(services));
        };
        return *this;
    }

    // The barcode reader's camera view: its detection event may then be delivered queued.
    ApplicationBuilder& UseBarcodeReader();

    // A font file (a resource path works) under an alias, registered by Build in this order.
    ApplicationBuilder& AddFont(const QString& file, const QString& alias);

    ServiceCollection& Services() { return _services; }

    std::unique_ptr<ToolkitApplication> Build();

private:
    ApplicationBuilder() = default;
    ServiceCollection _services;
    QList<QPair<QString, QString>> _fonts;
    ToolkitApplication::ApplicationFactory _factory;
};
