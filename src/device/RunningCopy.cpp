#include "device/RunningCopy.h"

#include "device/AppDataDirectory.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

const QString RunningCopy::LockFileName = QStringLiteral("Tovrani.lock");

namespace {
constexpr char ShowRequest[] = "show\n";
constexpr char ShowAnswer[] = "ok\n";
// A copy still starting answers once its event loop runs, which a loaded machine delays.
constexpr int AnswerWaitMs = 5000;

QString Canonical(const QString& folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
} // namespace

RunningCopy::RunningCopy(QString folder, QObject* parent)
    : QObject(parent), _folder(std::move(folder)) {
    connect(&_server, &QLocalServer::newConnection, this, &RunningCopy::OnConnection);
}

RunningCopy::~RunningCopy() {
    _server.close();
}

QString RunningCopy::SocketPath(const QString& folder) {
    // The runtime folder is the user's own (mode 0700), so no other user can take the name
    // or connect; the name comes from the folder, since each data folder has its own copy.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) {
        base = QDir::tempPath();
    }
    const QByteArray digest =
        QCryptographicHash::hash(Canonical(folder).toUtf8(), QCryptographicHash::Sha256);
    return QDir(base).filePath(
        QStringLiteral("tovrani-%1.socket").arg(QString::fromLatin1(digest.toHex().left(24))));
}

RunningCopy::StartResult RunningCopy::Start(std::chrono::milliseconds patience) {
    if (_holding) {
        return StartResult::Holding;
    }
    if (!AppDataDirectory::MakeOwnerOnly(_folder)) {
        // Nothing can be saved there either, so a second copy can lose nothing: go on, and
        // let the vault say why it cannot write.
        return StartResult::Holding;
    }
    _lock = std::make_unique<QLockFile>(QDir(_folder).filePath(LockFileName));
    // Never stale by age: only a lock whose process is gone is taken over.
    _lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(patience);
    while (true) {
        if (_lock->tryLock(0)) {
            _holding = true;
            Listen();
            return StartResult::Holding;
        }
        if (_lock->error() != QLockFile::LockFailedError) {
            // No lock can be made here (a read-only folder): as above.
            return StartResult::Holding;
        }
        if (AskHolderToShow()) {
            return StartResult::HandedOver;
        }
        if (deadline.hasExpired()) {
            return StartResult::NotReachable;
        }
        QThread::msleep(100);
    }
}

bool RunningCopy::AskHolderToShow() const {
    QLocalSocket socket;
    socket.connectToServer(SocketPath(_folder));
    if (!socket.waitForConnected(AnswerWaitMs)) {
        return false;
    }
    socket.write(ShowRequest);
    if (!socket.waitForBytesWritten(AnswerWaitMs)) {
        return false;
    }
    QByteArray answer;
    const QDeadlineTimer deadline(AnswerWaitMs);
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        answer += socket.readAll();
    }
    return answer == ShowAnswer;
}

void RunningCopy::Listen() {
    const QString path = SocketPath(_folder);
    // A socket left by a copy that died; only the holder of the lock may remove it.
    QLocalServer::removeServer(path);
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server.listen(path)) {
        qWarning("A later start cannot reach this copy: %s", qUtf8Printable(_server.errorString()));
    }
}

void RunningCopy::OnConnection() {
    while (QLocalSocket* socket = _server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > 64) {
                    socket->abort();
                }
                return;
            }
            const QByteArray request = socket->readLine();
            if (request == ShowRequest) {
                socket->write(ShowAnswer);
                socket->flush();
                emit ShowRequested();
            }
            socket->disconnectFromServer();
        });
    }
}
