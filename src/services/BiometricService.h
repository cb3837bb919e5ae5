#pragma once

#include "device/BiometricAvailability.h"
#include "device/BiometricRequest.h"
#include "device/BiometricResult.h"

#include <QCoroTask>

// Bridge to the device's biometric backend. Reports every failure of the platform as
// NotAvailable or Failed and never raises.
class BiometricService {
public:
    BiometricService() = delete;

    static QCoro::Task<BiometricAvailability> GetAvailabilityAsync();
    static QCoro::Task<BiometricResult> AuthenticateAsync(BiometricRequest request);
};
