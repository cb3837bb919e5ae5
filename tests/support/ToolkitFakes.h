#pragma once

#include "device/ApplicationQuit.h"
#include "device/CameraPermission.h"
#include "device/Clipboard.h"
#include "device/Launcher.h"
#include "device/TaskCompletionSource.h"
#include "toolkit/AlertPresenter.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <memory>

// Records what pages put on the clipboard.
class FakeClipboard : public Clipboard {
public:
    QCoro::Task<> SetTextAsync(QString text) override;
    QStringList Texts; // every text set, oldest first
};

// Records the addresses handed to the system; answers Answer, or fails with Failure when it is
// not empty. After Hold, each hand-over waits until the test calls Release.
class FakeLauncher : public Launcher {
public:
    ~FakeLauncher() override;
    QCoro::Task<bool> OpenAsync(QUrl address) override;

    void Hold() { _holding = true; }
    // Ends the oldest waiting hand-over with the Answer and Failure of this moment. The caller
    // resumes on the next turn of the event loop. Answers false when none waits.
    bool Release();
    int HeldCount() const { return static_cast<int>(_held.size()); }

    QList<QUrl> Opened;
    bool Answer = true;
    QString Failure;

private:
    struct Outcome {
        bool Answer = true;
        QString Failure;
    };
    bool _holding = false;
    QList<TaskCompletionSource<Outcome>> _held;
};

class FakeQuit : public ApplicationQuit {
public:
    void Quit() override { ++Count; }
    int Count = 0;
};

// Alerts as a test sees them: every alert shown is recorded; it is answered at once from the
// queued answers, or else stays open until the test calls Answer.
class ScriptedAlertPresenter : public AlertPresenter {
public:
    ~ScriptedAlertPresenter() override;
    QCoro::Task<bool> ShowAsync(QPointer<QWidget> page, Alert alert) override;

    void QueueAnswer(bool accept) { _queued.append(accept); }
    // Answers the oldest open alert (true: accept). The page resumes on the next turn of the
    // event loop. Answers false when no alert is open.
    bool Answer(bool accept);
    int OpenCount() const { return static_cast<int>(_open.size()); }

    QList<Alert> Shown; // oldest first
    QList<QPointer<QWidget>> ShownOn;

private:
    QList<bool> _queued;
    QList<TaskCompletionSource<bool>> _open;
};

// Answers the camera permission as a test sets it: granted unless told otherwise.
class FakeCameraPermission : public CameraPermission {
public:
    QCoro::Task<PermissionStatus> CheckStatusAsync() override;
    QCoro::Task<PermissionStatus> RequestAsync() override;
    PermissionStatus Status = PermissionStatus::Granted;        // what the check answers
    PermissionStatus RequestAnswer = PermissionStatus::Granted; // what a request answers
    int Requests = 0;
    bool CheckFails = false; // the check throws, as a broken permission service would
};

// Puts the fakes above in place of the platform for the life of the object and shrinks every
// delay to one turn of the event loop; restores the platform afterwards.
class ToolkitFakes {
public:
    ToolkitFakes();
    ~ToolkitFakes();
    ToolkitFakes(const ToolkitFakes&) = delete;
    ToolkitFakes& operator=(const ToolkitFakes&) = delete;

    std::shared_ptr<FakeClipboard> ClipboardFake = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeLauncher> LauncherFake = std::make_shared<FakeLauncher>();
    std::shared_ptr<FakeQuit> QuitFake = std::make_shared<FakeQuit>();
    std::shared_ptr<ScriptedAlertPresenter> Alerts = std::make_shared<ScriptedAlertPresenter>();
    std::shared_ptr<FakeCameraPermission> CameraPermissionFake =
        std::make_shared<FakeCameraPermission>();

private:
    double _previousScale;
};
