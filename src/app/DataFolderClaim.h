#pragma once

#include "device/RunningCopy.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

// One running copy of the application per data folder: a start claims the folder before
// anything opens the vault, or ends.
class DataFolderClaim {
public:
    // What a start says when another copy holds the data folder and does not answer.
    static const QString AlreadyRunningTitle;
    static const QString AlreadyRunningText;
    // What it says when something that is no lock file stands in the lock file's place.
    static const QString LockInTheWayTitle;
    static const QString LockInTheWayText;
    static const QString ButtonText;

    // The start gate: claims the data folder through a RunningCopy kept in `scope`.
    static std::optional<int> ClaimDataFolder(QObject& scope);

    // Nothing (go on) when this copy now holds `runningCopy`'s folder, and later starts then
    // bring its window to the front; else the exit code after handing over to the copy that
    // holds it, or after saying why this start ends. `patience` bounds the start's wait for
    // a holder's answer.
    static std::optional<int>
    Claim(RunningCopy& runningCopy,
          std::chrono::milliseconds patience = RunningCopy::StartPatience);
};
