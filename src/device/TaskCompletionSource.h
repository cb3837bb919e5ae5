#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QMetaObject>
#include <coroutine>
#include <memory>
#include <optional>

// A task completed by a call rather than by a signal, so that a waiter never hangs on an
// object that dies first: the owner completes it from its finished and destroyed paths.
// The first result wins. The waiter resumes from the event loop, never inside SetResult.
template <typename T> class TaskCompletionSource {
public:
    void SetResult(T value) const {
        if (_state->Result) {
            return;
        }
        _state->Result = std::move(value);
        if (auto waiter = std::exchange(_state->Waiter, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    }

    QCoro::Task<T> Task() const {
        const std::shared_ptr<State> state = _state;
        Awaiter awaiter{state.get()};
        co_await awaiter;
        co_return *state->Result;
    }

private:
    struct State {
        std::optional<T> Result;
        std::coroutine_handle<> Waiter;
    };
    struct Awaiter {
        State* StateRef;
        bool await_ready() const noexcept { return StateRef->Result.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { StateRef->Waiter = waiter; }
        void await_resume() const noexcept {}
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};
