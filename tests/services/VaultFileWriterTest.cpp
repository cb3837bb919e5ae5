// Failed saves say why and change nothing; killed saves leave nothing that looks like a
// user's file, and no file the user made is ever removed.
#include "services/VaultFileWriter.h"
#include "services/VaultService.h"

#include "HeldSaves.h"
#include "OpenSslTool.h"
#include "TestSupport.h"
#include "VaultJsonReference.h"
#include "device/AppDataDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Password = QStringLiteral("writer password");

std::shared_ptr<Contact> MakeContact(const QString& name, const QString& note = QString()) {
    auto contact = std::make_shared<Contact>();
    contact->Name = name;
    contact->Key = QStringLiteral("key of ") + name;
    if (!note.isEmpty()) {
        contact->Note = note;
    }
    return contact;
}

// Every file in the data folder but the vault.
QStringList StrayFiles() {
    QStringList names =
        QDir(AppDataDirectory::Path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(VaultService::VaultFileName);
    return names;
}

std::string SaveFailure(VaultService& vault, const std::shared_ptr<Contact>& contact) {
    try {
        RunSync(vault.AddOrUpdateAsync(contact));
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(saved)";
}

// A small file system of its own (tmpfs) as the data home, where the test may mount one.
class SmallDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_mountPoint.isValid());
        const ProcessResult mounted = RunTool(
            "mount", {"-t", "tmpfs", "-o", "size=256k,mode=0700", "tmpfs", _mountPoint.path()});
        if (mounted.ExitCode != 0) {
            GTEST_SKIP() << "no tmpfs can be mounted here: " << mounted.StdErr.toStdString();
        }
        _mounted = true;
        _previous = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", _mountPoint.path().toUtf8());
    }

    void TearDown() override {
        if (_mounted) {
            qputenv("XDG_DATA_HOME", _previous);
            RunTool("umount", {_mountPoint.path()});
        }
    }

    void Remount(const char* options) {
        const ProcessResult result =
            RunTool("mount", {"-o", QStringLiteral("remount,%1").arg(options), _mountPoint.path()});
        ASSERT_EQ(result.ExitCode, 0) << result.StdErr.toStdString();
    }

    // Fills the disk up to `keep` bytes.
    void FillDisk(qsizetype keep) {
        QFile filler(QDir(_mountPoint.path()).filePath("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        // Give back what the save of a small vault needs, not what a large one does.
        ASSERT_TRUE(filler.resize(std::max<qsizetype>(0, filler.size() - keep)));
    }

    QTemporaryDir _mountPoint;
    QByteArray _previous;
    bool _mounted = false;
};

TEST_F(SmallDiskTest, AFullDiskIsNamedAndTheOldFileStays) {
    VaultService vault;
    RunSync(vault.CreateAsync(Password));
    RunSync(vault.AddOrUpdateAsync(MakeContact("Anna")));
    const QByteArray before = ReadFileBytes(VaultService::VaultFilePath());
    FillDisk(8 * 1024);

    const std::string failure =
        SaveFailure(vault, MakeContact("Bert", QString(64 * 1024, QLatin1Char('n'))));
    EXPECT_NE(failure.find("no space left on the disk"), std::string::npos) << failure;
    EXPECT_NE(failure.find(VaultService::VaultFilePath().toStdString()), std::string::npos)
        << failure;
    EXPECT_EQ(ReadFileBytes(VaultService::VaultFilePath()), before);
    EXPECT_EQ(StrayFiles(), QStringList());
}

TEST_F(SmallDiskTest, AReadOnlyDiskIsNamedAndTheOldFileStays) {
    VaultService vault;
    RunSync(vault.CreateAsync(Password));
    const QByteArray before = ReadFileBytes(VaultService::VaultFilePath());
    Remount("ro");
    const std::string failure = SaveFailure(vault, MakeContact("Anna"));
    Remount("rw");
    EXPECT_NE(failure.find("the disk is read-only"), std::string::npos) << failure;
    EXPECT_EQ(ReadFileBytes(VaultService::VaultFilePath()), before);
    EXPECT_EQ(StrayFiles(), QStringList());
}

TEST(VaultFileWriterTest, SomethingInTheWayIsNamed) {
    TempDataHome home;
    VaultService vault;
    RunSync(vault.CreateAsync(Password));
    const QString path = VaultService::VaultFilePath();

    // A folder where the vault file should be.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    std::string failure = SaveFailure(vault, MakeContact("Anna"));
    EXPECT_NE(failure.find("a folder is in the way"), std::string::npos) << failure;
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(StrayFiles(), QStringList());
    ASSERT_TRUE(QDir(path).removeRecursively());

    // A file where the data folder should be.
    const QString folder = AppDataDirectory::Path();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    failure = SaveFailure(vault, MakeContact("Bert"));
    EXPECT_NE(failure.find("a file is in the way of its folder"), std::string::npos) << failure;
    EXPECT_TRUE(QFileInfo(folder).isFile());
}

TEST(VaultFileWriterTest, AFolderWithoutWritePermissionIsNamed) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not hold for root";
    }
    TempDataHome home;
    VaultService vault;
    RunSync(vault.CreateAsync(Password));
    const QByteArray before = ReadFileBytes(VaultService::VaultFilePath());
    QFile::setPermissions(AppDataDirectory::Path(), QFile::ReadOwner | QFile::ExeOwner);
    const std::string failure = SaveFailure(vault, MakeContact("Anna"));
    QFile::setPermissions(AppDataDirectory::Path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_NE(failure.find("permission to write there is denied"), std::string::npos) << failure;
    EXPECT_EQ(ReadFileBytes(VaultService::VaultFilePath()), before);
    EXPECT_EQ(StrayFiles(), QStringList());
}

