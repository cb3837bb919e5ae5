#include "device/AppDataDirectory.h"

#include <QStandardPaths>

QString AppDataDirectory::Path() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
