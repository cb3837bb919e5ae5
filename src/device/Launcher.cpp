/*
 * Keeps one process-wide Launcher in a function-local static that SetDefault can replace, and
 * hands absolute addresses to the desktop services to open.
 */
#include "device/Launcher.h"

#include "core/ArgumentError.h"

#include <QDesktopServices>

namespace {
std::shared_ptr<Launcher>& Slot() {
    static std::shared_ptr<Launcher> instance = std::make_shared<Launcher>();
    return instance;
}
} // namespace

Launcher& Launcher::Default() {
    return *Slot();
}

void Launcher::SetDefault(std::shared_ptr<Launcher> launcher) {
    Slot() = launcher ? std::move(launcher) : std::make_shared<Launcher>();
}

QCoro::Task<bool> Launcher::OpenAsync(QUrl address) {
    // An address without a scheme, such as "page.html", is relative and gives the system nothing
    // to act on, so it fails here.
    if (!address.isValid() || address.isRelative()) {
        throw ArgumentError("Not an address that can be opened: " +
                            address.toString().toStdString());
    }
    co_return QDesktopServices::openUrl(address);
}
