#pragma once

#include "device/IBiometricBackend.h"

#include <memory>

// The device's biometric backend.
class BiometricBackend {
public:
    static std::shared_ptr<IBiometricBackend> Default();
    // Replaces the default backend (tests); nullptr returns to the platform's.
    static void SetDefault(std::shared_ptr<IBiometricBackend> backend);
};
