#include "toolkit/StartDetached.h"

#include <QtGlobal>
#include <exception>

namespace {
QCoro::Task<> WatchAsync(QCoro::Task<> task, QString what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        qWarning("%s failed: %s", qUtf8Printable(what), error.what());
    } catch (...) {
        qWarning("%s failed.", qUtf8Printable(what));
    }
}
} // namespace

void StartDetached(QCoro::Task<> task, const QString& what) {
    // The watching task is dropped too: it ends, and frees itself, when the task does.
    WatchAsync(std::move(task), what);
}
