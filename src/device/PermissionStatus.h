#pragma once

// What the platform answers about one permission.
enum class PermissionStatus {
    Unknown, // not yet asked
    Denied,
    Disabled, // the facility is switched off or missing on this device
    Granted,
    Restricted,
    Limited,
};
