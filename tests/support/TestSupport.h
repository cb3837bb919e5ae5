#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs a task to completion on a nested event loop and answers its result; a failure of the
// task is rethrown here.
template <typename T> T RunSync(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}
inline void RunSync(QCoro::Task<>&& task) {
    QCoro::waitFor(std::move(task));
}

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

QString HexOf(const QByteArray& bytes);
QByteArray BytesOfHex(const QString& hex);
