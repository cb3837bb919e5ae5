#include "device/KeychainSecureStorage.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>
#include <qt6keychain/keychain.h>
#include <stdexcept>

namespace {

struct JobOutcome {
    QKeychain::Error Error = QKeychain::NoError;
    QString Message;
    QString Text;
};

// Awaits a keychain job without awaiting a signal of the job itself: the job deletes itself
// after it finishes, and it may die without finishing (at shutdown), so the outcome is
// copied out while the job is alive and the coroutine is resumed later from the event loop,
// once, whichever comes first.
class JobAwaiter {
public:
    explicit JobAwaiter(QKeychain::Job* job) : _job(job), _state(std::make_shared<State>()) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle) {
        _state->Handle = handle;
        auto state = _state;
        QObject::connect(_job, &QKeychain::Job::finished, _job, [state](QKeychain::Job* job) {
            JobOutcome outcome{job->error(), job->errorString(), {}};
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job))
                outcome.Text = read->textData();
            Finish(state, std::move(outcome));
        });
        QObject::connect(_job, &QObject::destroyed, [state] {
            Finish(state, {QKeychain::OtherError,
                           QStringLiteral("The keyring operation ended without an answer."),
                           {}});
        });
        _job->start();
    }

    JobOutcome await_resume() { return std::move(_state->Outcome); }

private:
    struct State {
        std::coroutine_handle<> Handle;
        bool Done = false;
        JobOutcome Outcome;
    };

    static void Finish(const std::shared_ptr<State>& state, JobOutcome outcome) {
        if (state->Done)
            return;
        state->Done = true;
        state->Outcome = std::move(outcome);
        // Never resume inside the job's own signal (or inside start(), which may fail at
        // once): the caller may start the next job or drop everything.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [state] { state->Handle.resume(); },
            Qt::QueuedConnection);
    }

    QKeychain::Job* _job;
    std::shared_ptr<State> _state;
};

template <typename JobType> JobType* NewJob(const QString& service, const QString& key) {
    auto* job = new JobType(service);
    job->setAutoDelete(true);
    // Secrets go to the keyring or nowhere: never to a settings file in the clear.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

[[noreturn]] void Raise(const JobOutcome& outcome) {
    QString message = outcome.Message;
    if (message.isEmpty())
        message = QStringLiteral("The keyring refused the operation (error %1).")
                      .arg(static_cast<int>(outcome.Error));
    throw std::runtime_error(message.toStdString());
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : _service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::GetAsync(QString key) {
    auto* job = NewJob<QKeychain::ReadPasswordJob>(_service, key);
    const JobOutcome outcome = co_await JobAwaiter(job);
    if (outcome.Error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.Error != QKeychain::NoError)
        Raise(outcome);
    co_return outcome.Text;
}

QCoro::Task<> KeychainSecureStorage::SetAsync(QString key, QString value) {
    auto* job = NewJob<QKeychain::WritePasswordJob>(_service, key);
    job->setTextData(value);
    const JobOutcome outcome = co_await JobAwaiter(job);
    if (outcome.Error != QKeychain::NoError)
        Raise(outcome);
}

QCoro::Task<bool> KeychainSecureStorage::RemoveAsync(QString key) {
    // The keyring answers a removal of a missing entry like any other, so look first.
    const bool existed = (co_await GetAsync(key)).has_value();
    auto* job = NewJob<QKeychain::DeletePasswordJob>(_service, key);
    const JobOutcome outcome = co_await JobAwaiter(job);
    if (outcome.Error == QKeychain::EntryNotFound)
        co_return false;
    if (outcome.Error != QKeychain::NoError)
        Raise(outcome);
    co_return existed;
}
