#pragma once

#include "device/BiometricStatus.h"

#include <QString>

struct BiometricResult {
    BiometricStatus Status = BiometricStatus::Failed;
    // Empty on success; on failure the platform's description, where it gives one.
    QString ErrorMessage;
};
