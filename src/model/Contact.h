#pragma once

#include "core/UtcDateTime.h"

#include <QString>
#include <optional>

// One vault entry. A plain record: the vault hands out and stores the record itself.
struct Contact {
    QString Name;
    QString Key;
    UtcDateTime CreatedAt = UtcDateTime::Now();
    std::optional<QString> Note;
};
