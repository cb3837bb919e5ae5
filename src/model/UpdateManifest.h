#pragma once

#include "model/UpdateDownloads.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// The JSON document that tells whether a newer build exists. Member names are matched
// without regard to letter case at every level and applied in document order, so of repeated
// members the last counts (each is still checked); an absent member keeps the initial value
// below, a JSON null clears it, members of other names are ignored.
struct UpdateManifest {
    std::optional<QString> Title = QString();
    std::optional<QString> Version = QString();
    qint32 Build = 0;
    std::optional<QString> ReleaseNotes;
    std::optional<UpdateDownloads> Downloads;

    // Reads a UTF-8 JSON document over its whole byte range. Answers none when the document
    // is the JSON null; throws std::runtime_error with a message in plain words when it is no
    // JSON or not of the manifest's shape.
    static std::optional<UpdateManifest> FromJson(const QByteArray& utf8);
};
