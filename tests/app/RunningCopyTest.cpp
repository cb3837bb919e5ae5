// One running copy per data folder, with the application's own executable as the later start.
#include "AppHarness.h"
#include "ApplicationThemeScope.h"
#include "TestSupport.h"

#include "app/DataFolderClaim.h"
#include "device/AppDataDirectory.h"
#include "device/RunningCopy.h"
#include "services/VaultService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Password = QStringLiteral("running copy password");

QString Executable() {
    return QStringLiteral(TOVRANI_BINARY_DIR "/tovrani");
}

// The application's executable on the offscreen platform, in this test's data folder.
void StartExecutable(QProcess& process) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("LSAN_OPTIONS", "suppressions=" TOVRANI_LSAN_SUPPRESSIONS);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(Executable(), {});
}

void AddContact(VaultService& vault, const QString& name) {
    auto contact = std::make_shared<Contact>();
    contact->Name = name;
    contact->Key = QStringLiteral("key of ") + name;
    RunSync(vault.AddOrUpdateAsync(contact));
}

// Sets or unsets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<QByteArray> value) : _name(name) {
        if (qEnvironmentVariableIsSet(name)) {
            _previous = qgetenv(name);
        }
        Set(value);
    }
    ~ScopedVariable() { Set(_previous); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const std::optional<QByteArray>& value) {
        if (value) {
            qputenv(_name, *value);
        } else {
            qunsetenv(_name);
        }
    }
    const char* _name;
    std::optional<QByteArray> _previous;
};

// The application's executable, started later, asks `holder` to show itself and ends.
void ExpectALaterStartHandsOverTo(RunningCopy& holder) {
    int shown = 0;
    QObject counting;
    QObject::connect(&holder, &RunningCopy::ShowRequested, &counting, [&shown] { ++shown; });
    QProcess later;
    StartExecutable(later);
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_EQ(shown, 1);
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The process whose lock stands at `lockPath`, or 0 when none is named there.
qint64 LockOwner(const QString& lockPath) {
    qint64 pid = 0;
    QString host;
    QString application;
    return QLockFile(lockPath).getLockInfo(&pid, &host, &application) ? pid : 0;
}

QStringList NamesInTheFile() {
    VaultService reader;
    if (!RunSync(reader.UnlockAsync(Password))) {
        return {QStringLiteral("(does not unlock)")};
    }
    QStringList names;
    for (const auto& contact : reader.GetAll()) {
        names.append(contact->Name);
    }
    return names;
}

TEST(RunningCopyTest, ASecondStartHandsOverToTheRunningCopyAndLeavesTheVaultAlone) {
    ASSERT_TRUE(QFileInfo(Executable()).isExecutable()) << Executable().toStdString();
    AppHarness app;
    app.Start();
    RunningCopy copy(AppDataDirectory::Path());
    ASSERT_EQ(DataFolderClaim::Claim(copy), std::nullopt);

    auto vault = app.Service<VaultService>();
    RunSync(vault->CreateAsync(Password));
    AddContact(*vault, "Bob");
    const QByteArray before = ReadFileBytes(VaultService::VaultFilePath());
    Window* window = app.Application().App()->MainWindow();
    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->isMinimized(); }, 5000));

    QProcess second;
    StartExecutable(second);
    // The answer comes from this process's event loop, so wait in it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([window] { return !window->isMinimized(); }, 5000));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ReadFileBytes(VaultService::VaultFilePath()), before);

    // The first copy goes on working, and the file holds everything it saved.
    AddContact(*vault, "Carol");
    EXPECT_EQ(NamesInTheFile(), QStringList({"Bob", "Carol"}));
}

