#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// What an update check answers when a newer build exists.
struct UpdateInfo {
    std::optional<QString> Version = QString();
    qint32 Build = 0;
    QString ReleaseNotes;
    std::optional<QString> DownloadUrl;
};
