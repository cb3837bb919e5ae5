// One running copy per data folder, with the application's own executable as the later start.
#include "AppHarness.h"
#include "ApplicationThemeScope.h"
#include "TestSupport.h"

#include "app/DataFolderClaim.h"
#include "device/AppDataDirectory.h"
#include "device/Delay.h"
#include "device/RunningCopy.h"
#include "services/VaultService.h"
#include "toolkit/AlertPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString Password = QStringLiteral("running copy password");
// Long enough for a start to ask a holder that does not answer, far shorter than a start's own.
constexpr std::chrono::milliseconds ShortPatience(300);

// Fails after one turn of the event loop.
class FailingAlertPresenter : public AlertPresenter {
public:
    QCoro::Task<bool> ShowAsync(QPointer<QWidget>, Alert) override {
        co_await Delay::WaitAsync(std::chrono::milliseconds(0));
        throw std::runtime_error("no display to show the alert on");
    }
};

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

// The application's executable, started later, brings `app`'s minimised window to the front
// and ends.
void ExpectALaterStartBringsTheWindowToTheFront(AppHarness& app) {
    Window* window = app.Application().App()->MainWindow();
    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->isMinimized(); }, 5000));

    QProcess later;
    StartExecutable(later);
    // The answer comes from this process's event loop, so wait in it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([window] { return !window->isMinimized(); }, 5000));
    EXPECT_TRUE(window->isVisible());
}

// A folder that is this user's alone, as the socket's folder must be.
bool MakePrivateFolder(const QString& path) {
    return QDir().mkdir(path) && ::chmod(QFile::encodeName(path).constData(), S_IRWXU) == 0;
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
    ExpectALaterStartBringsTheWindowToTheFront(app);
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
    // A short patience shows the same as the start's own.
    EXPECT_EQ(DataFolderClaim::Claim(copy, ShortPatience), std::optional<int>(1));
    ASSERT_EQ(fakes.Alerts->Shown.size(), 1);
    EXPECT_EQ(fakes.Alerts->Shown[0].Title, DataFolderClaim::AlreadyRunningTitle);
    EXPECT_EQ(fakes.Alerts->Shown[0].Message,
              DataFolderClaim::AlreadyRunningText.arg(QStringLiteral("Tovrani")));
    EXPECT_EQ(fakes.Alerts->Shown[0].Cancel, DataFolderClaim::ButtonText);
    EXPECT_FALSE(QFileInfo::exists(VaultService::VaultFilePath()));
}

// An alert that fails after it has waited, as one without a display would, still ends the
// start, and says why on standard error.
TEST(RunningCopyTest, AStartWhoseAlertFailsEndsAllTheSame) {
    ApplicationThemeScope theme;
    TempDataHome home;
    AlertPresenter::SetDefault(std::make_shared<FailingAlertPresenter>());
    const auto restore = qScopeGuard([] { AlertPresenter::SetDefault(nullptr); });
    ASSERT_TRUE(AppDataDirectory::MakeOwnerOnly(AppDataDirectory::Path()));
    QLockFile held(QDir(AppDataDirectory::Path()).filePath(RunningCopy::LockFileName));
    ASSERT_TRUE(held.tryLock(0));

    RunningCopy copy(AppDataDirectory::Path());
    EXPECT_EQ(DataFolderClaim::Claim(copy, ShortPatience), std::optional<int>(1));
    EXPECT_TRUE(held.isLocked());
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
// patience, not a wait of its own for each step: the start ends when its patience does, however
// short or long. A wait of its own, as long as a start's whole patience, would overrun both.
TEST(RunningCopyTest, AHolderThatTakesTheConnectionAndStaysSilentGetsOneDeadline) {
    const std::chrono::milliseconds overrun = RunningCopy::StartPatience / 2;
    for (const std::chrono::milliseconds patience :
         {std::chrono::milliseconds(200), std::chrono::milliseconds(1500)}) {
        SCOPED_TRACE(patience.count());
        TempDataHome home;
        const QString folder = AppDataDirectory::Path();
        ASSERT_TRUE(AppDataDirectory::MakeOwnerOnly(folder));
        QLockFile held(QDir(folder).filePath(RunningCopy::LockFileName));
        ASSERT_TRUE(held.tryLock(0));
        // The system takes the connections; this thread, blocked in the start, never answers.
        ASSERT_TRUE(MakePrivateFolder(QFileInfo(RunningCopy::SocketPath(folder)).path()));
        QLocalServer silent;
        ASSERT_TRUE(silent.listen(RunningCopy::SocketPath(folder)));

        RunningCopy copy(folder);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(copy.Start(patience), RunningCopy::StartResult::NotReachable);
        EXPECT_GE(clock.elapsed(), patience.count() - 50);
        EXPECT_LT(clock.elapsed(), (patience + overrun).count());
        EXPECT_TRUE(held.isLocked());
    }
}

// The runtime folders a start may be given in XDG_RUNTIME_DIR.
enum class Runtime { None, Private, OthersCanEnter, AnotherUsers, Link };

bool GivingAwayIsPossible() {
    // Giving a folder to another user takes root.
    return ::geteuid() == 0;
}

// Makes a runtime folder of `kind` at `path` and answers the value of XDG_RUNTIME_DIR that
// names it, or none.
std::optional<QByteArray> MakeRuntimeFolder(const QString& path, Runtime kind) {
    if (kind == Runtime::None) {
        return std::nullopt;
    }
    EXPECT_TRUE(QDir().mkdir(path));
    EXPECT_EQ(
        ::chmod(QFile::encodeName(path).constData(), kind == Runtime::OthersCanEnter ? 0711 : 0700),
        0);
    if (kind == Runtime::AnotherUsers) {
        EXPECT_EQ(::chown(QFile::encodeName(path).constData(), 4242, 4242), 0);
    }
    if (kind == Runtime::Link) {
        EXPECT_TRUE(QFile::link(path, path + QStringLiteral(".link")));
        return (path + QStringLiteral(".link")).toUtf8();
    }
    return path.toUtf8();
}

QStringList EntriesOf(const QString& path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot);
}

