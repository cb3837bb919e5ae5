#include "core/SecretBytes.h"

#include <gtest/gtest.h>

TEST(SecretBytesTest, CopiesAreDeepAndIndependent) {
    SecretBytes original(QByteArray("secret-key-bytes"));
    SecretBytes copy = original;
    ASSERT_NE(copy.Data(), original.Data());
    original.Zero();
    EXPECT_EQ(copy.ToByteArray(), QByteArray("secret-key-bytes"));
    EXPECT_EQ(original.ToByteArray(), QByteArray(16, '\0'));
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
    EXPECT_EQ(target.ToByteArray(), QByteArray("abc"));
    EXPECT_TRUE(source.IsEmpty()); // NOLINT(bugprone-use-after-move)
}

TEST(SecretBytesTest, WipeByteArrayZeroesTheCallersArray) {
    QByteArray bytes("password");
    SecretBytes::WipeByteArray(bytes);
    EXPECT_EQ(bytes, QByteArray(8, '\0'));
}
