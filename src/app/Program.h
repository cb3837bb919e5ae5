#pragma once

// The process entry.
class Program {
public:
    // Runs the application loop with AppDelegate; returns when the loop ends.
    static int Main(int argc, char** argv);
};
