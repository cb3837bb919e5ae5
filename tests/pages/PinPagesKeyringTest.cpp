#include "PinDigestTool.h"
#include "PinPageSteps.h"

#include "core/Base64.h"
#include "device/SecureStorage.h"
#include "pages/SetupPinPage/SetupPinPage.h"
#include "pages/UnlockPage/UnlockPage.h"
#include "services/PinService.h"

#include <gtest/gtest.h>

using namespace PinPageSteps;

namespace {

// The PIN pages over the session keyring, which answers over D-Bus.
class PinPagesKeyringTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    static void Clear() {
        PinService pins;
        RunSync(pins.ResetAsync());
    }
    static std::optional<QString> Stored(const QString& key) {
        const auto storage = SecureStorage::Default();
        return RunSync(storage->GetAsync(key));
    }
};

TEST_F(PinPagesKeyringTest, TheSetUpStoresTheTrimmedPinInTheKeyring) {
    auto biometrics = std::make_shared<FakeBiometricBackend>();
    biometrics->Availability = BiometricAvailability::NotAvailable;
    ScopedBiometricBackend scoped(biometrics);
    AppHarness app(AppHarness::SecureStorageKind::RealKeyring);
    app.Start();
    auto* page = WaitForPage<SetupPinPage>(app, 10000);
    ASSERT_NE(page, nullptr);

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
    AppHarness app(AppHarness::SecureStorageKind::RealKeyring);
    app.Start();

    EXPECT_EQ(app.Shell().CurrentLocation(), "//setup-pin");
    const QList<QWidget*> made = MadePages(app.Shell());
    ASSERT_EQ(made.size(), 2);
    EXPECT_NE(qobject_cast<UnlockPage*>(made[0]), nullptr);
    EXPECT_NE(qobject_cast<SetupPinPage*>(made[1]), nullptr);
    EXPECT_FALSE(QTest::qWaitFor(
        [&] {
            return !biometrics->Prompts.isEmpty() || MadePages(app.Shell()).size() > 2 ||
                   app.Shell().CurrentLocation() != "//setup-pin";
        },
        500));
}

} // namespace
