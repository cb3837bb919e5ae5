#pragma once

#include <QString>
#include <optional>

// One platform's download in the update manifest.
struct UpdatePlatformEntry {
    std::optional<QString> Url = QString();
    std::optional<QString> Info = QString();
};