// Whether `path` is a folder of this user's alone, and no link.
bool IsPrivateFolder(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 0777) == S_IRWXU;
}

bool IsSocket(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// The socket depends on the data folder alone: two starts with different environments must
// find the same one. It lives in a folder of this user's alone inside the data folder, never
// in a shared folder, where another user could take its name and answer for this copy.
TEST(RunningCopyTest, TheSocketLivesInAPrivateFolderOfTheDataFolderWhateverTheEnvironment) {
    // Stands in for the shared temporary folder, where the socket once fell back to.
    const QTemporaryDir shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const struct {
        const char* Name;
        Runtime RuntimeFolder;
        mode_t DataFolderMode;
    } cases[] = {
        {"a private runtime folder", Runtime::Private, 0700},
        {"no runtime folder", Runtime::None, 0700},
        {"a runtime folder others can enter", Runtime::OthersCanEnter, 0700},
        {"a runtime folder of another user", Runtime::AnotherUsers, 0700},
        {"a link to a private runtime folder", Runtime::Link, 0700},
        {"no runtime folder, a data folder others can read", Runtime::None, 0755},
        {"a private runtime folder, a data folder others can read", Runtime::Private, 0755},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        if (item.RuntimeFolder == Runtime::AnotherUsers && !GivingAwayIsPossible()) {
            continue;
        }
        const QTemporaryDir runtimes;
        const QString runtime = QDir(runtimes.path()).filePath(QStringLiteral("runtime"));
        const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR",
                                             MakeRuntimeFolder(runtime, item.RuntimeFolder));
        TempDataHome home;
        const ScopedVariable temporary("TMPDIR", shared.path().toUtf8());
        const QString folder = AppDataDirectory::Path();
        ASSERT_TRUE(AppDataDirectory::MakeOwnerOnly(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), item.DataFolderMode), 0);

        RunningCopy copy(folder);
        EXPECT_EQ(copy.Start(std::chrono::milliseconds(0)), RunningCopy::StartResult::Holding);
        const QString socket = RunningCopy::SocketPath(folder);
        EXPECT_EQ(QFileInfo(QFileInfo(socket).path()).path(), folder);
        EXPECT_TRUE(IsSocket(socket));
        EXPECT_TRUE(IsPrivateFolder(QFileInfo(socket).path()));
        struct stat data {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &data), 0);
        EXPECT_EQ(data.st_mode & 0777, item.DataFolderMode);
        EXPECT_EQ(EntriesOf(shared.path()), QStringList());
        if (item.RuntimeFolder != Runtime::None) {
            EXPECT_EQ(EntriesOf(runtime), QStringList());
        }
    }
}

