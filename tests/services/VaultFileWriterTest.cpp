// Failed saves say why and change nothing; leftovers of killed saves go, and only ours.
#include "services/VaultFileWriter.h"
#include "services/VaultService.h"

#include "TestSupport.h"
#include "device/AppDataDirectory.h"
#include "device/RunningCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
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

// Every file in the data folder but the vault and the lock.
QStringList StrayFiles() {
    QStringList names =
        QDir(AppDataDirectory::Path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(VaultService::VaultFileName);
    names.removeAll(RunningCopy::LockFileName);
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

TEST(VaultFileWriterTest, OnlyOurOwnLeftoversGoAndOnlyWhileWeHoldTheFolder) {
    TempDataHome home;
    {
        VaultService creator;
        RunSync(creator.CreateAsync(Password));
        RunSync(creator.AddOrUpdateAsync(MakeContact("Anna")));
    }
    const QString path = VaultService::VaultFilePath();
    const QByteArray vaultBytes = ReadFileBytes(path);
    const auto put = [&path](const QString& suffix, const QByteArray& bytes) {
        QFile file(path + suffix);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Our saves' temporary files: a whole older vault, a half-written one, an empty one.
    const QStringList ours = {".Ab12Cd", ".zzzzzz", ".000000"};
    put(ours[0], vaultBytes);
    put(ours[1], vaultBytes.left(7));
    put(ours[2], QByteArray());
    // Files that only look like them, and one with our name that holds no vault.
    const QStringList lookalikes = {".bak", ".Ab12C", ".Ab12Cde", ".Ab-2Cd"};
    for (const QString& suffix : lookalikes) {
        put(suffix, vaultBytes);
    }
    put(".Xy98Zw", "a note of the user's own");
    QStringList kept;
    for (const QString& suffix : lookalikes + QStringList{".Xy98Zw"}) {
        kept.append(VaultService::VaultFileName + suffix);
    }
    kept.sort();
    QStringList all = kept;
    for (const QString& suffix : ours) {
        all.append(VaultService::VaultFileName + suffix);
    }
    all.sort();

    // Not holding the folder: another copy's save may be under way, so nothing goes.
    {
        VaultService vault;
        ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
        QStringList stray = StrayFiles();
        stray.sort();
        EXPECT_EQ(stray, all);
    }
    RunningCopy copy(AppDataDirectory::Path());
    ASSERT_EQ(copy.Start(std::chrono::milliseconds(0)), RunningCopy::StartResult::Holding);
    VaultService vault;
    ASSERT_TRUE(RunSync(vault.UnlockAsync(Password)));
    QStringList stray = StrayFiles();
    stray.sort();
    EXPECT_EQ(stray, kept);
    EXPECT_EQ(ReadFileBytes(path), vaultBytes);
    EXPECT_EQ(vault.GetAll().size(), 1);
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
