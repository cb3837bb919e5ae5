/*
 * Tests the PIN service's digest, storage and biometric paths against fakes installed through
 * scoped overrides. Digests are compared with an OpenSSL SHA-256 over the PIN's UTF-8 bytes
 * followed by the raw salt, using a fixed salt so the results repeat. Table-driven cases fill the
 * fake storage's entries directly, then check HasPinAsync, VerifyPinAsync and the order of storage
 * calls; the fake's failure switches cover refused reads, writes and removals. A second fixture
 * swaps in a fake biometric backend to check the prompt texts and that every outcome except
 * success reads as false.
 */
#include "services/PinService.h"
#include "FakeBiometricBackend.h"
#include "FakeSecureStorage.h"
#include "PinDigestTool.h"
#include "TestSupport.h"
#include "core/Base64.h"
#include "services/BiometricService.h"

#include <gtest/gtest.h>

namespace {

// A fixed salt of 32 bytes (64 hex digits), so the expected digests can be computed independently
// of NewSalt.
const QByteArray KnownSalt =
    BytesOfHex(QStringLiteral("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"));

class PinServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeSecureStorage> _storage = std::make_shared<FakeSecureStorage>();
    // Members are built in declaration order, so the storage override is in place before _service
    // exists and is undone only after _service is destroyed.
    ScopedSecureStorage _scope{_storage};
    PinService _service;

    // Writes a valid hash and salt pair straight into the fake's entries, bypassing SetPinAsync.
    void StorePin(const QString& pin, const QByteArray& salt) {
        _storage->Entries.insert(PinService::PinHashKey, PinService::HashPin(pin, salt));
        _storage->Entries.insert(PinService::PinSaltKey, Base64::Encode(salt));
    }
};

} // namespace

TEST(PinHashTest, MatchesOpensslOverPinBytesThenSalt) {
    // Covers an empty PIN, surrounding blanks, characters of two, three and four UTF-8 bytes, and
    // a 200-character PIN.
    const QString pins[] = {QStringLiteral("1234"), QString(), QStringLiteral(" 0000 "),
                            QStringLiteral("p\u00e4ss\u20ac\U0001F511"),
                            QString(200, QLatin1Char('9'))};
    for (const QString& pin : pins) {
        const QString expected = OpensslSha256Base64(pin.toUtf8() + KnownSalt);
        // An empty expected value would mean the OpenSSL helper produced nothing, so the
        // comparison below would prove nothing.
        ASSERT_FALSE(expected.isEmpty()) << "openssl failed";
        EXPECT_EQ(PinService::HashPin(pin, KnownSalt), expected) << pin.toStdString();
    }
}

TEST(PinHashTest, OtherLayoutsOfTheInputDoNotMatch) {
    const QString pin = QStringLiteral("12\u00e934");
    const QString hash = PinService::HashPin(pin, KnownSalt);
    const QByteArray utf16(reinterpret_cast<const char*>(pin.utf16()), pin.size() * 2);
    const QByteArray latin1 = pin.toLatin1();
    // Each input differs from the service's layout in exactly one way: salt first, UTF-16 code
    // units instead of UTF-8, Latin-1 where the accented letter is one byte rather than two, or a
    // NUL between PIN and salt.
    for (const QByteArray& input : {KnownSalt + pin.toUtf8(), utf16 + KnownSalt, latin1 + KnownSalt,
                                    pin.toUtf8() + '\0' + KnownSalt}) {
        const QString other = OpensslSha256Base64(input);
        ASSERT_FALSE(other.isEmpty());
        EXPECT_NE(hash, other);
    }
}

TEST(PinHashTest, NewSaltIsThirtyTwoFreshBytes) {
    const QByteArray first = PinService::NewSalt();
    const QByteArray second = PinService::NewSalt();
    EXPECT_EQ(first.size(), 32);
    EXPECT_EQ(second.size(), 32);
    // With 32 random bytes per draw, two equal salts would point to a salt that is not freshly
    // drawn.
    EXPECT_NE(first, second);
}

