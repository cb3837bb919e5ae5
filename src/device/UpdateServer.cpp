/*
 * Keeps the test prefix in a function-local static optional, where an empty optional means no
 * override is set.
 */
#include "device/UpdateServer.h"

namespace {
std::optional<QString>& Slot() {
    static std::optional<QString> prefix;
    return prefix;
}
} // namespace

std::optional<QString> UpdateServer::PrefixOverride() {
    return Slot();
}

void UpdateServer::SetTestOverride(QString prefix) {
    Slot() = std::move(prefix);
}

void UpdateServer::ResetTestOverride() {
    Slot().reset();
}
