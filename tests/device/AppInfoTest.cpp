/*
 * Checks that AppInfo answers its compiled-in version and build texts, and that a test override
 * replaces each text on its own until ResetTestOverride.
 */
#include "device/AppInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(AppInfoTest, AnswersTheCompiledInVersionAndBuild) {
    EXPECT_EQ(AppInfo::VersionString(), QStringLiteral("1.0.0"));
    EXPECT_EQ(AppInfo::BuildString(), QStringLiteral("1"));
}

TEST(AppInfoTest, TestOverrideReplacesTheTextsUntilReset) {
    AppInfo::SetTestOverride(QStringLiteral("2.5.1"), QStringLiteral("77"));
    EXPECT_EQ(AppInfo::VersionString(), QStringLiteral("2.5.1"));
    EXPECT_EQ(AppInfo::BuildString(), QStringLiteral("77"));

    // Passing std::nullopt for the version drops the earlier version override, so the compiled
    // 1.0.0 returns while the new build override applies.
    AppInfo::SetTestOverride(std::nullopt, QStringLiteral("8"));
    EXPECT_EQ(AppInfo::VersionString(), QStringLiteral("1.0.0"));
    EXPECT_EQ(AppInfo::BuildString(), QStringLiteral("8"));

    AppInfo::ResetTestOverride();
    EXPECT_EQ(AppInfo::VersionString(), QStringLiteral("1.0.0"));
    EXPECT_EQ(AppInfo::BuildString(), QStringLiteral("1"));
}

} // namespace
