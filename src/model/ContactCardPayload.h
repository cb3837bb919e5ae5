#pragma once

#include <QString>

// The record written as JSON inside a card payload; only the card codec uses it.
struct ContactCardPayload {
    QString Name;
    QString Key;
};
