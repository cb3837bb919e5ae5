#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Actions a page starts and whose failure it shows itself, if it still lives: each answers the
// failure's text, or nothing when the action went through.

// Goes to an address of the current shell; without a shell nothing happens.
QCoro::Task<std::optional<QString>> TryGoToAsync(QString address);

// Puts the text on the clipboard exactly as it stands.
QCoro::Task<std::optional<QString>> TryCopyAsync(QString text);
