#include "app/Program.h"

#include "app/AppDelegate.h"
#include "app/DataFolderClaim.h"

#include <QCoreApplication>

int Program::Main(int argc, char** argv) {
    // Names the data directory and the keyring entries.
    QCoreApplication::setApplicationName(QStringLiteral("Tovrani"));
    return ApplicationDelegate::Main<AppDelegate>(argc, argv, DataFolderClaim::ClaimDataFolder);
}
