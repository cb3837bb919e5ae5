#pragma once

#include <QtGlobal>

// The outcome of one biometric prompt.
enum class BiometricStatus : qint32 {
    // Every end in which the platform did not confirm the user (no match, cancel, fallback,
    // lockout, not available, error).
    Failed = 2,
    Succeeded = 4,
};
