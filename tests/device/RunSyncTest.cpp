#include "device/RunSync.h"

#include "TestSupport.h"
#include "device/Delay.h"
#include "device/TaskCompletionSource.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

// Ends after one turn of the event loop, or at once.
QCoro::Task<int> AnswerAsync(bool waitFirst, bool fail) {
    if (waitFirst) {
        co_await Delay::WaitAsync(std::chrono::milliseconds(0));
    }
    if (fail) {
        throw std::runtime_error("the task failed");
    }
    co_return 42;
}

QCoro::Task<> DoAsync(bool waitFirst, bool fail, bool& done) {
    co_await AnswerAsync(waitFirst, fail);
    done = true;
}

// The message of what `run` throws, or nothing.
std::string FailureOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

TEST(RunSyncTest, AnswersTheResultOrRethrowsTheFailureBeforeAndAfterTheTaskHasWaited) {
    const struct {
        const char* Name;
        bool WaitFirst;
        bool Fail;
    } cases[] = {
        {"at once", false, false},
        {"after a wait", true, false},
        {"fails at once", false, true},
        // The case that a plain waitFor never returns from.
        {"fails after a wait", true, true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        const std::string failure = item.Fail ? "the task failed" : "";
        int result = 0;
        EXPECT_EQ(FailureOf([&] { result = RunSync(AnswerAsync(item.WaitFirst, item.Fail)); }),
                  failure);
        EXPECT_EQ(result, item.Fail ? 0 : 42);
        bool done = false;
        EXPECT_EQ(FailureOf([&] { RunSync(DoAsync(item.WaitFirst, item.Fail, done)); }), failure);
        EXPECT_EQ(done, !item.Fail);
    }
}

// When the application quits during the wait, the wait ends with a failure rather than with a
// result nobody gave; the task, still running, frees itself once it ends.
TEST(RunSyncTest, AnApplicationThatQuitsEndsTheWaitWithAFailure) {
    TaskCompletionSource<int> never;
    std::string failure;
    QTimer::singleShot(0, [&never, &failure] {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        failure = FailureOf([&never] { RunSync(never.Task()); });
    });
    QCoreApplication::exec();
    EXPECT_EQ(failure, "The event loop ended before the awaited task did.");
    never.SetResult(1);
    Settle();
}

} // namespace
