/*
 * Holds the process-wide backend. Default lazily creates an UnavailableBiometricBackend when none
 * is set, so after SetDefault(nullptr) the next Default call answers one.
 */
#include "device/BiometricBackend.h"

#include "device/UnavailableBiometricBackend.h"

namespace {
std::shared_ptr<IBiometricBackend>& Current() {
    static std::shared_ptr<IBiometricBackend> current;
    return current;
}
} // namespace

std::shared_ptr<IBiometricBackend> BiometricBackend::Default() {
    auto& current = Current();
    if (!current)
        current = std::make_shared<UnavailableBiometricBackend>();
    return current;
}

void BiometricBackend::SetDefault(std::shared_ptr<IBiometricBackend> backend) {
    Current() = std::move(backend);
}
