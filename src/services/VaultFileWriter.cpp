#include "services/VaultFileWriter.h"

#include "device/AppDataDirectory.h"
#include "device/RunningCopy.h"
#include "services/VaultService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int TempSuffixLength = 6;

QString TempSuffix() {
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < TempSuffixLength; ++i) {
        suffix += QLatin1Char(Letters[QRandomGenerator::global()->bounded(62)]);
    }
    return suffix;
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
    const QString what = QStringLiteral("write %1").arg(path);
    // The file is encrypted, yet no other user should get a copy to guess passwords against:
    // the new file is the owner's alone whatever the old one's mode was.
    QString tempPath;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tempPath = path + QLatin1Char('.') + TempSuffix();
        fd = ::open(QFile::encodeName(tempPath).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno != EEXIST) {
            return Failure(what, errno);
        }
    }
    if (fd < 0) {
        return Failure(what, EEXIST);
    }
    const QByteArray temp = QFile::encodeName(tempPath);
    const auto fail = [&](int error) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temp.constData());
        return Failure(what, error);
    };
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        return fail(errno);
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) {
        return fail(errno);
    }
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        return fail(errno);
    }
    // The new name lasts through a power loss once the folder is on the disk too.
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC);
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
    std::lock_guard lock(_mutex);
    const QFileInfo vault(path);
    if (!RunningCopy::HoldsFolder(vault.absolutePath())) {
        return;
    }
    const QRegularExpression Name(QStringLiteral("\\A%1\\.[A-Za-z0-9]{%2}\\z")
                                      .arg(QRegularExpression::escape(vault.fileName()))
                                      .arg(TempSuffixLength));
    const QDir folder = vault.absoluteDir();
    const QStringList candidates =
        folder.entryList({vault.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : candidates) {
        const QString candidate = folder.filePath(name);
        if (!Name.match(name).hasMatch() || QFileInfo(candidate).isSymLink()) {
            continue;
        }
        QFile file(candidate);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // A save writes the whole file at once, so its start is the magic or nothing at all.
        const QByteArray start = file.read(VaultService::FileMagic.size());
        file.close();
        if (start.isEmpty() || VaultService::FileMagic.startsWith(start)) {
            QFile::remove(candidate);
        }
    }
}
