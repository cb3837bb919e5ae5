/*
 * Exercises the default secure storage against the real keyring: texts are stored, replaced,
 * removed and kept when empty, and overlapping reads each get their own answer. The fixture
 * removes both test keys before and after every test, so a failed run leaves nothing for the next.
 * A second pair of tests runs this same binary as a child process whose session bus address points
 * at a socket nobody serves, so every storage call must fail with a message. The parent then
 * searches the child's temporary home to make sure the text it tried to store reached no file.
 */
#include "TestSupport.h"
#include "device/SecureStorage.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// Keys used only by these tests; Clean removes both around each fixture test.
const QString KeyA = QStringLiteral("tests.storage.a");
const QString KeyB = QStringLiteral("tests.storage.b");

class SecureStorageKeyringTest : public ::testing::Test {
protected:
    std::shared_ptr<ISecureStorage> _storage = SecureStorage::Default();

    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    // The answer of RemoveAsync is ignored here because either key may already be absent.
    void Clean() {
        RunSync(_storage->RemoveAsync(KeyA));
        RunSync(_storage->RemoveAsync(KeyB));
    }
};

} // namespace

TEST_F(SecureStorageKeyringTest, StoresReplacesAndRemovesTexts) {
    EXPECT_EQ(RunSync(_storage->GetAsync(KeyA)), std::nullopt);

    const QString value = QStringLiteral("v\u00e4lue \u20ac\U0001F511 with = and /+");
    RunSync(_storage->SetAsync(KeyA, value));
    RunSync(_storage->SetAsync(KeyB, QStringLiteral("other")));
    EXPECT_EQ(RunSync(_storage->GetAsync(KeyA)), value);

    RunSync(_storage->SetAsync(KeyA, QStringLiteral("second")));
    EXPECT_EQ(RunSync(_storage->GetAsync(KeyA)), QStringLiteral("second"));

    EXPECT_TRUE(RunSync(_storage->RemoveAsync(KeyA)));
    EXPECT_EQ(RunSync(_storage->GetAsync(KeyA)), std::nullopt);
    // Removing a key that is already gone answers false rather than failing.
    EXPECT_FALSE(RunSync(_storage->RemoveAsync(KeyA)));
    EXPECT_EQ(RunSync(_storage->GetAsync(KeyB)), QStringLiteral("other"));
}

TEST_F(SecureStorageKeyringTest, KeepsAnEmptyText) {
    RunSync(_storage->SetAsync(KeyA, QString()));
    EXPECT_EQ(RunSync(_storage->GetAsync(KeyA)), QString());
}

TEST_F(SecureStorageKeyringTest, OverlappingOperationsEachGetTheirAnswer) {
    RunSync(_storage->SetAsync(KeyA, QStringLiteral("a")));
    RunSync(_storage->SetAsync(KeyB, QStringLiteral("b")));
    // Both reads start before either is awaited, and they are awaited in reverse order, so each
    // answer must reach its own task.
    auto first = _storage->GetAsync(KeyA);
    auto second = _storage->GetAsync(KeyB);
    EXPECT_EQ(RunSync(std::move(second)), QStringLiteral("b"));
    EXPECT_EQ(RunSync(std::move(first)), QStringLiteral("a"));
}

// Runs in a child process whose session bus does not exist (see below); skipped otherwise.
TEST(SecureStorageWithoutKeyring, FailsWithTheKeyringsMessage) {
    // The variable carries the text to store, and its presence marks the child run.
    if (!qEnvironmentVariableIsSet("TOVRANI_TEST_NO_KEYRING"))
        GTEST_SKIP() << "runs only inside WithoutAKeyringNothingIsStoredElsewhere";
    const auto storage = SecureStorage::Default();
    const QString secret = qEnvironmentVariable("TOVRANI_TEST_NO_KEYRING");
    try {
        RunSync(storage->SetAsync(KeyA, secret));
        FAIL() << "a write without a keyring succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_STRNE(error.what(), "");
        // The parent looks for this line in the child's output to know the write failed with a
        // message.
        std::cout << "write failure: " << error.what() << std::endl;
    }
    // Reading must fail as well, rather than answer std::nullopt as for a missing key.
    EXPECT_THROW(RunSync(storage->GetAsync(KeyA)), std::runtime_error);
}

TEST(SecureStorageKeyringProcessTest, WithoutAKeyringNothingIsStoredElsewhere) {
    TempDataHome home;
    // The process id makes the text unique to this run, so a match in a file points at this child.
    const QString secret = QStringLiteral("S3cret-%1").arg(QCoreApplication::applicationPid());
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOVRANI_TEST_NO_KEYRING"), secret);
    // A unix socket path inside the empty temporary home, where no bus listens.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.Path() + QStringLiteral("/no-bus"));
    // HOME and the XDG directories point into the temporary home, so any fallback file the child
    // writes lands where the scan below looks.
    environment.insert(QStringLiteral("HOME"), home.Path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.Path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.Path() + QStringLiteral("/data"));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SecureStorageWithoutKeyring.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped test also exits with 0, so the output must show that the one filtered test really
    // passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_TRUE(output.contains("write failure: ")) << output.toStdString();

    // Hidden files and all subdirectories are included in the search.
    QDirIterator files(home.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(secret.toUtf8())) << file.fileName().toStdString();
    }
}
