#pragma once

#include <memory>

// Ends the application's event loop. Reached through Application::Quit(); tests put a fake
// in its place so that a quitting page does not end the test program.
class ApplicationQuit {
public:
    virtual ~ApplicationQuit() = default;
    static ApplicationQuit& Default();
    // Replaces the default instance; nullptr restores the real one.
    static void SetDefault(std::shared_ptr<ApplicationQuit> quit);

    virtual void Quit();
};