TEST(RunningCopyTest, ACopyThatHoldsTheFolderAndDoesNotAnswerIsReportedAndTheStartEnds) {
    ApplicationThemeScope theme;
    ToolkitFakes fakes;
    TempDataHome home;
    ASSERT_TRUE(AppDataDirectory::MakeOwnerOnly(AppDataDirectory::Path()));
    // A live holder (this process) that listens nowhere, as a copy that hangs.
    QLockFile held(QDir(AppDataDirectory::Path()).filePath(RunningCopy::LockFileName));
    ASSERT_TRUE(held.tryLock(0));

    RunningCopy copy(AppDataDirectory::Path());
    fakes.Alerts->QueueAnswer(false);
    EXPECT_EQ(DataFolderClaim::Claim(copy), std::optional<int>(1));
    ASSERT_EQ(fakes.Alerts->Shown.size(), 1);
    EXPECT_EQ(fakes.Alerts->Shown[0].Title, DataFolderClaim::AlreadyRunningTitle);
    EXPECT_EQ(fakes.Alerts->Shown[0].Message,
              DataFolderClaim::AlreadyRunningText.arg(QStringLiteral("Tovrani")));
    EXPECT_EQ(fakes.Alerts->Shown[0].Cancel, DataFolderClaim::ButtonText);
    EXPECT_FALSE(QFileInfo::exists(VaultService::VaultFilePath()));
}

// A folder with files in it at the lock's name is the user's to move; the start says where it
// is and ends, touching nothing.
TEST(RunningCopyTest, AFolderInTheLocksPlaceIsNamedAndTheStartEnds) {
    ApplicationThemeScope theme;
    ToolkitFakes fakes;
    TempDataHome home;
    ASSERT_TRUE(AppDataDirectory::MakeOwnerOnly(AppDataDirectory::Path()));
    RunningCopy copy(AppDataDirectory::Path());
    ASSERT_TRUE(QDir().mkdir(copy.LockPath()));
    const QString inside = QDir(copy.LockPath()).filePath(QStringLiteral("note.txt"));
    ASSERT_TRUE(WriteBytes(inside, "mine"));

    fakes.Alerts->QueueAnswer(false);
    EXPECT_EQ(DataFolderClaim::Claim(copy), std::optional<int>(1));
    ASSERT_EQ(fakes.Alerts->Shown.size(), 1);
    EXPECT_EQ(fakes.Alerts->Shown[0].Title, DataFolderClaim::LockInTheWayTitle);
    EXPECT_EQ(fakes.Alerts->Shown[0].Message,
              DataFolderClaim::LockInTheWayText.arg(QStringLiteral("Tovrani"), copy.LockPath()));
    EXPECT_EQ(fakes.Alerts->Shown[0].Cancel, DataFolderClaim::ButtonText);
    EXPECT_EQ(ReadFileBytes(inside), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo::exists(VaultService::VaultFilePath()));
}

TEST(RunningCopyTest, TheLockOfAKilledCopyIsTakenOver) {
    ASSERT_TRUE(QFileInfo(Executable()).isExecutable()) << Executable().toStdString();
    TempDataHome home;
    const QString folder = AppDataDirectory::Path();
    QProcess first;
    StartExecutable(first);
    ASSERT_TRUE(first.waitForStarted(10000));
    // Running once it listens for later starts.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo::exists(RunningCopy::SocketPath(folder)); }, 60000));
    {
        RunningCopy blocked(folder);
        EXPECT_EQ(blocked.Start(std::chrono::seconds(60)), RunningCopy::StartResult::HandedOver);
    }
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(QDir(folder).filePath(RunningCopy::LockFileName)));

    RunningCopy next(folder);
    EXPECT_EQ(next.Start(std::chrono::milliseconds(0)), RunningCopy::StartResult::Holding);
    // Its socket is the new copy's now: a later start reaches it.
    ExpectALaterStartHandsOverTo(next);
}

