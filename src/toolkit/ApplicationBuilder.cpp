/*
 * Gathers the application factory, the fonts and the service registrations, and Build turns them
 * into a ToolkitApplication.
 */
#include "toolkit/ApplicationBuilder.h"

#include "core/InvalidOperationError.h"
#include "toolkit/CameraBarcodeReaderView.h"
#include "toolkit/FontRegistry.h"

ApplicationBuilder ApplicationBuilder::CreateBuilder() {
    return ApplicationBuilder();
}

ApplicationBuilder& ApplicationBuilder::UseBarcodeReader() {
    // Registers the types at the moment of this call, not at Build.
    CameraBarcodeReaderView::RegisterTypes();
    return *this;
}

ApplicationBuilder& ApplicationBuilder::AddFont(const QString& file, const QString& alias) {
    _fonts.append({file, alias});
    return *this;
}

std::unique_ptr<ToolkitApplication> ApplicationBuilder::Build() {
    // Without UseApplication, Build throws before any font is registered.
    if (!_factory) {
        throw InvalidOperationError("No application class was given to the builder.");
    }
    // Fonts are registered in the order AddFont received them, on every call to Build.
    for (const auto& [file, alias] : std::as_const(_fonts)) {
        FontRegistry::AddFont(file, alias);
    }
    return std::make_unique<ToolkitApplication>(_services.BuildServiceProvider(), _factory);
}
