/*
 * Calls the device's default biometric backend and turns every exception into a plain answer.
 * Callers therefore see only an availability value or a Succeeded or Failed result.
 */
#include "services/BiometricService.h"

#include "device/BiometricBackend.h"

#include <exception>

QCoro::Task<BiometricAvailability> BiometricService::GetAvailabilityAsync() {
    try {
        const auto backend = BiometricBackend::Default();
        co_return co_await backend->GetAvailabilityAsync();
    } catch (...) {
        co_return BiometricAvailability::NotAvailable;
    }
}

QCoro::Task<BiometricResult> BiometricService::AuthenticateAsync(BiometricRequest request) {
    BiometricResult result;
    try {
        const auto backend = BiometricBackend::Default();
        result = co_await backend->AuthenticateAsync(std::move(request));
    } catch (const std::exception& error) {
        result = BiometricResult{BiometricStatus::Failed, QString::fromUtf8(error.what())};
    } catch (...) {
        result = BiometricResult{};
    }
    // Any status other than Succeeded becomes Failed and keeps its message. A success drops any
    // message the backend sent.
    if (result.Status == BiometricStatus::Succeeded)
        result.ErrorMessage.clear();
    else
        result.Status = BiometricStatus::Failed;
    co_return result;
}