// Copies a user made beside the vault, under names like those of temporary files, each with
// its own content: a whole vault, a part of one, nothing, a note.
class UserCopies {
public:
    explicit UserCopies(const QByteArray& vaultBytes) {
        const QString hidden = QLatin1Char('.') + VaultService::VaultFileName;
        const struct {
            QString Name;
            QByteArray Bytes;
        } copies[] = {
            {VaultService::VaultFileName + ".backup", vaultBytes},
            {VaultService::VaultFileName + ".OLD123", vaultBytes},
            {VaultService::VaultFileName + ".2024ab", vaultBytes.left(7)},
            {VaultService::VaultFileName + ".Ab12Cd", QByteArray()},
            {VaultService::VaultFileName + ".000000", "a note of the user's own"},
            {VaultService::VaultFileName + ".saving-0123456789abcdef0123456789abcdef", vaultBytes},
            {hidden, vaultBytes},
            {hidden + ".saving", vaultBytes},
            {hidden + ".saving-0123456789abcdef", vaultBytes},
            {hidden + ".saving-0123456789ABCDEF0123456789ABCDEF", QByteArray()},
            {hidden + ".swp", vaultBytes.left(7)},
        };
        const QDir folder(AppDataDirectory::Path());
        for (const auto& copy : copies) {
            QFile file(folder.filePath(copy.Name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << copy.Name.toStdString();
            file.write(copy.Bytes);
            _copies.insert(copy.Name, copy.Bytes);
        }
    }

    QStringList Names() const { return _copies.keys(); }

    // Every copy is there with the bytes it was made with.
    void ExpectKept() const {
        const QDir folder(AppDataDirectory::Path());
        for (auto copy = _copies.cbegin(); copy != _copies.cend(); ++copy) {
            EXPECT_TRUE(QFileInfo::exists(folder.filePath(copy.key()))) << copy.key().toStdString();
            EXPECT_EQ(ReadFileBytes(folder.filePath(copy.key())), copy.value())
                << copy.key().toStdString();
        }
    }

private:
    QMap<QString, QByteArray> _copies;
};

// A vault holding one contact, in a fresh data folder.
QByteArray MakeVault() {
    VaultService creator;
    RunSync(creator.CreateAsync(Password));
    RunSync(creator.AddOrUpdateAsync(MakeContact("Anna")));
    return ReadFileBytes(VaultService::VaultFilePath());
}

void ExpectUnlocks() {
    VaultService vault;
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    EXPECT_EQ(vault.GetAll().size(), 1);
}

TEST(VaultFileWriterTest, UnlockAndSaveKeepEveryCopyTheUserMade) {
    TempDataHome home;
    const QByteArray vaultBytes = MakeVault();
    const UserCopies copies(vaultBytes);

    VaultService vault;
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    copies.ExpectKept();
    RunSync(vault.AddOrUpdateAsync(MakeContact("Bert")));
    vault.Lock();
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    EXPECT_EQ(vault.GetAll().size(), 2);
    copies.ExpectKept();
    QStringList stray = StrayFiles();
    stray.sort();
    EXPECT_EQ(stray, copies.Names());
}

// A save killed midway, as the system kills a process that writes past its file size limit.
void KillSaveMidway(bool unnamedFiles) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        rlimit size{};
        ::getrlimit(RLIMIT_FSIZE, &size);
        size.rlim_cur = 16 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &size);
        std::signal(SIGXFSZ, SIG_DFL);
        VaultFileWriter writer(unnamedFiles);
        writer.Write(VaultService::VaultFilePath(), QByteArray(256 * 1024, 'v'), 1);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_EQ(WTERMSIG(status), SIGXFSZ);
}

