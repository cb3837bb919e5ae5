#pragma once

#include "core/SecretBytes.h"

#include <QByteArray>
#include <QCoroTask>
#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <exception>
#include <optional>

namespace TestSupportDetail {
// QCoro::waitFor loses an exception of a task that has suspended and then waits forever, so
// the outcome is caught here and handed back.
template <typename T>
QCoro::Task<> CaptureOutcome(QCoro::Task<T> task, std::optional<T>& result,
                             std::exception_ptr& error, bool& done, QEventLoop& loop) {
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<> CaptureOutcome(QCoro::Task<> task, std::exception_ptr& error, bool& done,
                                    QEventLoop& loop) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace TestSupportDetail

// Runs a task to completion on a nested event loop and answers its result; a failure of the
// task is rethrown here.
template <typename T> T RunSync(QCoro::Task<T>&& task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<T> result;
    QCoro::Task<> runner =
        TestSupportDetail::CaptureOutcome(std::move(task), result, error, done, loop);
    if (!done) {
        loop.exec();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*result);
}
inline void RunSync(QCoro::Task<>&& task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    QCoro::Task<> runner = TestSupportDetail::CaptureOutcome(std::move(task), error, done, loop);
    if (!done) {
        loop.exec();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

// Delivers the events already posted and those they post in turn until none is left:
// layout, queued resumptions, one-turn delays, deferred deletions. It does not wait for work
// on another thread or behind a timer; wait for that work's own sign of its end.
void Settle();

// Points XDG_DATA_HOME at a fresh folder for the life of the object, so that the
// application data directory (and the vault file in it) is private to one test.
class TempDataHome {
public:
    TempDataHome();
    ~TempDataHome();
    QString Path() const { return _dir.path(); }
    // The application data directory under this folder.
    QString AppDataPath() const;

private:
    QTemporaryDir _dir;
    QByteArray _previous;
    bool _hadPrevious;
};

struct ProcessResult {
    int ExitCode = -1;
    QByteArray StdOut;
    QByteArray StdErr;
};

// Runs an independent tool (openssl, zbarimg, qrencode...) and waits for it.
ProcessResult RunTool(const QString& program, const QStringList& arguments,
                      const QByteArray& standardInput = {});

// The whole file, or nothing when it cannot be read.
QByteArray ReadFileBytes(const QString& path);

QString HexOf(const QByteArray& bytes);
// A copy of the key's bytes to compare; a test's own keys are no secrets.
QByteArray BytesOf(const SecretBytes& key);
QByteArray BytesOfHex(const QString& hex);
