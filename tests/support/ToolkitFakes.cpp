/*
 * Implements the platform fakes: each records its calls in public lists. The launcher (once
 * holding) and the alert presenter park unanswered calls as TaskCompletionSources in first-in,
 * first-out lists until the test releases or answers them. ToolkitFakes installs every fake as the
 * platform default and sets the delay scale to zero; its destructor clears the defaults and
 * restores the earlier scale.
 */
#include "ToolkitFakes.h"

#include "device/Delay.h"

#include <stdexcept>

QCoro::Task<> FakeClipboard::SetTextAsync(QString text) {
    Texts.append(text);
    co_return;
}

// Every waiting hand-over is released so that no caller stays suspended; the loop ends when
// Release finds the list empty.
FakeLauncher::~FakeLauncher() {
    while (Release()) {
    }
}

QCoro::Task<bool> FakeLauncher::OpenAsync(QUrl address) {
    Opened.append(address);
    // Answer and Failure are read at call time; a held call replaces them with the values current
    // when Release runs.
    Outcome outcome{Answer, Failure};
    if (_holding) {
        TaskCompletionSource<Outcome> waiting;
        _held.append(waiting);
        // Only the local outcome is read after the wait: the fake may be gone by then.
        outcome = co_await waiting.Task();
    }
    if (!outcome.Failure.isEmpty()) {
        throw std::runtime_error(outcome.Failure.toStdString());
    }
    co_return outcome.Answer;
}

bool FakeLauncher::Release() {
    if (_held.isEmpty()) {
        return false;
    }
    // Takes a snapshot of the fields now: a test that sets Failure after the call and then
    // releases makes that caller throw.
    _held.takeFirst().SetResult(Outcome{Answer, Failure});
    return true;
}

// Open alerts are settled as declined so that awaiting pages resume rather than wait forever.
ScriptedAlertPresenter::~ScriptedAlertPresenter() {
    for (const auto& open : std::as_const(_open)) {
        open.SetResult(false);
    }
}

QCoro::Task<bool> ScriptedAlertPresenter::ShowAsync(QPointer<QWidget> page, Alert alert) {
    Shown.append(alert);
    ShownOn.append(page);
    // A queued answer is used up oldest first and never enters _open, so OpenCount stays at zero.
    if (!_queued.isEmpty()) {
        co_return _queued.takeFirst();
    }
    TaskCompletionSource<bool> answer;
    _open.append(answer);
    const bool accepted = co_await answer.Task();
    co_return accepted;
}

bool ScriptedAlertPresenter::Answer(bool accept) {
    if (_open.isEmpty()) {
        return false;
    }
    _open.takeFirst().SetResult(accept);
    return true;
}

QCoro::Task<PermissionStatus> FakeCameraPermission::CheckStatusAsync() {
    if (CheckFails) {
        throw std::runtime_error("The camera service stopped.");
    }
    co_return Status;
}

QCoro::Task<PermissionStatus> FakeCameraPermission::RequestAsync() {
    ++Requests;
    Status = RequestAnswer;
    co_return Status;
}

// The previous scale is read before the constructor body sets it to zero, so the destructor can
// put it back.
ToolkitFakes::ToolkitFakes() : _previousScale(Delay::Scale()) {
    Clipboard::SetDefault(ClipboardFake);
    Launcher::SetDefault(LauncherFake);
    ApplicationQuit::SetDefault(QuitFake);
    AlertPresenter::SetDefault(Alerts);
    CameraPermission::SetDefault(CameraPermissionFake);
    Delay::SetScale(0);
}

ToolkitFakes::~ToolkitFakes() {
    Clipboard::SetDefault(nullptr);
    Launcher::SetDefault(nullptr);
    ApplicationQuit::SetDefault(nullptr);
    AlertPresenter::SetDefault(nullptr);
    CameraPermission::SetDefault(nullptr);
    Delay::SetScale(_previousScale);
}
