/*
 * Keeps one replaceable process-wide instance. The real implementation never prompts, so checking
 * and requesting give the same answer, taken from the current list of video inputs.
 */
#include "device/CameraPermission.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace {
std::shared_ptr<CameraPermission>& Slot() {
    static std::shared_ptr<CameraPermission> instance = std::make_shared<CameraPermission>();
    return instance;
}

PermissionStatus DesktopStatus() {
    // Granted when at least one video input exists, Disabled when the list is empty.
    return QMediaDevices::videoInputs().isEmpty() ? PermissionStatus::Disabled
                                                  : PermissionStatus::Granted;
}
} // namespace

CameraPermission& CameraPermission::Default() {
    return *Slot();
}

void CameraPermission::SetDefault(std::shared_ptr<CameraPermission> permission) {
    Slot() = permission ? std::move(permission) : std::make_shared<CameraPermission>();
}

QCoro::Task<PermissionStatus> CameraPermission::CheckStatusAsync() {
    co_return DesktopStatus();
}

QCoro::Task<PermissionStatus> CameraPermission::RequestAsync() {
    co_return DesktopStatus();
}
