#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>

// Like RunSync, for tasks that may fail: QCoro's blocking wait never returns when the awaited
// task raises, so the failure is caught inside a coroutine and raised again here.
namespace RunSyncDetail {
// A task cannot carry an exception_ptr as its value, so it travels in a record.
struct Failure {
    std::exception_ptr Error;
};

inline QCoro::Task<Failure> Capture(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
    co_return Failure{};
}

template <typename T> QCoro::Task<Failure> Capture(QCoro::Task<T> task, std::optional<T>& result) {
    try {
        result = co_await std::move(task);
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
    co_return Failure{};
}
} // namespace RunSyncDetail

inline void RunSyncRethrow(QCoro::Task<>&& task) {
    if (auto failure = QCoro::waitFor(RunSyncDetail::Capture(std::move(task))); failure.Error)
        std::rethrow_exception(failure.Error);
}

template <typename T> T RunSyncRethrow(QCoro::Task<T>&& task) {
    std::optional<T> result;
    if (auto failure = QCoro::waitFor(RunSyncDetail::Capture(std::move(task), result));
        failure.Error)
        std::rethrow_exception(failure.Error);
    return std::move(*result);
}
