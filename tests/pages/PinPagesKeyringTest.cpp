/*
 * Drives the PIN pages against the session keyring rather than a fake store, reaching it through
 * SecureStorage::Default. The fixture empties the PIN before and after each test, so no stored PIN
 * carries over. One test recomputes the salted SHA-256 of the trimmed PIN with OpensslSha256Base64
 * and compares it with what set-up wrote. The other test wraps the keyring in ReadNotingKeyring
 * and waits until the start-up reads of the PIN hash have returned, then checks that none of them
 * moved a user without a PIN past set-up.
 */
#include "PinDigestTool.h"
#include "PinPageSteps.h"

#include "core/Base64.h"
#include "device/SecureStorage.h"
#include "pages/SetupPinPage/SetupPinPage.h"
#include "pages/UnlockPage/UnlockPage.h"
#include "services/PinService.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace PinPageSteps;

namespace {

// The PIN pages over the session keyring, which answers over D-Bus.
class PinPagesKeyringTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    // Blocks until the reset finishes, so the next test finds no PIN in the keyring.
    static void Clear() {
        PinService pins;
        RunSync(pins.ResetAsync());
    }
    // Reads straight from the default store rather than through the app, so the check sees what
    // the keyring itself holds.
    static std::optional<QString> Stored(const QString& key) {
        const auto storage = SecureStorage::Default();
        return RunSync(storage->GetAsync(key));
    }
};

// The keyring itself, noting each key whose read it has answered.
class ReadNotingKeyring : public ISecureStorage {
public:
    explicit ReadNotingKeyring(std::shared_ptr<ISecureStorage> keyring)
        : _keyring(std::move(keyring)) {}
    QStringList Answered;

    // Notes the key only once the inner read has completed. Answered therefore lists reads that
    // have been answered, not reads still pending.
    QCoro::Task<std::optional<QString>> GetAsync(QString key) override {
        std::optional<QString> value = co_await _keyring->GetAsync(key);
        Answered << key;
        co_return value;
    }
    QCoro::Task<> SetAsync(QString key, QString value) override {
        co_await _keyring->SetAsync(std::move(key), std::move(value));
    }
    QCoro::Task<bool> RemoveAsync(QString key) override {
        co_return co_await _keyring->RemoveAsync(std::move(key));
    }

private:
    std::shared_ptr<ISecureStorage> _keyring;
};

TEST_F(PinPagesKeyringTest, TheSetUpStoresTheTrimmedPinInTheKeyring) {
    auto biometrics = std::make_shared<FakeBiometricBackend>();
    biometrics->Availability = BiometricAvailability::NotAvailable;
    ScopedBiometricBackend scoped(biometrics);
    AppHarness app(AppHarness::SecureStorageKind::RealKeyring);
    app.Start();
    auto* page = WaitForPage<SetupPinPage>(app, 10000);
    ASSERT_NE(page, nullptr);

    // Both entries trim to "9a8b", so the confirmation matches even though the blanks differ.
    Type(page, " 9a8b ");
    Click(page, "SubmitButton");
    Type(page, "9a8b  ");
    Click(page, "SubmitButton");
    ASSERT_TRUE(app.WaitForLocation("//message", 10000));

    const auto hash = Stored(PinService::PinHashKey);
    const auto saltText = Stored(PinService::PinSaltKey);
    ASSERT_TRUE(hash && saltText);
    const auto salt = Base64::TryDecode(*saltText);
    ASSERT_TRUE(salt);
    ASSERT_EQ(salt->size(), 32);
    // The digest of exactly "9a8b", as the openssl command line computes it.
    EXPECT_EQ(*hash, OpensslSha256Base64(QByteArray("9a8b") + *salt));
}

TEST_F(PinPagesKeyringTest, TheAutomaticCheckNeverLeadsAUserWithoutAPinPastSetUp) {
    auto biometrics = std::make_shared<FakeBiometricBackend>();
    biometrics->Availability = BiometricAvailability::Available;
    biometrics->Result = BiometricResult{BiometricStatus::Succeeded, {}};
    ScopedBiometricBackend scoped(biometrics);
    // Wraps the store that was the default before the swap, so the wrapper forwards to the keyring
    // and never to itself.
    const auto keyring = std::make_shared<ReadNotingKeyring>(SecureStorage::Default());
    SecureStorage::SetDefault(keyring);
    // Declared before app, so the app is destroyed first and the default is reset only after that.
    const auto restore = qScopeGuard([] { SecureStorage::SetDefault(nullptr); });
    AppHarness app(AppHarness::SecureStorageKind::RealKeyring);
    app.Start();

    EXPECT_EQ(app.Shell().CurrentLocation(), "//setup-pin");
    const QList<QWidget*> made = MadePages(app.Shell());
    // At start the shell has made exactly these two pages, the unlock page first and the set-up
    // page second.
    ASSERT_EQ(made.size(), 2);
    EXPECT_NE(qobject_cast<UnlockPage*>(made[0]), nullptr);
    EXPECT_NE(qobject_cast<SetupPinPage*>(made[1]), nullptr);
    // Whatever the page still had pending must not move the user on. The last of it waits for
    // the page's own read of the PIN; the start navigation makes the other one.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return keyring->Answered.count(PinService::PinHashKey) >= 2; }, 10000));
    Settle();
    // Biometrics were set to succeed, yet no prompt was ever shown.
    EXPECT_TRUE(biometrics->Prompts.isEmpty());
    EXPECT_EQ(MadePages(app.Shell()).size(), 2);
    EXPECT_EQ(app.Shell().CurrentLocation(), "//setup-pin");
}

} // namespace
