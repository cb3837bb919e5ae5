#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>

// Like RunSync, but a task that fails rethrows its error here instead of leaving the nested
// event loop running forever (QCoro 0.8's waitFor never quits when the awaited task throws).
namespace AwaitSyncDetail {

template <typename T>
QCoro::Task<std::optional<T>> Capture(QCoro::Task<T> task, std::exception_ptr* error) {
    try {
        co_return co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return std::nullopt;
}

inline QCoro::Task<> Capture(QCoro::Task<> task, std::exception_ptr* error) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}

} // namespace AwaitSyncDetail

template <typename T> T AwaitSync(QCoro::Task<T>&& task) {
    std::exception_ptr error;
    std::optional<T> result = QCoro::waitFor(AwaitSyncDetail::Capture(std::move(task), &error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void AwaitSync(QCoro::Task<>&& task) {
    std::exception_ptr error;
    QCoro::waitFor(AwaitSyncDetail::Capture(std::move(task), &error));
    if (error)
        std::rethrow_exception(error);
}
