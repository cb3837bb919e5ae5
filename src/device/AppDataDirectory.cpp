/*
 * Makes a folder and every missing parent with mode S_IRWXU. It recurses up to the first existing
 * ancestor, then creates each level on the way back down.
 */
#include "device/AppDataDirectory.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>

QString AppDataDirectory::Path() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool AppDataDirectory::MakeOwnerOnly(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isDir()) {
        return true;
    }
    if (info.exists()) {
        errno = ENOTDIR;
        return false;
    }
    const QString parent = info.absolutePath();
    // The root is its own parent, which ends the recursion.
    if (parent != info.absoluteFilePath() && !MakeOwnerOnly(parent)) {
        return false;
    }
    // mkdir itself, so that errno tells a caller why it failed.
    if (::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), S_IRWXU) == 0) {
        return true;
    }
    const int error = errno;
    // Another process may have made the folder meanwhile, which counts as success; EEXIST for
    // something that is not a folder becomes ENOTDIR.
    if (QFileInfo(folder).isDir()) {
        return true;
    }
    errno = error == EEXIST ? ENOTDIR : error;
    return false;
}
