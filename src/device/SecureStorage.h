#pragma once

#include "device/ISecureStorage.h"

#include <memory>

// The device's secure storage: the user's keyring, under the service name below.
class SecureStorage {
public:
    static inline const QString ServiceName = QStringLiteral("Tovrani");

    // Callers keep the returned pointer across their awaits, so a later override cannot
    // pull the store from under a running operation.
    static std::shared_ptr<ISecureStorage> Default();
    // Replaces the default store (tests); nullptr returns to the keyring.
    static void SetDefault(std::shared_ptr<ISecureStorage> storage);
};