TEST_F(PinServiceTest, HasPinOnlyWithANonEmptyHashEntry) {
    struct Case {
        const char* Name;
        std::optional<QString> Hash;
        std::optional<QString> Salt;
        bool Expected;
    };
    const QString salt = Base64::Encode(KnownSalt);
    // Only the hash entry decides: a salt alone or an empty hash reads as no PIN, while a hash
    // without any salt reads as a PIN.
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, false},
        {"salt only", std::nullopt, salt, false},
        {"empty hash", QString(), salt, false},
        {"hash without salt", PinService::HashPin(QStringLiteral("1"), KnownSalt), std::nullopt,
         true},
        {"both", PinService::HashPin(QStringLiteral("1"), KnownSalt), salt, true},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty store, so entries from the previous case cannot leak in.
        _storage->Entries.clear();
        if (c.Hash)
            _storage->Entries.insert(PinService::PinHashKey, *c.Hash);
        if (c.Salt)
            _storage->Entries.insert(PinService::PinSaltKey, *c.Salt);
        EXPECT_EQ(RunSync(_service.HasPinAsync()), c.Expected) << c.Name;
    }
}

TEST_F(PinServiceTest, VerifyComparesExactlyAndRefusesDamagedStores) {
    struct Case {
        const char* Name;
        QString Pin;
        std::optional<QString> Hash;
        std::optional<QString> Salt;
        bool Expected;
    };
    const QString hash = PinService::HashPin(QStringLiteral("2468"), KnownSalt);
    const QString salt = Base64::Encode(KnownSalt);
    // The second row shows salt decoding tolerates a CR LF inside the Base64 text. A lower-cased
    // hash fails because the digest comparison is case-sensitive.
    const Case cases[] = {
        {"right PIN", QStringLiteral("2468"), hash, salt, true},
        {"right PIN, salt with line breaks", QStringLiteral("2468"), hash,
         salt.left(20) + QStringLiteral("\r\n") + salt.mid(20), true},
        {"wrong PIN", QStringLiteral("2469"), hash, salt, false},
        {"leading blank", QStringLiteral(" 2468"), hash, salt, false},
        {"trailing blank", QStringLiteral("2468 "), hash, salt, false},
        {"empty PIN", QString(), hash, salt, false},
        {"hash in other case", QStringLiteral("2468"), hash.toLower(), salt, false},
        {"salt not Base64", QStringLiteral("2468"), hash, QStringLiteral("not*base64!"), false},
        {"salt missing", QStringLiteral("2468"), hash, std::nullopt, false},
        {"salt empty", QStringLiteral("2468"), hash, QString(), false},
        {"hash missing", QStringLiteral("2468"), std::nullopt, salt, false},
        {"hash empty", QString(), QString(), salt, false},
    };
    for (const Case& c : cases) {
        _storage->Entries.clear();
        if (c.Hash)
            _storage->Entries.insert(PinService::PinHashKey, *c.Hash);
        if (c.Salt)
            _storage->Entries.insert(PinService::PinSaltKey, *c.Salt);
        // Taking a snapshot lets every case also prove that verification never writes, even when
        // it refuses.
        const auto before = _storage->Entries;
        EXPECT_EQ(RunSync(_service.VerifyPinAsync(c.Pin)), c.Expected) << c.Name;
        EXPECT_EQ(_storage->Entries, before) << c.Name << ": verify changed the store";
    }
}

TEST_F(PinServiceTest, VerifyReadsBothEntriesBeforeTesting) {
    RunSync(_service.VerifyPinAsync(QStringLiteral("1")));
    // Both entries are read, hash first and then salt, even with an empty store, and no other
    // storage call is made.
    EXPECT_EQ(_storage->Calls, QStringList({QStringLiteral("get ") + PinService::PinHashKey,
                                            QStringLiteral("get ") + PinService::PinSaltKey}));
}

TEST_F(PinServiceTest, SetWritesTheDigestFirstWithAFreshSalt) {
    RunSync(_service.SetPinAsync(QStringLiteral("1357")));
    // The digest is written before the salt; the refused-salt-write tests below check that a
    // failing second write still leaves the earlier state in effect.
    EXPECT_TRUE(_storage->Calls.indexOf(QStringLiteral("set ") + PinService::PinHashKey) <
                _storage->Calls.indexOf(QStringLiteral("set ") + PinService::PinSaltKey));
    const auto salt = Base64::TryDecode(_storage->Entries.value(PinService::PinSaltKey));
    ASSERT_TRUE(salt.has_value());
    ASSERT_EQ(salt->size(), 32);
    // The PIN is plain ASCII, so QByteArray("1357") equals its UTF-8 bytes.
    EXPECT_EQ(_storage->Entries.value(PinService::PinHashKey),
              OpensslSha256Base64(QByteArray("1357") + *salt));
    EXPECT_TRUE(RunSync(_service.VerifyPinAsync(QStringLiteral("1357"))));
}

