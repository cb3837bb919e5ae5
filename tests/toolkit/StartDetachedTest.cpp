/*
 * Checks StartDetached, which runs a QCoro task that no caller awaits and turns an escaping
 * exception into a warning of the form "<name> failed: <message>". TaskCompletionSource gates keep
 * a task suspended until SetResult is called. This separates failures thrown before the first
 * suspension from those thrown after it. WarningCapture collects the warnings emitted during each
 * test.
 */
#include "TestSupport.h"
#include "WarningCapture.h"

#include "device/TaskCompletionSource.h"
#include "toolkit/StartDetached.h"

#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

QCoro::Task<> FailAtOnce() {
    throw std::runtime_error("Broken before any wait.");
    // co_return makes this a coroutine, so the throw happens inside the task body, not in the
    // caller.
    co_return;
}

QCoro::Task<> FailAfterWaiting(TaskCompletionSource<bool> gate) {
    co_await gate.Task();
    throw std::runtime_error("Broken after a wait.");
}

QCoro::Task<> FinishAfterWaiting(TaskCompletionSource<bool> gate, bool& finished) {
    co_await gate.Task();
    finished = true;
}

TEST(StartDetachedTest, WhatEscapesADetachedTaskIsWarnedAboutUnderItsName) {
    WarningCapture capture;
    StartDetached(FailAtOnce(), QStringLiteral("The first job"));
    // The warning is already there when StartDetached returns, so the task starts running
    // immediately.
    EXPECT_EQ(capture.Warnings, QStringList{"The first job failed: Broken before any wait."});

    TaskCompletionSource<bool> gate;
    StartDetached(FailAfterWaiting(gate), QStringLiteral("The second job"));
    // Still one warning: the second task is suspended at its gate.
    EXPECT_EQ(capture.Warnings.size(), 1);
    gate.SetResult(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture.Warnings.size() == 2; }));
    EXPECT_EQ(capture.Warnings.last(), "The second job failed: Broken after a wait.");
}

TEST(StartDetachedTest, ADetachedTaskRunsToItsEndAndAnEndWithoutFailureSaysNothing) {
    WarningCapture capture;
    TaskCompletionSource<bool> gate;
    bool finished = false;
    StartDetached(FinishAfterWaiting(gate, finished), QStringLiteral("A quiet job"));
    EXPECT_FALSE(finished);
    gate.SetResult(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }));
    // Lets pending events run so any late warning would be caught before the final check.
    Settle();
    EXPECT_TRUE(capture.Warnings.isEmpty());
}

} // namespace
