#include "toolkit/ApplicationBuilder.h"

#include "core/InvalidOperationError.h"
#include "toolkit/CameraBarcodeReaderView.h"
#include "toolkit/FontRegistry.h"

namespace {
ApplicationBuilder::ServicesOverride& ServicesOverrideSlot() {
    static ApplicationBuilder::ServicesOverride configure;
    return configure;
}
} // namespace

void ApplicationBuilder::SetServicesOverride(ServicesOverride configure) {
    ServicesOverrideSlot() = std::move(configure);
}

ApplicationBuilder ApplicationBuilder::CreateBuilder() {
    return ApplicationBuilder();
}

ApplicationBuilder& ApplicationBuilder::UseBarcodeReader() {
    CameraBarcodeReaderView::RegisterTypes();
    return *this;
}

ApplicationBuilder& ApplicationBuilder::AddFont(const QString& file, const QString& alias) {
    _fonts.append({file, alias});
    return *this;
}

std::unique_ptr<ToolkitApplication> ApplicationBuilder::Build() {
    if (!_factory) {
        throw InvalidOperationError("No application class was given to the builder.");
    }
    for (const auto& [file, alias] : std::as_const(_fonts)) {
        FontRegistry::AddFont(file, alias);
    }
    if (const ServicesOverride& configure = ServicesOverrideSlot()) {
        configure(_services);
    }
    return std::make_unique<ToolkitApplication>(_services.BuildServiceProvider(), _factory);
}
