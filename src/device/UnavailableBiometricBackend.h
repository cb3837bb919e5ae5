#pragma once

#include "device/IBiometricBackend.h"

// The backend of platforms without a biometric interface for this application (the Linux
// desktop): never available, and it never shows a prompt.
class UnavailableBiometricBackend : public IBiometricBackend {
public:
    static inline const QString NotAvailableMessage =
        QStringLiteral("Biometric authentication is not available on this device.");

    QCoro::Task<BiometricAvailability> GetAvailabilityAsync() override;
    QCoro::Task<BiometricResult> AuthenticateAsync(BiometricRequest request) override;
};
