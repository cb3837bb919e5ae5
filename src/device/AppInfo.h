#pragma once

#include <QString>
#include <optional>

// The installed application's version and build texts. They are compiled in; tests can
// replace them to play an older or a newer installation.
class AppInfo {
public:
    AppInfo() = delete;

    static QString VersionString();
    static QString BuildString();

    // Replaces the texts answered above until reset; std::nullopt keeps the compiled-in one.
    static void SetTestOverride(std::optional<QString> version, std::optional<QString> build);
    static void ResetTestOverride();
};
