#pragma once

#include "device/Clipboard.h"

#include <QString>
#include <stdexcept>

// A clipboard that refuses every write, as a system clipboard that is not available does.
class FailingClipboard : public Clipboard {
public:
    static inline const QString Message = QStringLiteral("The clipboard is not available.");

    QCoro::Task<> SetTextAsync(QString) override {
        throw std::runtime_error(Message.toStdString());
        co_return;
    }
};
