/*
 * Holds the process's store in a function-local static that Default fills lazily with a keyring
 * store, so a null SetDefault makes the next Default build a fresh one.
 */
#include "device/SecureStorage.h"

#include "device/KeychainSecureStorage.h"

namespace {
std::shared_ptr<ISecureStorage>& Current() {
    static std::shared_ptr<ISecureStorage> current;
    return current;
}
} // namespace

std::shared_ptr<ISecureStorage> SecureStorage::Default() {
    auto& current = Current();
    if (!current)
        current = std::make_shared<KeychainSecureStorage>(ServiceName);
    return current;
}

void SecureStorage::SetDefault(std::shared_ptr<ISecureStorage> storage) {
    Current() = std::move(storage);
}