TEST(VaultFileWriterTest, AKilledSaveLeavesNothingAUserCouldMistake) {
    for (const bool unnamedFiles : {true, false}) {
        SCOPED_TRACE(unnamedFiles ? "unnamed files" : "a file system without unnamed files");
        TempDataHome home;
        const QByteArray vaultBytes = MakeVault();
        const UserCopies copies(vaultBytes);
        KillSaveMidway(unnamedFiles);
        QStringList left = StrayFiles();
        for (const QString& name : copies.Names()) {
            left.removeOne(name);
        }
        if (unnamedFiles) {
            EXPECT_EQ(left, QStringList());
        } else {
            // Hidden, and named as no copy of the user's is.
            ASSERT_EQ(left.size(), 1);
            EXPECT_TRUE(left[0].startsWith(QLatin1Char('.') + VaultService::VaultFileName))
                << left[0].toStdString();
            // While a save holds it, it stays.
            const QString leftover = QDir(AppDataDirectory::Path()).filePath(left[0]);
            const int held = ::open(QFile::encodeName(leftover).constData(), O_RDONLY);
            ASSERT_GE(held, 0);
            ASSERT_EQ(::flock(held, LOCK_EX), 0);
            ExpectUnlocks();
            EXPECT_TRUE(QFileInfo::exists(leftover));
            ::close(held);
        }
        ExpectUnlocks();
        QStringList stray = StrayFiles();
        stray.sort();
        EXPECT_EQ(stray, copies.Names());
        copies.ExpectKept();
        EXPECT_EQ(ReadFileBytes(VaultService::VaultFilePath()), vaultBytes);
    }
}

// Without unnamed files a save's file has a name before it is locked. A cleanup that runs while
// a save stands between the two does not take that file: no save fails.
TEST(VaultFileWriterTest, ACleanupNeverTakesTheFileOfASaveBetweenNamingAndLocking) {
    TempDataHome home;
    const QString path = VaultService::VaultFilePath();
    VaultFileWriter writer(false);
    for (quint64 round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const QByteArray bytes = "contents of save " + QByteArray::number(round);
        HeldSaves paused(HeldSaves::Step::Named);
        std::future<QString> save =
            std::async(std::launch::async, [&] { return writer.Write(path, bytes, round); });
        EXPECT_TRUE(paused.WaitUntilHeld(1));
        std::future<void> cleanup =
            std::async(std::launch::async, [&] { writer.RemoveLeftovers(path); });
        // Time for the cleanup to reach the file, were it let through before the lock.
        cleanup.wait_for(std::chrono::milliseconds(300));
        paused.Release();
        EXPECT_EQ(save.get().toStdString(), "");
        cleanup.get();
        EXPECT_EQ(ReadFileBytes(path), bytes);
        EXPECT_EQ(StrayFiles(), QStringList());
    }
}

// The names in a vault file under Password, as the openssl command line decrypts it.
QStringList NamesInVaultFile(const QString& path) {
    const QByteArray file = ReadFileBytes(path);
    const qsizetype magic = VaultService::FileMagic.size();
    const QByteArray key =
        OpenSslTool::Pbkdf2Sha256(Password.toUtf8(), file.mid(magic, 16), 200000);
    const auto json =
        OpenSslTool::AesCbc(false, file.mid(magic + 32), key, file.mid(magic + 16, 16));
    EXPECT_TRUE(json.has_value()) << path.toStdString();
    const auto read = VaultJsonReference::Read(json.value_or(QByteArray()));
    QStringList names;
    for (const auto& contact : read.Contacts) {
        names << contact.Name;
    }
    return names;
}

// Where a link leads, as written in it.
QByteArray LinkText(const QString& link) {
    char text[4096];
    const ssize_t size = ::readlink(QFile::encodeName(link).constData(), text, sizeof text);
    return size < 0 ? QByteArray() : QByteArray(text, size);
}

