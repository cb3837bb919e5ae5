#pragma once

#include <QtGlobal>

// Whether the device can run a biometrics-only check now.
enum class BiometricAvailability : qint32 {
    Available = 1,
    // No hardware, nothing enrolled, locked out, or the platform refuses.
    NotAvailable = 2,
};
