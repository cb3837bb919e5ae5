#pragma once

#include "model/UpdatePlatformEntry.h"

#include <optional>

// The download entries of the update manifest; only this platform's entry is used.
struct UpdateDownloads {
    std::optional<UpdatePlatformEntry> OtherPlatform;
    std::optional<UpdatePlatformEntry> ThisPlatform;
};
