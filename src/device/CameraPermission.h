#pragma once

#include "device/PermissionStatus.h"

#include <QCoroTask>
#include <memory>

// Access to the camera. Pages use CameraPermission::Default(); tests put a fake in its place.
//
// The Linux desktop has no camera permission of its own: any program of the user may open a
// camera device. So the desktop answers granted when there is a camera to use and disabled
// when there is none, and asking changes nothing.
class CameraPermission {
public:
    virtual ~CameraPermission() = default;
    static CameraPermission& Default();
    // Replaces the default instance; nullptr restores the platform's.
    static void SetDefault(std::shared_ptr<CameraPermission> permission);

    virtual QCoro::Task<PermissionStatus> CheckStatusAsync();
    // May ask the user where the platform does; answers the status afterwards.
    virtual QCoro::Task<PermissionStatus> RequestAsync();
};
