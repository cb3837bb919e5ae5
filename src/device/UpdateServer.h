#pragma once

#include <QString>
#include <optional>

// Where the update checks ask for their manifest. The application's own address is the
// update service's; tests aim every check at a server of their own.
class UpdateServer {
public:
    UpdateServer() = delete;

    // The address prefix that replaces the application's, while a test override is set.
    static std::optional<QString> PrefixOverride();

    static void SetTestOverride(QString prefix);
    static void ResetTestOverride();
};