TEST(RunningCopyTest, ALeftoverLockIsTakenOverAtOnceAndWhatIsNoLockFileIsKept) {
    using Result = RunningCopy::StartResult;
    // What was left at the lock's name; a live holder, when the row has one, is kept in `held`.
    using Leave = std::function<void(const QString& lockPath, std::unique_ptr<QLockFile>& held)>;
    const auto file = [](QByteArray bytes) -> Leave {
        return [bytes](const QString& path, std::unique_ptr<QLockFile>&) {
            ASSERT_TRUE(WriteBytes(path, bytes));
        };
    };
    const QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("target"));
    ASSERT_TRUE(WriteBytes(target, "not a lock\n"));
    const struct {
        const char* Name;
        Leave Make;
        std::chrono::milliseconds Patience;
        Result Expected;
    } cases[] = {
        // A crash between creating the lock and writing it.
        {"empty file", file({}), std::chrono::seconds(5), Result::Holding},
        {"garbage", file(QByteArray("\x01\xfe\x00garbage", 10)), std::chrono::seconds(5),
         Result::Holding},
        {"no process number", file("Tovrani\nTovrani\nhost\n"), std::chrono::seconds(5),
         Result::Holding},
        {"empty folder",
         [](const QString& path, std::unique_ptr<QLockFile>&) { ASSERT_TRUE(QDir().mkdir(path)); },
         std::chrono::seconds(5), Result::Holding},
        // A folder may hold the user's files, and a link points at something that is not ours.
        {"folder with a file in it",
         [](const QString& path, std::unique_ptr<QLockFile>&) {
             ASSERT_TRUE(QDir().mkdir(path));
             ASSERT_TRUE(WriteBytes(QDir(path).filePath(QStringLiteral("note.txt")), "mine"));
         },
         std::chrono::seconds(5), Result::LockInTheWay},
        {"link to a file",
         [target](const QString& path, std::unique_ptr<QLockFile>&) {
             ASSERT_TRUE(QFile::link(target, path));
         },
         std::chrono::seconds(5), Result::LockInTheWay},
        // Emptied while its copy lives: that copy still holds it.
        {"empty file of a live copy",
         [](const QString& path, std::unique_ptr<QLockFile>& held) {
             held = std::make_unique<QLockFile>(path);
             ASSERT_TRUE(held->tryLock(0));
             ASSERT_TRUE(WriteBytes(path, {}));
         },
         std::chrono::milliseconds(500), Result::NotReachable},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        TempDataHome home;
        const QString folder = AppDataDirectory::Path();
        ASSERT_TRUE(AppDataDirectory::MakeOwnerOnly(folder));
        RunningCopy copy(folder);
        const QString lockPath = copy.LockPath();
        std::unique_ptr<QLockFile> held;
        item.Make(lockPath, held);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const QFileInfo before(lockPath);

        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(copy.Start(item.Patience), item.Expected);
        // Well inside the patience of a start: nothing waits for a holder that is not there.
        EXPECT_LT(clock.elapsed(), 1500);

        switch (item.Expected) {
        case Result::Holding:
            // The lock is this copy's now, and a later start can reach it.
            EXPECT_EQ(LockOwner(lockPath), QCoreApplication::applicationPid());
            EXPECT_FALSE(QLockFile(lockPath).tryLock(0));
            EXPECT_TRUE(QFileInfo::exists(RunningCopy::SocketPath(folder)));
            break;
        case Result::LockInTheWay:
            EXPECT_EQ(QFileInfo(lockPath).isSymLink(), before.isSymLink());
            EXPECT_EQ(QFileInfo(lockPath).isDir(), before.isDir());
            EXPECT_TRUE(before.isSymLink() ||
                        QFileInfo::exists(QDir(lockPath).filePath(QStringLiteral("note.txt"))));
            break;
        case Result::NotReachable:
        case Result::HandedOver:
            EXPECT_TRUE(QFileInfo(lockPath).isFile());
            EXPECT_TRUE(held->isLocked());
            break;
        }
    }
    EXPECT_EQ(ReadFileBytes(target), QByteArray("not a lock\n"));
}

// A holder that takes the connection and never answers has what is left of the start's
// patience, not a wait of its own for each step.
TEST(RunningCopyTest, AHolderThatTakesTheConnectionAndStaysSilentGetsOneDeadline) {
    for (const std::chrono::milliseconds patience :
         {std::chrono::milliseconds(1000), std::chrono::milliseconds(5000)}) {
        SCOPED_TRACE(patience.count());
        TempDataHome home;
        const QString folder = AppDataDirectory::Path();
        ASSERT_TRUE(AppDataDirectory::MakeOwnerOnly(folder));
        QLockFile held(QDir(folder).filePath(RunningCopy::LockFileName));
        ASSERT_TRUE(held.tryLock(0));
        // The system takes the connections; this thread, blocked in the start, never answers.
        QLocalServer silent;
        ASSERT_TRUE(silent.listen(RunningCopy::SocketPath(folder)));

        RunningCopy copy(folder);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(copy.Start(patience), RunningCopy::StartResult::NotReachable);
        EXPECT_GE(clock.elapsed(), patience.count() - 50);
        EXPECT_LT(clock.elapsed(), patience.count() + 1000);
        EXPECT_TRUE(held.isLocked());
    }
}

