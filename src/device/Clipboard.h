#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

// The system clipboard. Pages use Clipboard::Default(); tests put a fake in its place.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    static Clipboard& Default();
    // Replaces the default instance; nullptr restores the system clipboard.
    static void SetDefault(std::shared_ptr<Clipboard> clipboard);

    virtual QCoro::Task<> SetTextAsync(QString text);
};