// Only a folder of this user's alone at the socket folder's name carries the socket. Anything
// else is left as it is, and a later start asks no one there: whoever listens in a folder that
// is not this user's alone could answer for this copy.
TEST(RunningCopyTest, OnlyAFolderOfThisUsersAloneCarriesTheSocket) {
    enum class Stands { LinkToAPrivateFolder, File, FolderOfAnotherUser, FolderOthersCanRead };
    const struct {
        const char* Name;
        Stands What;
        bool Used;
    } cases[] = {
        {"a link to a private folder", Stands::LinkToAPrivateFolder, false},
        {"a file", Stands::File, false},
        {"a folder of another user", Stands::FolderOfAnotherUser, false},
        // The holder's own folder, opened up by someone: it is made private again.
        {"a folder of this user that others can read", Stands::FolderOthersCanRead, true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        if (item.What == Stands::FolderOfAnotherUser && !GivingAwayIsPossible()) {
            continue;
        }
        TempDataHome home;
        const QString folder = AppDataDirectory::Path();
        ASSERT_TRUE(AppDataDirectory::MakeOwnerOnly(folder));
        const QString socketFolder = QFileInfo(RunningCopy::SocketPath(folder)).path();
        const QTemporaryDir elsewhere;
        const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("private"));
        // Someone listening where the link or the other user's folder leads.
        QLocalServer impostor;
        switch (item.What) {
        case Stands::LinkToAPrivateFolder:
            ASSERT_TRUE(MakePrivateFolder(target));
            ASSERT_TRUE(impostor.listen(QDir(target).filePath(RunningCopy::SocketName)));
            ASSERT_TRUE(QFile::link(target, socketFolder));
            break;
        case Stands::File:
            ASSERT_TRUE(WriteBytes(socketFolder, "mine"));
            break;
        case Stands::FolderOfAnotherUser:
            ASSERT_TRUE(MakePrivateFolder(socketFolder));
            ASSERT_TRUE(impostor.listen(RunningCopy::SocketPath(folder)));
            ASSERT_EQ(::chown(QFile::encodeName(socketFolder).constData(), 4242, 4242), 0);
            break;
        case Stands::FolderOthersCanRead:
            ASSERT_TRUE(QDir().mkdir(socketFolder));
            ASSERT_EQ(::chmod(QFile::encodeName(socketFolder).constData(), 0755), 0);
            break;
        }

        RunningCopy holder(folder);
        EXPECT_EQ(holder.Start(std::chrono::milliseconds(0)), RunningCopy::StartResult::Holding);
        RunningCopy later(folder);
        if (item.Used) {
            EXPECT_TRUE(IsPrivateFolder(socketFolder));
            EXPECT_TRUE(IsSocket(RunningCopy::SocketPath(folder)));
            // The holder answers from the event loop, which this thread's start blocks.
            continue;
        }
        EXPECT_EQ(later.Start(ShortPatience), RunningCopy::StartResult::NotReachable);
        EXPECT_FALSE(impostor.waitForNewConnection(0));
        switch (item.What) {
        case Stands::LinkToAPrivateFolder:
            EXPECT_TRUE(QFileInfo(socketFolder).isSymLink());
            EXPECT_EQ(EntriesOf(target), QStringList({RunningCopy::SocketName}));
            break;
        case Stands::File:
            EXPECT_EQ(ReadFileBytes(socketFolder), QByteArray("mine"));
            break;
        default:
            EXPECT_EQ(QFileInfo(socketFolder).ownerId(), 4242u);
            break;
        }
    }
}

// Whatever the environment of either start, a later start with the same data folder finds the
// running copy, brings its window to the front and ends.
TEST(RunningCopyTest, ALaterStartHandsOverWhateverTheEnvironmentOfEitherStart) {
    ASSERT_TRUE(QFileInfo(Executable()).isExecutable()) << Executable().toStdString();
    const struct {
        const char* Name;
        Runtime Holder;
        Runtime Later;
        bool LongDataFolder;
        mode_t DataFolderMode;
    } cases[] = {
        {"no runtime folder, a data folder path longer than a socket address", Runtime::None,
         Runtime::None, true, 0700},
        {"no runtime folder, a data folder others can read", Runtime::None, Runtime::None, false,
         0755},
        {"a runtime folder of another user", Runtime::AnotherUsers, Runtime::AnotherUsers, false,
         0700},
        {"the holder with a private runtime folder, the later start without", Runtime::Private,
         Runtime::None, false, 0700},
        {"the holder without a runtime folder, the later start with one", Runtime::None,
         Runtime::Private, false, 0700},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        if ((item.Holder == Runtime::AnotherUsers || item.Later == Runtime::AnotherUsers) &&
            !GivingAwayIsPossible()) {
            continue;
        }
        AppHarness app;
        app.Start();
        const QTemporaryDir scratch;
        std::optional<ScopedVariable> dataHome;
        if (item.LongDataFolder) {
            const QString longHome =
                QDir(scratch.path())
                    .filePath(QString(60, u'l') + QStringLiteral("/") + QString(60, u'o'));
            ASSERT_TRUE(QDir().mkpath(longHome));
            dataHome.emplace("XDG_DATA_HOME", longHome.toUtf8());
        }
        const QString folder = AppDataDirectory::Path();
        ASSERT_TRUE(AppDataDirectory::MakeOwnerOnly(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), item.DataFolderMode), 0);
        if (item.LongDataFolder) {
            ASSERT_GE(QFile::encodeName(RunningCopy::SocketPath(folder)).size(),
                      static_cast<qsizetype>(sizeof(sockaddr_un{}.sun_path)));
        }

        RunningCopy copy(folder);
        {
            const ScopedVariable runtime(
                "XDG_RUNTIME_DIR",
                MakeRuntimeFolder(QDir(scratch.path()).filePath(QStringLiteral("holder")),
                                  item.Holder));
            ASSERT_EQ(DataFolderClaim::Claim(copy), std::nullopt);
        }
        const ScopedVariable runtime(
            "XDG_RUNTIME_DIR",
            MakeRuntimeFolder(QDir(scratch.path()).filePath(QStringLiteral("later")), item.Later));
        ExpectALaterStartBringsTheWindowToTheFront(app);
    }
}

} // namespace
