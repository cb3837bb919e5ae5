/*
 * Keeps one replaceable process-wide instance. Passing null to SetDefault installs a fresh real
 * one, so Default never dereferences null.
 */
#include "device/ApplicationQuit.h"

#include <QCoreApplication>

namespace {
std::shared_ptr<ApplicationQuit>& Slot() {
    static std::shared_ptr<ApplicationQuit> instance = std::make_shared<ApplicationQuit>();
    return instance;
}
} // namespace

ApplicationQuit& ApplicationQuit::Default() {
    return *Slot();
}

void ApplicationQuit::SetDefault(std::shared_ptr<ApplicationQuit> quit) {
    Slot() = quit ? std::move(quit) : std::make_shared<ApplicationQuit>();
}

void ApplicationQuit::Quit() {
    QCoreApplication::quit();
}