// The socket lives only where this user alone can reach it; in a shared folder another user
// could take its name and answer for this copy.
TEST(RunningCopyTest, TheSocketIsNeverPlacedWhereAnotherUserCanReachIt) {
    // Stands in for the shared temporary folder, where the socket once fell back to.
    const QTemporaryDir shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QTemporaryDir runtimes;
    enum class Place { Runtime, DataFolder, Nowhere };
    const struct {
        const char* Name;
        // The runtime folder's mode, or none for no XDG_RUNTIME_DIR.
        std::optional<mode_t> RuntimeMode;
        bool RuntimeOfAnotherUser;
        bool RuntimeIsLink;
        mode_t DataFolderMode;
        Place Expected;
    } cases[] = {
        {"a private runtime folder", 0700, false, false, 0700, Place::Runtime},
        {"no runtime folder", std::nullopt, false, false, 0700, Place::DataFolder},
        {"a runtime folder others can enter", 0711, false, false, 0700, Place::DataFolder},
        {"a runtime folder of another user", 0700, true, false, 0700, Place::DataFolder},
        {"a link to a private folder", 0700, false, true, 0700, Place::DataFolder},
        {"no runtime folder, a data folder others can read", std::nullopt, false, false, 0755,
         Place::Nowhere},
    };
    int row = 0;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        if (item.RuntimeOfAnotherUser && ::geteuid() != 0) {
            // Giving a folder away takes root.
            continue;
        }
        QString runtime;
        if (item.RuntimeMode) {
            const QString made = QDir(runtimes.path()).filePath(QString::number(++row));
            ASSERT_TRUE(QDir().mkdir(made));
            ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), *item.RuntimeMode), 0);
            if (item.RuntimeOfAnotherUser) {
                ASSERT_EQ(::chown(QFile::encodeName(made).constData(), 4242, 4242), 0);
            }
            runtime = made;
            if (item.RuntimeIsLink) {
                runtime = made + QStringLiteral(".link");
                ASSERT_TRUE(QFile::link(made, runtime));
            }
        }
        const ScopedVariable runtimeVariable(
            "XDG_RUNTIME_DIR",
            item.RuntimeMode ? std::optional<QByteArray>(runtime.toUtf8()) : std::nullopt);
        TempDataHome home;
        const ScopedVariable temporary("TMPDIR", shared.path().toUtf8());
        const QString folder = AppDataDirectory::Path();
        ASSERT_TRUE(AppDataDirectory::MakeOwnerOnly(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), item.DataFolderMode), 0);

        RunningCopy copy(folder);
        EXPECT_EQ(copy.Start(std::chrono::milliseconds(0)), RunningCopy::StartResult::Holding);
        const QString socket = RunningCopy::SocketPath(folder);
        switch (item.Expected) {
        case Place::Runtime:
            EXPECT_EQ(QFileInfo(socket).absolutePath(), runtime);
            break;
        case Place::DataFolder:
            EXPECT_EQ(QFileInfo(socket).absolutePath(), folder);
            break;
        case Place::Nowhere:
            EXPECT_EQ(socket, QString());
            break;
        }
        if (!socket.isEmpty()) {
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(socket).constData(), &info), 0);
            EXPECT_TRUE(S_ISSOCK(info.st_mode));
        }
        const auto entries = [](const QString& path) {
            return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot);
        };
        EXPECT_EQ(entries(shared.path()), QStringList());
        if (item.RuntimeMode && item.Expected != Place::Runtime) {
            EXPECT_EQ(entries(runtime), QStringList());
        }
    }
}

// Without a runtime folder the socket lives in the data folder, and a later start finds it.
TEST(RunningCopyTest, WithoutARuntimeFolderALaterStartStillReachesTheRunningCopy) {
    ASSERT_TRUE(QFileInfo(Executable()).isExecutable()) << Executable().toStdString();
    const ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
    TempDataHome home;
    RunningCopy copy(AppDataDirectory::Path());
    ASSERT_EQ(copy.Start(std::chrono::milliseconds(0)), RunningCopy::StartResult::Holding);
    ASSERT_TRUE(QFileInfo::exists(RunningCopy::SocketPath(AppDataDirectory::Path())));
    ExpectALaterStartHandsOverTo(copy);
}

} // namespace
