#include "core/SecretBytes.h"

#include "TestSupport.h"

#include <QList>
#include <algorithm>
#include <gtest/gtest.h>

TEST(SecretBytesTest, CopiesAreDeepAndIndependent) {
    SecretBytes original(QByteArray("secret-key-bytes"));
    SecretBytes copy = original;
    ASSERT_NE(copy.Data(), original.Data());
    original.Zero();
    EXPECT_EQ(BytesOf(copy), QByteArray("secret-key-bytes"));
    EXPECT_EQ(BytesOf(original), QByteArray(16, '\0'));
    EXPECT_FALSE(copy == original);
}

TEST(SecretBytesTest, ZeroKeepsSizeAndClearDrops) {
    SecretBytes key(QByteArray(32, 'k'));
    const unsigned char* raw = key.Data();
    key.Zero();
    ASSERT_EQ(key.Size(), 32u);
    for (std::size_t i = 0; i < key.Size(); ++i)
        EXPECT_EQ(raw[i], 0) << i;
    key.Clear();
    EXPECT_TRUE(key.IsEmpty());
}

TEST(SecretBytesTest, MoveLeavesSourceEmpty) {
    SecretBytes source(QByteArray("abc"));
    SecretBytes target = std::move(source);
    EXPECT_EQ(BytesOf(target), QByteArray("abc"));
    EXPECT_TRUE(source.IsEmpty()); // NOLINT(bugprone-use-after-move)
}

TEST(SecretBytesTest, WipeByteArrayZeroesTheCallersArray) {
    QByteArray bytes("password");
    SecretBytes::WipeByteArray(bytes);
    EXPECT_EQ(bytes, QByteArray(8, '\0'));
}

namespace {
// What the release observer saw: each released buffer, as it was when released.
QList<QByteArray> Released;
void RecordRelease(const unsigned char* data, std::size_t size) {
    Released.append(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
}

class SecretBytesReleaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        Released.clear();
        SecretBytes::SetReleaseObserver(&RecordRelease);
    }
    void TearDown() override { SecretBytes::SetReleaseObserver(nullptr); }
};
} // namespace

// Every way a key's bytes leave a SecretBytes zeroes them first, while they are still owned.
TEST_F(SecretBytesReleaseTest, EveryReleaseZeroesTheBytesFirst) {
    const QByteArray secret(32, 'k');
    const struct {
        const char* Name;
        void (*Release)(const QByteArray& secret);
    } cases[] = {
        {"Clear", [](const QByteArray& s) { SecretBytes(s).Clear(); }},
        {"destructor", [](const QByteArray& s) { SecretBytes key(s); }},
        {"copy assignment",
         [](const QByteArray& s) {
             SecretBytes key(s);
             key = SecretBytes(QByteArray(16, 'n'));
         }},
        {"move assignment",
         [](const QByteArray& s) {
             SecretBytes key(s);
             SecretBytes other(QByteArray(16, 'n'));
             key = std::move(other);
         }},
    };
    for (const auto& c : cases) {
        Released.clear();
        c.Release(secret);
        // The 32 key bytes are released, and nothing of them survives the release.
        const auto keyRelease = std::find_if(Released.cbegin(), Released.cend(),
                                             [](const QByteArray& b) { return b.size() == 32; });
        ASSERT_NE(keyRelease, Released.cend()) << c.Name;
        EXPECT_EQ(*keyRelease, QByteArray(32, '\0')) << c.Name;
        for (const QByteArray& released : std::as_const(Released)) {
            EXPECT_FALSE(released.contains('k')) << c.Name;
        }
    }
}
