#pragma once

#include "device/BiometricBackend.h"
#include "device/IBiometricBackend.h"

#include <QList>
#include <memory>
#include <stdexcept>

// A biometric backend with a scripted availability and prompt outcome, which records the
// requests it was asked to show.
class FakeBiometricBackend : public IBiometricBackend {
public:
    BiometricAvailability Availability = BiometricAvailability::Available;
    BiometricResult Result{BiometricStatus::Succeeded, {}};
    bool ThrowOnAvailability = false;
    bool ThrowOnPrompt = false;
    QString ThrowMessage = QStringLiteral("The biometric service crashed.");
    QList<BiometricRequest> Prompts;

    QCoro::Task<BiometricAvailability> GetAvailabilityAsync() override {
        if (ThrowOnAvailability)
            throw std::runtime_error(ThrowMessage.toStdString());
        co_return Availability;
    }

    QCoro::Task<BiometricResult> AuthenticateAsync(BiometricRequest request) override {
        Prompts << request;
        if (ThrowOnPrompt)
            throw std::runtime_error(ThrowMessage.toStdString());
        // A copy: QCoro moves from a non-const lvalue that is co_returned.
        BiometricResult result = Result;
        co_return result;
    }
};

// Puts a backend in place of the platform's for the life of the object.
class ScopedBiometricBackend {
public:
    explicit ScopedBiometricBackend(std::shared_ptr<IBiometricBackend> backend) {
        BiometricBackend::SetDefault(std::move(backend));
    }
    ~ScopedBiometricBackend() { BiometricBackend::SetDefault(nullptr); }
    ScopedBiometricBackend(const ScopedBiometricBackend&) = delete;
    ScopedBiometricBackend& operator=(const ScopedBiometricBackend&) = delete;
};