TEST_F(PinServiceTest, ReadFailuresAnswerNo) {
    StorePin(QStringLiteral("1234"), KnownSalt);
    // Failing reads make both queries answer false instead of throwing; a throw would propagate
    // through RunSync and fail the test.
    _storage->FailReads = true;
    EXPECT_FALSE(RunSync(_service.HasPinAsync()));
    EXPECT_FALSE(RunSync(_service.VerifyPinAsync(QStringLiteral("1234"))));
}

TEST_F(PinServiceTest, RefusedWriteFailsWithThePrefixAndTheStoragesMessage) {
    _storage->FailWrites = true;
    _storage->FailureMessage = QStringLiteral("Cannot create an item in a locked collection");
    try {
        RunSync(_service.SetPinAsync(QStringLiteral("1234")));
        FAIL() << "SetPinAsync succeeded against a refusing storage";
    } catch (const std::runtime_error& error) {
        // The exception text is the fixed prefix followed directly by the storage's own message,
        // read back as UTF-8.
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  PinService::SetPinErrorPrefix + _storage->FailureMessage);
    }
    // A refused write leaves neither entry behind.
    EXPECT_FALSE(_storage->Entries.contains(PinService::PinHashKey));
    EXPECT_FALSE(_storage->Entries.contains(PinService::PinSaltKey));
}

TEST_F(PinServiceTest, RefusedSaltWriteLeavesTheEarlierPinWorking) {
    StorePin(QStringLiteral("1111"), KnownSalt);
    // Only writes of the salt key fail, so the new digest is written first. The test still
    // requires the old PIN to verify and the new one to fail.
    _storage->FailWritesOf = {PinService::PinSaltKey};
    EXPECT_THROW(RunSync(_service.SetPinAsync(QStringLiteral("2222"))), std::runtime_error);
    EXPECT_TRUE(RunSync(_service.VerifyPinAsync(QStringLiteral("1111"))));
    EXPECT_FALSE(RunSync(_service.VerifyPinAsync(QStringLiteral("2222"))));
}

TEST_F(PinServiceTest, RefusedSaltWriteWithoutEarlierPinLeavesNoPin) {
    _storage->FailWritesOf = {PinService::PinSaltKey};
    EXPECT_THROW(RunSync(_service.SetPinAsync(QStringLiteral("2222"))), std::runtime_error);
    // With no earlier PIN, the digest written just before the failing salt write must not count,
    // so HasPinAsync answers false.
    EXPECT_FALSE(RunSync(_service.HasPinAsync()));
}

TEST_F(PinServiceTest, ResetRemovesBothEntriesAndLeavesOthers) {
    StorePin(QStringLiteral("1234"), KnownSalt);
    _storage->Entries.insert(QStringLiteral("other"), QStringLiteral("kept"));
    RunSync(_service.ResetAsync());
    // Only the two PIN keys are removed; unrelated entries stay.
    EXPECT_EQ(_storage->Entries.keys(), QStringList({QStringLiteral("other")}));
    EXPECT_FALSE(RunSync(_service.HasPinAsync()));
    // Nothing stored: still no error.
    EXPECT_NO_THROW(RunSync(_service.ResetAsync()));
}

TEST_F(PinServiceTest, FailedResetCompletesAndStopsAtTheFirstRemoval) {
    StorePin(QStringLiteral("1234"), KnownSalt);
    _storage->FailRemovals = true;
    EXPECT_NO_THROW(RunSync(_service.ResetAsync()));
    // Reset swallows the failure, and after the first removal (of the hash) fails it makes no
    // further call, so the salt removal is never attempted.
    EXPECT_EQ(_storage->Calls, QStringList({QStringLiteral("remove ") + PinService::PinHashKey}));
}

namespace {

class PinBiometricTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeBiometricBackend> _backend = std::make_shared<FakeBiometricBackend>();
    // Replaces the backend that both the service and BiometricService use, for the fixture's
    // lifetime.
    ScopedBiometricBackend _scope{_backend};
    PinService _service;
};

} // namespace

TEST(BiometricDefaultTest, TheDesktopBackendIsNeverAvailableAndNeverPrompts) {
    PinService service;
    // Without an override, the default backend reports NotAvailable, and a direct authentication
    // fails with a non-empty message.
    EXPECT_EQ(RunSync(BiometricService::GetAvailabilityAsync()),
              BiometricAvailability::NotAvailable);
    EXPECT_FALSE(RunSync(service.IsBiometricAvailableAsync()));
    EXPECT_FALSE(RunSync(service.AuthenticateWithBiometricsAsync()));
    const BiometricResult result = RunSync(BiometricService::AuthenticateAsync({}));
    EXPECT_EQ(result.Status, BiometricStatus::Failed);
    EXPECT_FALSE(result.ErrorMessage.isEmpty());
}

