/*
 * Answers the compiled-in version and build texts unless a test override is set. Each override
 * lives in a function-local static and is set or reset together with the other.
 */
#include "device/AppInfo.h"

namespace {

std::optional<QString>& VersionOverride() {
    static std::optional<QString> value;
    return value;
}

std::optional<QString>& BuildOverride() {
    static std::optional<QString> value;
    return value;
}

} // namespace

QString AppInfo::VersionString() {
    return VersionOverride().value_or(QStringLiteral(TOVRANI_VERSION_TEXT));
}

QString AppInfo::BuildString() {
    return BuildOverride().value_or(QStringLiteral(TOVRANI_BUILD_TEXT));
}

void AppInfo::SetTestOverride(std::optional<QString> version, std::optional<QString> build) {
    VersionOverride() = std::move(version);
    BuildOverride() = std::move(build);
}

void AppInfo::ResetTestOverride() {
    SetTestOverride(std::nullopt, std::nullopt);
}
