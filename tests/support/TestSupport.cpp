#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

void Settle() {
    for (int turn = 0; turn < 5; ++turn) {
        for (int step = 0; step < 4; ++step) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        QTest::qWait(10);
    }
}

TempDataHome::TempDataHome() : _hadPrevious(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
    _previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", _dir.path().toUtf8());
}

TempDataHome::~TempDataHome() {
    if (_hadPrevious)
        qputenv("XDG_DATA_HOME", _previous);
    else
        qunsetenv("XDG_DATA_HOME");
}

QString TempDataHome::AppDataPath() const {
    return QDir(_dir.path()).filePath(QCoreApplication::applicationName());
}

ProcessResult RunTool(const QString& program, const QStringList& arguments,
                      const QByteArray& standardInput) {
    QProcess process;
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForStarted(10000))
        return result;
    if (!standardInput.isEmpty())
        process.write(standardInput);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.StdOut = process.readAllStandardOutput();
    result.StdErr = process.readAllStandardError();
    return result;
}

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString HexOf(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex());
}

QByteArray BytesOfHex(const QString& hex) {
    return QByteArray::fromHex(hex.toLatin1());
}
