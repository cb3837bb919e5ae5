#include "device/RunningCopy.h"

#include "device/AppDataDirectory.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

const QString RunningCopy::LockFileName = QStringLiteral("Tovrani.lock");
const QString RunningCopy::SocketFolderName = QStringLiteral("Tovrani.run");
const QString RunningCopy::SocketName = QStringLiteral("Tovrani.socket");

namespace {
constexpr char ShowRequest[] = "show\n";
constexpr char ShowAnswer[] = "ok\n";
// A copy holds its lock's flock from the moment it makes the file, so a lock this old whose
// flock is free is no copy's work in progress: Qt takes it over. A live copy's lock is never
// taken, however old, and one whose process is gone is taken at once.
constexpr std::chrono::milliseconds LeftoverAge(100);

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

// A handle of the socket's folder in the data folder `folder`, or -1 when it is not this
// user's alone: owned by this user, mode 0700, and the folder itself, no link. Another user who
// could reach the socket could answer for this copy, and a later start would end as if handed
// over. The holder makes the folder, and makes it private again where its mode was changed.
int OpenSocketFolder(const QString& folder, bool make) {
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(RunningCopy::SocketFolderName));
    if (make && ::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        return -1;
    }
    const int handle = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0) {
        return -1;
    }
    // Checked on the handle, so that what is checked is what the socket is bound in.
    struct stat info {};
    const bool ours =
        ::fstat(handle, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    if (!ours || ((info.st_mode & 0777) != S_IRWXU && !(make && ::fchmod(handle, S_IRWXU) == 0))) {
        ::close(handle);
        return -1;
    }
    return handle;
}

// The socket's address through the open handle of its folder, which always fits in a socket
// address and cannot be redirected by a rename on the way. Without /proc, the path itself where
// it fits.
QString SocketAddress(int socketFolder, const QString& folder) {
    const QString handlePath = QStringLiteral("/proc/self/fd/%1").arg(socketFolder);
    if (QFileInfo(handlePath).isDir()) {
        return QDir(handlePath).filePath(RunningCopy::SocketName);
    }
    const QString path = RunningCopy::SocketPath(folder);
    return static_cast<std::size_t>(QFile::encodeName(path).size()) < sizeof(sockaddr_un{}.sun_path)
               ? path
               : QString();
}
} // namespace

RunningCopy::RunningCopy(QString folder, QObject* parent)
    : QObject(parent), _folder(std::move(folder)) {
    connect(&_server, &QLocalServer::newConnection, this, &RunningCopy::OnConnection);
}

RunningCopy::~RunningCopy() {
    // Closing removes the socket through its folder's handle, so the handle goes last.
    _server.close();
    if (_socketFolder >= 0) {
        ::close(_socketFolder);
    }
}

QString RunningCopy::SocketPath(const QString& folder) {
    return QDir(QDir(folder).filePath(SocketFolderName)).filePath(SocketName);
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
    _lock->setStaleLockTime(LeftoverAge);
    const QDeadlineTimer deadline(patience);
    while (true) {
        if (LockPlaceTaken(lockPath)) {
            return StartResult::LockInTheWay;
        }
        if (_lock->tryLock(0)) {
            _holding = true;
            Listen();
            return StartResult::Holding;
        }
        if (_lock->error() != QLockFile::LockFailedError) {
            // No lock can be made here (a read-only folder): as above.
            return StartResult::Holding;
        }
        if (AskHolderToShow(deadline)) {
            return StartResult::HandedOver;
        }
        if (deadline.hasExpired()) {
            return StartResult::NotReachable;
        }
        QThread::msleep(
            static_cast<unsigned long>(std::min<qint64>(100, deadline.remainingTime())));
    }
}

QString RunningCopy::LockPath() const {
    return QDir(_folder).filePath(LockFileName);
}

bool RunningCopy::AskHolderToShow(const QDeadlineTimer& deadline) const {
    const int socketFolder = OpenSocketFolder(_folder, false);
    if (socketFolder < 0) {
        return false;
    }
    const auto closeFolder = qScopeGuard([socketFolder] { ::close(socketFolder); });
    const QString address = SocketAddress(socketFolder, _folder);
    if (address.isEmpty()) {
        return false;
    }
    // A copy still starting answers once its event loop runs, which a loaded machine delays;
    // it has what is left of the start's patience, not a wait of its own per step.
    const auto remaining = [&deadline] {
        return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
    };
    QLocalSocket socket;
    socket.connectToServer(address);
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
    _socketFolder = OpenSocketFolder(_folder, true);
    const QString address = _socketFolder >= 0 ? SocketAddress(_socketFolder, _folder) : QString();
    if (address.isEmpty()) {
        qWarning("A later start cannot reach this copy: %s is not a folder of this user's alone.",
                 qUtf8Printable(QDir::toNativeSeparators(QFileInfo(SocketPath(_folder)).path())));
        return;
    }
    // A socket left by a copy that died; only the holder of the lock may remove it.
    QLocalServer::removeServer(address);
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server.listen(address)) {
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
