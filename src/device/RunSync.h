#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace RunSyncDetail {
// What the awaiting task leaves behind. It is shared with that task, so that a wait cut short
// by the end of the event loop leaves the task nothing dangling to write into.
template <typename T> struct Outcome {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> Result;
    std::exception_ptr Error;
    QEventLoop* Loop = nullptr;
};

// QCoro::waitFor loses the failure of a task that fails after it has suspended once, and then
// never returns; a task of our own that awaits it catches the failure first.
template <typename T>
QCoro::Task<> CaptureAsync(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->Result.emplace();
        } else {
            outcome->Result.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->Error = std::current_exception();
    }
    if (outcome->Loop != nullptr) {
        outcome->Loop->quit();
    }
}
} // namespace RunSyncDetail

// Blocks until `task` ends, delivering events meanwhile on a nested event loop, and answers its
// result; its failure is rethrown here. Where nothing can await (the start before the
// application runs, a test's body), this is the one way to wait for a task.
template <typename T> T RunSync(QCoro::Task<T>&& task) {
    auto outcome = std::make_shared<RunSyncDetail::Outcome<T>>();
    // Runs at once up to the task's first suspension, and frees itself when it ends.
    RunSyncDetail::CaptureAsync(std::move(task), outcome);
    if (!outcome->Result && !outcome->Error) {
        QEventLoop loop;
        outcome->Loop = &loop;
        loop.exec();
        outcome->Loop = nullptr;
    }
    if (outcome->Error) {
        std::rethrow_exception(outcome->Error);
    }
    if (!outcome->Result) {
        // The application quit while the task was still running.
        throw std::runtime_error("The event loop ended before the awaited task did.");
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->Result);
    }
}