QStringList FilesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// The vault file is a link to a link to a file in another folder (a synced folder, say):
// every save replaces that last file, beside it, and both links stay links. A save killed
// midway there leaves nothing that the next unlock does not clear.
TEST(VaultFileWriterTest, AVaultThatIsALinkStaysALinkAndItsTargetHoldsTheSaves) {
    TempDataHome home;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString path = VaultService::VaultFilePath();
    MakeVault();
    const QString target = QDir(elsewhere.path()).filePath("synced.vault");
    const QString middle = QDir(elsewhere.path()).filePath("current");
    ASSERT_TRUE(QFile::rename(path, target));
    ASSERT_EQ(::symlink("synced.vault", QFile::encodeName(middle).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(middle).constData(), QFile::encodeName(path).constData()),
              0);

    VaultService vault;
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    RunSync(vault.AddOrUpdateAsync(MakeContact("Bert")));
    RunSync(vault.AddOrUpdateAsync(MakeContact("Cleo")));
    EXPECT_EQ(LinkText(path), QFile::encodeName(middle));
    EXPECT_EQ(LinkText(middle), QByteArray("synced.vault"));
    EXPECT_EQ(NamesInVaultFile(target), QStringList({"Anna", "Bert", "Cleo"}));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(FilesIn(AppDataDirectory::Path()), QStringList{VaultService::VaultFileName});
    EXPECT_EQ(FilesIn(elsewhere.path()), QStringList({"current", "synced.vault"}));

    // The same through a file system without unnamed files.
    const QByteArray before = ReadFileBytes(target);
    VaultFileWriter named(false);
    EXPECT_EQ(named.Write(path, before, 1).toStdString(), "");
    EXPECT_EQ(LinkText(path), QFile::encodeName(middle));
    EXPECT_EQ(ReadFileBytes(target), before);

    KillSaveMidway(false);
    EXPECT_EQ(FilesIn(elsewhere.path()).size(), 3);
    vault.Lock();
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    EXPECT_EQ(FilesIn(elsewhere.path()), QStringList({"current", "synced.vault"}));
    EXPECT_EQ(FilesIn(AppDataDirectory::Path()), QStringList{VaultService::VaultFileName});
    EXPECT_EQ(ReadFileBytes(target), before);
    EXPECT_EQ(LinkText(path), QFile::encodeName(middle));
}

// A link in the vault's place that leads to no file, or round in a loop: the save names it
// and changes nothing, neither the link nor the folders.
TEST(VaultFileWriterTest, ALinkThatLeadsNowhereIsANamedSaveErrorAndChangesNothing) {
    const struct {
        const char* Case;
        const char* Link; // what the vault's link holds; "loop" points back at it
        const char* Reason;
    } cases[] = {
        {"a dangling link", "gone/contacts.vault", "it is a link to a file that does not exist"},
        {"a link to a missing file", "missing.vault", "it is a link to a file that does not exist"},
        {"a loop", "loop", "it is a link that leads round in a loop"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        TempDataHome home;
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        const QString path = VaultService::VaultFilePath();
        VaultService vault;
        RunSync(vault.CreateAsync(Password));
        ASSERT_TRUE(QFile::remove(path));
        const QString other = QDir(elsewhere.path()).filePath("other");
        const QByteArray linkText = qstrcmp(item.Link, "loop") == 0
                                        ? QFile::encodeName(other)
                                        : QFile::encodeName(elsewhere.path()) + '/' + item.Link;
        ASSERT_EQ(::symlink(linkText.constData(), QFile::encodeName(path).constData()), 0);
        // The loop's second link leads back to the vault's.
        ASSERT_EQ(
            ::symlink(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()),
            0);

        const std::string failure = SaveFailure(vault, MakeContact("Anna"));
        EXPECT_NE(failure.find(item.Reason), std::string::npos) << failure;
        EXPECT_NE(failure.find(path.toStdString()), std::string::npos) << failure;
        EXPECT_EQ(LinkText(path), linkText);
        EXPECT_EQ(LinkText(other), QFile::encodeName(path));
        EXPECT_EQ(FilesIn(AppDataDirectory::Path()), QStringList{VaultService::VaultFileName});
        EXPECT_EQ(FilesIn(elsewhere.path()), QStringList{"other"});
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList());
        // Reads follow the link as before: nothing to open.
        vault.Lock();
        EXPECT_FALSE(RunSync(vault.UnlockAsync(Password)));
    }
}

TEST(VaultFileWriterTest, ReasonsInPlainWords) {
    const struct {
        int Error;
        const char* Words;
    } cases[] = {
        {ENOSPC, "no space left"},
        {EDQUOT, "no space left"},
        {EACCES, "permission"},
        {EPERM, "permission"},
        {EROFS, "read-only"},
        {EISDIR, "a folder is in the way"},
        {ENOTDIR, "a file is in the way"},
        {EIO, "the disk reported an error"},
    };
    for (const auto& item : cases) {
        EXPECT_TRUE(VaultFileWriter::Reason(item.Error).contains(QLatin1String(item.Words)))
            << item.Error;
    }
    // Any other cause keeps the system's own words rather than none.
    EXPECT_FALSE(VaultFileWriter::Reason(ENAMETOOLONG).isEmpty());
}

} // namespace
