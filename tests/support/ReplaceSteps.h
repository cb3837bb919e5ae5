#pragma once

#include "TestSupport.h"
#include "ToolkitFakes.h"

#include "device/AppDataDirectory.h"
#include "pages/SharedTexts.h"
#include "services/VaultService.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

// The question a page asks before a save replaces a stored contact.
namespace ReplaceSteps {

// The vault file as it lies on disk.
inline QByteArray VaultFileBytes() {
    return ReadFileBytes(QDir(AppDataDirectory::Path()).filePath(VaultService::VaultFileName));
}

// Waits for the open question and checks that it names the stored contact as stored and asks
// in the destructive form.
inline void ExpectQuestion(ScriptedAlertPresenter& alerts, const QString& storedName) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.OpenCount() == 1; }));
    const Alert alert = alerts.Shown.last();
    EXPECT_EQ(alert.Title, SharedTexts::ReplaceTitle);
    EXPECT_EQ(alert.Message,
              SharedTexts::ReplaceMessageStart + storedName + SharedTexts::ReplaceMessageEnd);
    EXPECT_EQ(alert.Accept, SharedTexts::ReplaceAcceptText);
    EXPECT_EQ(alert.Cancel, SharedTexts::ReplaceCancelText);
    EXPECT_EQ(alert.Kind, AlertKind::Destructive);
}

} // namespace ReplaceSteps
