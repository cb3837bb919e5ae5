#pragma once

#include <QString>

// The application's private data directory on this device (it may not exist yet).
class AppDataDirectory {
public:
    static QString Path();
};
