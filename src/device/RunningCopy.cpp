#include "device/RunningCopy.h"

#include "device/AppDataDirectory.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

const QString RunningCopy::LockFileName = QStringLiteral("Tovrani.lock");

namespace {
constexpr char ShowRequest[] = "show\n";
constexpr char ShowAnswer[] = "ok\n";
// A copy creates its lock and writes it at once; a lock still unreadable this much later is
// nobody's work in progress.
constexpr unsigned long LeftoverLookApartMs = 100;

QString Canonical(const QString& folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Owned by this user, mode 0700 and no link: no other user can put a socket there or reach one.
bool IsPrivateFolder(const QString& folder) {
    struct stat info {};
    return QDir::isAbsolutePath(folder) &&
           ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 0777) == S_IRWXU;
}

// Whether something other than a lock file stands at the lock's name and stays there. An empty
// folder holds nothing and is removed; a folder with files in it may be the user's and is kept.
// A pipe there would also block the lock's own reading.
bool LockPlaceTaken(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || S_ISREG(info.st_mode)) {
        return false;
    }
    return !(S_ISDIR(info.st_mode) && ::rmdir(name.constData()) == 0);
}

bool NamesAProcess(const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString application;
    return lock.getLockInfo(&pid, &host, &application);
}

// Removes a lock that names no process (empty or garbage) and that no copy holds. `guard` is
// the lock under which Qt removes stale locks too; it stays held until the caller has written
// its own lock, so that no other start takes that one for a leftover meanwhile.
bool RemoveUnreadableLock(QLockFile& lock, const QString& path, std::optional<QLockFile>& guard) {
    const QByteArray name = QFile::encodeName(path);
    struct stat first {};
    if (::lstat(name.constData(), &first) != 0 || !S_ISREG(first.st_mode) || NamesAProcess(lock)) {
        return false;
    }
    QThread::msleep(LeftoverLookApartMs);
    guard.emplace(path + QStringLiteral(".rmlock"));
    struct stat second {};
    // The removal fails while a live copy holds the file's lock.
    if (!guard->tryLock(0) || ::lstat(name.constData(), &second) != 0 ||
        second.st_dev != first.st_dev || second.st_ino != first.st_ino || NamesAProcess(lock) ||
        !lock.removeStaleLockFile()) {
        guard.reset();
        return false;
    }
    return true;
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
    // Another user who could take the name would answer for this copy, and a later start would
    // end as if handed over. The name comes from the folder: each data folder has its own copy.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!IsPrivateFolder(base)) {
        base = folder;
    }
    if (!IsPrivateFolder(base)) {
        return {};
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
    const QString lockPath = LockPath();
    _lock = std::make_unique<QLockFile>(lockPath);
    // Never stale by age: only a lock whose process is gone is taken over.
    _lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(patience);
    std::optional<QLockFile> removalGuard;
    while (true) {
        if (LockPlaceTaken(lockPath)) {
            return StartResult::LockInTheWay;
        }
        if (_lock->tryLock(0)) {
            _holding = true;
            Listen();
            return StartResult::Holding;
        }
        removalGuard.reset();
        if (_lock->error() != QLockFile::LockFailedError) {
            // No lock can be made here (a read-only folder): as above.
            return StartResult::Holding;
        }
        if (AskHolderToShow(deadline)) {
            return StartResult::HandedOver;
        }
        if (RemoveUnreadableLock(*_lock, lockPath, removalGuard)) {
            continue;
        }
        if (deadline.hasExpired()) {
            return StartResult::NotReachable;
        }
        QThread::msleep(100);
    }
}

QString RunningCopy::LockPath() const {
    return QDir(_folder).filePath(LockFileName);
}

bool RunningCopy::AskHolderToShow(const QDeadlineTimer& deadline) const {
    const QString path = SocketPath(_folder);
    if (path.isEmpty()) {
        return false;
    }
    // A copy still starting answers once its event loop runs, which a loaded machine delays;
    // it has what is left of the start's patience, not a wait of its own per step.
    const auto remaining = [&deadline] {
        return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
    };
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(remaining())) {
        return false;
    }
    socket.write(ShowRequest);
    if (!socket.waitForBytesWritten(remaining())) {
        return false;
    }
    QByteArray answer;
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(remaining())) {
            break;
        }
        answer += socket.readAll();
    }
    return answer == ShowAnswer;
}

void RunningCopy::Listen() {
    const QString path = SocketPath(_folder);
    if (path.isEmpty()) {
        qWarning("A later start cannot reach this copy: no folder is this user's alone.");
        return;
    }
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
