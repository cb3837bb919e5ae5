// One running copy per data folder, with the application's own executable as the later start.
#include "AppHarness.h"
#include "TestSupport.h"

#include "device/AppDataDirectory.h"
#include "device/RunningCopy.h"
#include "services/VaultService.h"
#include "toolkit/ApplicationDelegate.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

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
    ASSERT_EQ(ApplicationDelegate::ClaimDataFolder(copy), std::nullopt);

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
    ToolkitFakes fakes;
    TempDataHome home;
    ASSERT_TRUE(AppDataDirectory::MakeOwnerOnly(AppDataDirectory::Path()));
    // A live holder (this process) that listens nowhere, as a copy that hangs.
    QLockFile held(QDir(AppDataDirectory::Path()).filePath(RunningCopy::LockFileName));
    ASSERT_TRUE(held.tryLock(0));

    RunningCopy copy(AppDataDirectory::Path());
    fakes.Alerts->QueueAnswer(false);
    EXPECT_EQ(ApplicationDelegate::ClaimDataFolder(copy), std::optional<int>(1));
    ASSERT_EQ(fakes.Alerts->Shown.size(), 1);
    EXPECT_EQ(fakes.Alerts->Shown[0].Title, ApplicationDelegate::AlreadyRunningTitle);
    EXPECT_EQ(fakes.Alerts->Shown[0].Message,
              ApplicationDelegate::AlreadyRunningText.arg(QStringLiteral("Tovrani")));
    EXPECT_EQ(fakes.Alerts->Shown[0].Cancel, ApplicationDelegate::AlreadyRunningButtonText);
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
    int shown = 0;
    QObject::connect(&next, &RunningCopy::ShowRequested, [&shown] { ++shown; });
    QProcess later;
    StartExecutable(later);
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_EQ(shown, 1);
}

} // namespace
