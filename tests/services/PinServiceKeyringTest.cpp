/*
 * Runs the PIN service against the platform's default secure storage rather than a fake, resetting
 * before and after each test so no PIN carries over between tests. The tests read the stored
 * entries directly to check their shape. The salt must be Base64, and the hash must be the Base64
 * SHA-256 digest of the PIN's UTF-8 bytes followed by the raw salt, matching a value computed with
 * OpenSSL.
 */
#include "PinDigestTool.h"
#include "TestSupport.h"
#include "core/Base64.h"
#include "device/SecureStorage.h"
#include "services/PinService.h"

#include <gtest/gtest.h>

namespace {

class PinServiceKeyringTest : public ::testing::Test {
protected:
    std::shared_ptr<ISecureStorage> _storage = SecureStorage::Default();
    PinService _service;

    void SetUp() override { RunSync(_service.ResetAsync()); }
    void TearDown() override { RunSync(_service.ResetAsync()); }

    // Reads one entry straight from the storage, bypassing the service; nullopt means the key is
    // absent.
    std::optional<QString> Stored(const QString& key) { return RunSync(_storage->GetAsync(key)); }
};

} // namespace

TEST_F(PinServiceKeyringTest, SetVerifyAndResetInTheKeyring) {
    EXPECT_FALSE(RunSync(_service.HasPinAsync()));

    const QString pin = QStringLiteral("482\u00e916");
    RunSync(_service.SetPinAsync(pin));
    EXPECT_TRUE(RunSync(_service.HasPinAsync()));

    const auto hash = Stored(PinService::PinHashKey);
    const auto saltText = Stored(PinService::PinSaltKey);
    ASSERT_TRUE(hash && saltText);
    // A SHA-256 digest and the salt are both 32 bytes, and Base64 turns 32 bytes into 11 groups of
    // four characters, so 44.
    EXPECT_EQ(hash->size(), 44);
    EXPECT_EQ(saltText->size(), 44);
    const auto salt = Base64::TryDecode(*saltText);
    ASSERT_TRUE(salt);
    ASSERT_EQ(salt->size(), 32);
    EXPECT_EQ(*hash, OpensslSha256Base64(pin.toUtf8() + *salt));

    EXPECT_TRUE(RunSync(_service.VerifyPinAsync(pin)));
    // Verification is exact: a leading blank fails, and so does replacing the accented character
    // with a plain one.
    EXPECT_FALSE(RunSync(_service.VerifyPinAsync(QStringLiteral(" ") + pin)));
    EXPECT_FALSE(RunSync(_service.VerifyPinAsync(QStringLiteral("482e16"))));

    RunSync(_service.ResetAsync());
    EXPECT_FALSE(RunSync(_service.HasPinAsync()));
    EXPECT_FALSE(RunSync(_service.VerifyPinAsync(pin)));
    EXPECT_EQ(Stored(PinService::PinHashKey), std::nullopt);
    EXPECT_EQ(Stored(PinService::PinSaltKey), std::nullopt);
    // A reset with nothing stored is no error either.
    EXPECT_NO_THROW(RunSync(_service.ResetAsync()));
}

TEST_F(PinServiceKeyringTest, SettingTheSamePinTwiceDrawsNewSaltAndDigest) {
    const QString pin = QStringLiteral("1234");
    RunSync(_service.SetPinAsync(pin));
    const auto firstHash = Stored(PinService::PinHashKey);
    const auto firstSalt = Stored(PinService::PinSaltKey);
    EXPECT_TRUE(RunSync(_service.VerifyPinAsync(pin)));

    RunSync(_service.SetPinAsync(pin));
    EXPECT_NE(Stored(PinService::PinHashKey), firstHash);
    EXPECT_NE(Stored(PinService::PinSaltKey), firstSalt);
    EXPECT_TRUE(RunSync(_service.VerifyPinAsync(pin)));

    RunSync(_service.SetPinAsync(QStringLiteral("9876")));
    EXPECT_FALSE(RunSync(_service.VerifyPinAsync(pin)));
    EXPECT_TRUE(RunSync(_service.VerifyPinAsync(QStringLiteral("9876"))));
}

TEST_F(PinServiceKeyringTest, DamagedStoresReadAsNoPin) {
    const QString salt = Base64::Encode(PinService::NewSalt());
    const QString hash = PinService::HashPin(QStringLiteral("1234"), *Base64::TryDecode(salt));

    RunSync(_storage->SetAsync(PinService::PinSaltKey, salt));
    EXPECT_FALSE(RunSync(_service.HasPinAsync())) << "salt only";

    // An empty hash entry counts as no PIN, and then even an empty PIN fails to verify.
    RunSync(_storage->SetAsync(PinService::PinHashKey, QString()));
    EXPECT_FALSE(RunSync(_service.HasPinAsync())) << "empty hash";
    EXPECT_FALSE(RunSync(_service.VerifyPinAsync(QString()))) << "empty hash";

    RunSync(_storage->SetAsync(PinService::PinHashKey, hash));
    // With a valid hash but an undecodable salt, HasPinAsync still answers yes because it looks
    // only at the hash, while verification fails.
    RunSync(_storage->SetAsync(PinService::PinSaltKey, QStringLiteral("%%not base64%%")));
    EXPECT_TRUE(RunSync(_service.HasPinAsync()));
    EXPECT_FALSE(RunSync(_service.VerifyPinAsync(QStringLiteral("1234")))) << "invalid salt";
}
