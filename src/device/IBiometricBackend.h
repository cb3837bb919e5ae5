#pragma once

#include "device/BiometricAvailability.h"
#include "device/BiometricRequest.h"
#include "device/BiometricResult.h"

#include <QCoroTask>

// The platform's biometric authentication, for a biometrics-only check (never the device
// passcode instead). A backend may raise errors; the biometric service turns them into
// NotAvailable or Failed.
class IBiometricBackend {
public:
    virtual ~IBiometricBackend() = default;

    virtual QCoro::Task<BiometricAvailability> GetAvailabilityAsync() = 0;
    // Shows the prompt and completes when the platform ends it.
    virtual QCoro::Task<BiometricResult> AuthenticateAsync(BiometricRequest request) = 0;
};
