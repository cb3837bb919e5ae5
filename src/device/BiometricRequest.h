#pragma once

#include <QString>

// The texts of one biometric prompt.
struct BiometricRequest {
    QString Title;
    QString Subtitle;
    // The reason for the check; the one text shown where the prompt has room for only one.
    QString Description;
    // The button by which the user gives up the check in favour of the PIN.
    QString FallbackTitle;
    QString CancelTitle;
};
