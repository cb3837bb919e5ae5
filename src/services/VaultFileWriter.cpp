#include "services/VaultFileWriter.h"

#include "device/AppDataDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct VaultFileWriter::Pending {
    struct Waiter {
        quint64 Sequence = 0;
        QPromise<void> Promise;
    };

    bool SettledUpTo(quint64 sequence) const { return Open.empty() || *Open.begin() > sequence; }

    std::mutex Mutex;
    std::multiset<quint64> Open;
    std::list<Waiter> Waiters;
};

namespace {
constexpr char SavingTag[] = ".saving-";
constexpr int RandomHexLength = 32;

std::atomic<VaultFileWriter::StepHook> Hook{nullptr};

void Reached(VaultFileWriter::Step step) {
    if (const VaultFileWriter::StepHook hook = Hook.load()) {
        hook(step);
    }
}

// A file of this process's saves is made and locked under this, and the sweep takes nothing
// in between: a save's lock is what tells the sweep the file is still being written.
std::mutex NamingMutex;

// Hidden, and with 128 random bits: no copy a user makes is named like this.
QByteArray TemporaryName(const QString& path) {
    const QFileInfo vault(path);
    quint32 random[RandomHexLength / 8];
    QRandomGenerator::system()->fillRange(random);
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex();
    return QFile::encodeName(vault.dir().filePath(
        QLatin1Char('.') + vault.fileName() + QLatin1String(SavingTag) + QString::fromLatin1(hex)));
}

bool IsTemporaryName(const QString& vaultName, const QString& name) {
    const QRegularExpression pattern(
        QStringLiteral("\\A\\.%1%2[0-9a-f]{%3}\\z")
            .arg(QRegularExpression::escape(vaultName), QRegularExpression::escape(SavingTag))
            .arg(RandomHexLength));
    return pattern.match(name).hasMatch();
}

// The refusals of a file system (or a kernel) that has no unnamed files.
bool NoUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

bool LockFile(int fd) {
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// The file a save replaces: the vault file itself, or the final target of a link in its place,
// so that the link the user made stays one. A link that leads nowhere is named and stops the
// save before anything changes.
struct SaveTarget {
    QString Path;
    QString Failure;
};

SaveTarget TargetOf(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return {path, {}};
    }
    char* resolved = ::realpath(name.constData(), nullptr);
    if (resolved == nullptr) {
        const int error = errno;
        const QString what = QStringLiteral("Could not write %1: ").arg(path);
        if (error == ENOENT) {
            return {{}, what + QStringLiteral("it is a link to a file that does not exist.")};
        }
        if (error == ELOOP) {
            return {{}, what + QStringLiteral("it is a link that leads round in a loop.")};
        }
        return {{}, what + VaultFileWriter::Reason(error) + QLatin1Char('.')};
    }
    const QString target = QFile::decodeName(resolved);
    std::free(resolved);
    return {target, {}};
}

QString Failure(const QString& what, int error) {
    return QStringLiteral("Could not %1: %2.").arg(what, VaultFileWriter::Reason(error));
}

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Makes the data folder the owner's alone where it creates it, and says why when it cannot.
bool MakeFolder(const QString& folder, int& error) {
    errno = 0;
    if (AppDataDirectory::MakeOwnerOnly(folder)) {
        return true;
    }
    error = errno != 0 ? errno : ENOTDIR;
    // A file where a folder should be.
    if (error == EEXIST) {
        error = ENOTDIR;
    }
    return false;
}
} // namespace

QString VaultFileWriter::Reason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("there is no space left on the disk");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission to write there is denied");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case EISDIR:
        return QStringLiteral("a folder is in the way");
    case ENOTDIR:
        return QStringLiteral("a file is in the way of its folder");
    case EIO:
        return QStringLiteral("the disk reported an error");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

VaultFileWriter::Ticket::Ticket(std::shared_ptr<Pending> pending, quint64 sequence)
    : _pending(std::move(pending)), _sequence(sequence) {}

VaultFileWriter::Ticket::Ticket(Ticket&& other) noexcept
    : _pending(std::move(other._pending)), _sequence(other._sequence) {}

VaultFileWriter::Ticket& VaultFileWriter::Ticket::operator=(Ticket&& other) noexcept {
    if (this != &other) {
        End();
        _pending = std::move(other._pending);
        _sequence = other._sequence;
    }
    return *this;
}

VaultFileWriter::Ticket::~Ticket() {
    End();
}

void VaultFileWriter::Ticket::End() {
    if (!_pending) {
        return;
    }
    std::list<Pending::Waiter> settled;
    {
        std::lock_guard lock(_pending->Mutex);
        _pending->Open.erase(_pending->Open.find(_sequence));
        auto& waiters = _pending->Waiters;
        for (auto waiter = waiters.begin(); waiter != waiters.end();) {
            const auto next = std::next(waiter);
            if (_pending->SettledUpTo(waiter->Sequence)) {
                settled.splice(settled.end(), waiters, waiter);
            }
            waiter = next;
        }
    }
    for (Pending::Waiter& waiter : settled) {
        waiter.Promise.finish();
    }
    _pending.reset();
}

void VaultFileWriter::SetStepHook(StepHook hook) {
    Hook.store(hook);
}

