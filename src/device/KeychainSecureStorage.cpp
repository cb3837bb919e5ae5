#include "device/KeychainSecureStorage.h"

#include "device/TaskCompletionSource.h"

#include <QObject>
#include <qt6keychain/keychain.h>
#include <stdexcept>

namespace {

struct JobOutcome {
    QKeychain::Error Error = QKeychain::NoError;
    QString Message;
    QString Text;
};

// Runs a keychain job and answers its outcome. The job deletes itself after it finishes, and
// it may die without finishing (at shutdown), so the outcome is copied out while the job is
// alive, and the first of the two paths completes the wait. The caller resumes from the event
// loop, never inside the job's own signal or inside start(), which may fail at once.
QCoro::Task<JobOutcome> RunJobAsync(QKeychain::Job* job) {
    const TaskCompletionSource<JobOutcome> outcome;
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job* finished) {
        JobOutcome result{finished->error(), finished->errorString(), {}};
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
            result.Text = read->textData();
        outcome.SetResult(std::move(result));
    });
    QObject::connect(job, &QObject::destroyed, [outcome] {
        outcome.SetResult({QKeychain::OtherError,
                           QStringLiteral("The keyring operation ended without an answer."),
                           {}});
    });
    job->start();
    co_return co_await outcome.Task();
}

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
    const JobOutcome outcome = co_await RunJobAsync(job);
    if (outcome.Error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.Error != QKeychain::NoError)
        Raise(outcome);
    co_return outcome.Text;
}

QCoro::Task<> KeychainSecureStorage::SetAsync(QString key, QString value) {
    auto* job = NewJob<QKeychain::WritePasswordJob>(_service, key);
    job->setTextData(value);
    const JobOutcome outcome = co_await RunJobAsync(job);
    if (outcome.Error != QKeychain::NoError)
        Raise(outcome);
}

QCoro::Task<bool> KeychainSecureStorage::RemoveAsync(QString key) {
    // The keyring answers a removal of a missing entry like any other, so look first.
    const bool existed = (co_await GetAsync(key)).has_value();
    auto* job = NewJob<QKeychain::DeletePasswordJob>(_service, key);
    const JobOutcome outcome = co_await RunJobAsync(job);
    if (outcome.Error == QKeychain::EntryNotFound)
        co_return false;
    if (outcome.Error != QKeychain::NoError)
        Raise(outcome);
    co_return existed;
}
