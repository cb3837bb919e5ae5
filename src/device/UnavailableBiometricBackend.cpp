/*
 * Answers every availability query with NotAvailable and every authentication with Failed and the
 * fixed message, without showing any prompt.
 */
#include "device/UnavailableBiometricBackend.h"

QCoro::Task<BiometricAvailability> UnavailableBiometricBackend::GetAvailabilityAsync() {
    co_return BiometricAvailability::NotAvailable;
}

QCoro::Task<BiometricResult> UnavailableBiometricBackend::AuthenticateAsync(BiometricRequest) {
    co_return BiometricResult{BiometricStatus::Failed, NotAvailableMessage};
}
