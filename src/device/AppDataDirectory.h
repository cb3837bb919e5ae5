#pragma once

#include <QString>

// The application's private data directory on this device (it may not exist yet).
class AppDataDirectory {
public:
    static QString Path();

    // Like mkpath, but every folder it creates is the owner's alone; folders that exist stay
    // as they are. False when `folder` cannot be made or something else is in its place;
    // errno then says why.
    static bool MakeOwnerOnly(const QString& folder);
};