TEST_F(PinBiometricTest, ConfirmedUserPassesWithTheFixedPromptTexts) {
    EXPECT_TRUE(RunSync(_service.IsBiometricAvailableAsync()));
    EXPECT_TRUE(RunSync(_service.AuthenticateWithBiometricsAsync()));
    // Exactly one prompt is shown per authentication, and it carries the service's fixed texts,
    // none of them empty.
    ASSERT_EQ(_backend->Prompts.size(), 1);
    const BiometricRequest& request = _backend->Prompts.first();
    EXPECT_EQ(request.Title, PinService::BiometricTitle);
    EXPECT_EQ(request.Subtitle, PinService::BiometricSubtitle);
    EXPECT_EQ(request.Description, PinService::BiometricDescription);
    EXPECT_EQ(request.FallbackTitle, PinService::FallbackTitle);
    EXPECT_EQ(request.CancelTitle, PinService::CancelTitle);
    for (const QString& text : {request.Title, request.Subtitle, request.Description,
                                request.FallbackTitle, request.CancelTitle})
        EXPECT_FALSE(text.isEmpty());
}

TEST_F(PinBiometricTest, UnavailableAnswersNoWithoutAPrompt) {
    _backend->Availability = BiometricAvailability::NotAvailable;
    EXPECT_FALSE(RunSync(_service.IsBiometricAvailableAsync()));
    EXPECT_FALSE(RunSync(_service.AuthenticateWithBiometricsAsync()));
    _backend->Availability = BiometricAvailability::Available;
    // An availability check that throws reads as NotAvailable, and in neither case is a prompt
    // shown.
    _backend->ThrowOnAvailability = true;
    EXPECT_FALSE(RunSync(_service.IsBiometricAvailableAsync()));
    EXPECT_FALSE(RunSync(_service.AuthenticateWithBiometricsAsync()));
    EXPECT_EQ(RunSync(BiometricService::GetAvailabilityAsync()),
              BiometricAvailability::NotAvailable);
    EXPECT_TRUE(_backend->Prompts.isEmpty());
}

TEST_F(PinBiometricTest, EveryUnconfirmedEndAnswersNo) {
    // Cancel, fallback, retry limit, a blank message and a status cast from the raw value 3 all
    // count as unconfirmed. BiometricService reports each of them as Failed and passes the message
    // through unchanged.
    const BiometricResult ends[] = {
        {BiometricStatus::Failed, QStringLiteral("Canceled by user.")},
        {BiometricStatus::Failed, QStringLiteral("Fallback authentication mechanism selected.")},
        {BiometricStatus::Failed, QStringLiteral("Application retry limit exceeded.")},
        {BiometricStatus::Failed, QString()},
        {static_cast<BiometricStatus>(3), QString()},
    };
    for (const BiometricResult& end : ends) {
        _backend->Result = end;
        EXPECT_FALSE(RunSync(_service.AuthenticateWithBiometricsAsync()))
            << end.ErrorMessage.toStdString();
        const BiometricResult result = RunSync(BiometricService::AuthenticateAsync({}));
        EXPECT_EQ(result.Status, BiometricStatus::Failed);
        EXPECT_EQ(result.ErrorMessage, end.ErrorMessage);
    }
}

TEST_F(PinBiometricTest, ABackendThatThrowsReadsAsFailed) {
    _backend->ThrowOnPrompt = true;
    EXPECT_FALSE(RunSync(_service.AuthenticateWithBiometricsAsync()));
    const BiometricResult result = RunSync(BiometricService::AuthenticateAsync({}));
    EXPECT_EQ(result.Status, BiometricStatus::Failed);
    // A prompt that throws becomes a Failed result whose message is the exception's text.
    EXPECT_EQ(result.ErrorMessage, _backend->ThrowMessage);
}

TEST_F(PinBiometricTest, SucceededResultCarriesNoMessage) {
    _backend->Result = {BiometricStatus::Succeeded, QStringLiteral("stray text")};
    const BiometricResult result = RunSync(BiometricService::AuthenticateAsync({}));
    EXPECT_EQ(result.Status, BiometricStatus::Succeeded);
    // On success the backend's message is dropped, so ErrorMessage is empty.
    EXPECT_TRUE(result.ErrorMessage.isEmpty());
}