VaultFileWriter::VaultFileWriter(bool unnamedFiles)
    : _unnamedFiles(unnamedFiles), _pending(std::make_shared<Pending>()) {}

VaultFileWriter::Ticket VaultFileWriter::Begin(quint64 sequence) {
    std::lock_guard lock(_pending->Mutex);
    _pending->Open.insert(sequence);
    return Ticket(_pending, sequence);
}

QFuture<void> VaultFileWriter::Settled(quint64 sequence) {
    {
        std::unique_lock lock(_pending->Mutex);
        if (!_pending->SettledUpTo(sequence)) {
            Pending::Waiter& waiter = _pending->Waiters.emplace_back();
            waiter.Sequence = sequence;
            waiter.Promise.start();
            QFuture<void> future = waiter.Promise.future();
            lock.unlock();
            Reached(Step::ReadWaits);
            return future;
        }
    }
    QPromise<void> done;
    done.start();
    done.finish();
    return done.future();
}

QString VaultFileWriter::Write(const QString& path, const QByteArray& bytes, quint64 sequence) {
    std::lock_guard lock(_mutex);
    if (sequence < _lastDone) {
        return {};
    }
    const QString folder = QFileInfo(path).absolutePath();
    int folderError = 0;
    if (!MakeFolder(folder, folderError)) {
        return Failure(QStringLiteral("create the folder %1").arg(folder), folderError);
    }
    const SaveTarget target = TargetOf(path);
    if (!target.Failure.isEmpty()) {
        return target.Failure;
    }
    const QString what = QStringLiteral("write %1").arg(path);
    const QByteArray folderName = QFile::encodeName(QFileInfo(target.Path).absolutePath());
    // The file is encrypted, yet no other user should get a copy to guess passwords against:
    // the new file is the owner's alone whatever the old one's mode was.
    const mode_t mode = S_IRUSR | S_IWUSR;
    int fd = -1;
    QByteArray temp;
    const auto fail = [&](int error) {
        if (!temp.isEmpty()) {
            ::unlink(temp.constData());
        }
        ::close(fd);
        return Failure(what, error);
    };
    // An unnamed file vanishes with a save that is killed; it is named through /proc.
    if (_unnamedFiles && ::access("/proc/self/fd", F_OK) == 0) {
        fd = ::open(folderName.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd < 0 && !NoUnnamedFiles(errno)) {
            return Failure(what, errno);
        }
    }
    const bool unnamed = fd >= 0;
    if (unnamed) {
        // Locked before it has a name, so the sweep never takes it.
        if (!LockFile(fd)) {
            return fail(errno);
        }
    } else {
        // The sweep sees the name only once the file is locked.
        std::lock_guard naming(NamingMutex);
        for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            temp = TemporaryName(target.Path);
            fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0 && errno != EEXIST) {
                return Failure(what, errno);
            }
        }
        if (fd < 0) {
            return Failure(what, EEXIST);
        }
        Reached(Step::Named);
        if (!LockFile(fd)) {
            return fail(errno);
        }
    }
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        return fail(errno);
    }
    Reached(Step::Written);
    if (unnamed) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        for (int attempt = 0; temp.isEmpty() && attempt < 100; ++attempt) {
            const QByteArray name = TemporaryName(target.Path);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                         AT_SYMLINK_FOLLOW) == 0) {
                temp = name;
            } else if (errno != EEXIST) {
                return fail(errno);
            }
        }
        if (temp.isEmpty()) {
            return fail(EEXIST);
        }
    }
    if (::rename(temp.constData(), QFile::encodeName(target.Path).constData()) != 0) {
        return fail(errno);
    }
    // Held until the file has its final name, so the sweep never takes it midway.
    ::close(fd);
    // The new name lasts through a power loss once the folder is on the disk too.
    const int folderFd = ::open(folderName.constData(), O_RDONLY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    _lastDone = sequence;
    return {};
}

QString VaultFileWriter::Remove(const QString& path, quint64 sequence) {
    std::lock_guard lock(_mutex);
    _lastDone = std::max(_lastDone, sequence);
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        return Failure(QStringLiteral("delete %1").arg(path), errno);
    }
    return {};
}

void VaultFileWriter::RemoveLeftovers(const QString& path) {
    std::lock_guard naming(NamingMutex);
    // A save through a link writes beside the link's target.
    QStringList places{path};
    const SaveTarget target = TargetOf(path);
    if (target.Failure.isEmpty() && target.Path != path) {
        places.append(target.Path);
    }
    for (const QString& place : std::as_const(places)) {
        const QFileInfo vault(place);
        const QDir folder = vault.absoluteDir();
        const QStringList candidates = folder.entryList(
            {QLatin1Char('.') + vault.fileName() + QLatin1String(SavingTag) + QLatin1Char('*')},
            QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : candidates) {
            if (!IsTemporaryName(vault.fileName(), name)) {
                continue;
            }
            const QByteArray file = QFile::encodeName(folder.filePath(name));
            const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            struct stat info {};
            // A save that is still under way holds its lock; one that was killed let it go.
            if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                ::unlink(file.constData());
            }
            ::close(fd);
        }
    }
}
