#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {
// Counts what the event loop hands to objects of this thread, so that a drain knows when
// nothing is left.
class DeliveryCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent*) override {
        ++Count;
        return false;
    }
};
} // namespace

void Settle() {
    DeliveryCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    // Two quiet turns in a row: one pass of the loop may leave a source of lower priority.
    // The bound only stops a loop that posts forever.
    for (int turn = 0, quiet = 0; turn < 1000 && quiet < 2; ++turn) {
        counter.Count = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quiet = counter.Count == 0 ? quiet + 1 : 0;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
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

QByteArray BytesOf(const SecretBytes& key) {
    return QByteArray(reinterpret_cast<const char*>(key.Data()), qsizetype(key.Size()));
}

QByteArray BytesOfHex(const QString& hex) {
    return QByteArray::fromHex(hex.toLatin1());
}
