#pragma once

#include <QCoroTask>
#include <QUrl>
#include <memory>

// Hands an address to the system to open (the browser for a web address). Pages use
// Launcher::Default(); tests put a fake in its place.
class Launcher {
public:
    virtual ~Launcher() = default;
    static Launcher& Default();
    // Replaces the default instance; nullptr restores the system one.
    static void SetDefault(std::shared_ptr<Launcher> launcher);

    // Answers whether the system took the address. An invalid address is an ArgumentError.
    virtual QCoro::Task<bool> OpenAsync(QUrl address);
};
