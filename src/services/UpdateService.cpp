#include "services/UpdateService.h"

#include "device/AppInfo.h"
#include "device/UpdateServer.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// A coroutine may still be resumed from a signal of these objects, so they are never deleted
// at once.
struct LaterDeleter {
    void operator()(QObject* object) const {
        if (object != nullptr) {
            object->deleteLater();
        }
    }
};

std::optional<int> TimeoutOverride;
std::atomic<int> RunningChecks{0};

// A message stays readable whatever the server sends.
QString Shortened(const QString& words) {
    if (words.size() <= UpdateService::MaxServerWords) {
        return words;
    }
    return words.left(UpdateService::MaxServerWords) + QChar(0x2026);
}

struct TransferLimits {
    bool TimedOut = false;
    bool TooLarge = false;
};

// One GET of the manifest with no headers of our own. Qt's transfer timeout only measures
// silence, so a timer of our own bounds the whole transfer.
QCoro::Task<QByteArray> GetManifestBodyAsync(QUrl address) {
    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> manager(new QNetworkAccessManager);
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(
        manager->get(QNetworkRequest(address)));
    QNetworkReply* const raw = reply.get();
    // Shared with the handlers below, which live as long as the reply, not the coroutine.
    const auto limits = std::make_shared<TransferLimits>();

    auto* const timer = new QTimer(raw);
    timer->setSingleShot(true);
    // A coarse timer may fire up to 5% early.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, raw, [raw, limits] {
        limits->TimedOut = true;
        raw->abort();
    });
    const auto abortIfTooLarge = [raw, limits](qint64 size) {
        if (size > UpdateService::MaxManifestBytes) {
            limits->TooLarge = true;
            raw->abort();
        }
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, abortIfTooLarge] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            abortIfTooLarge(length.toLongLong());
        }
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw,
                     [raw, abortIfTooLarge] { abortIfTooLarge(raw->bytesAvailable()); });
    const int timeout = TimeoutOverride.value_or(UpdateService::TimeoutMilliseconds);
    timer->start(timeout);

    co_await raw;
    timer->stop();

    if (limits->TimedOut) {
        Fail(QStringLiteral("The update check timed out after %1 seconds.").arg(timeout / 1000.0));
    }
    if (limits->TooLarge) {
        Fail(QStringLiteral("The update manifest is larger than 1 MiB."));
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        const QString reason = Shortened(
            raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed());
        Fail(QStringLiteral("The update server answered with status %1%2.")
                 .arg(status.toInt())
                 .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)));
    }
    // The network stack unpacks a compressed body itself and says nothing of why it could not.
    if (raw->error() == QNetworkReply::UnknownContentError &&
        !raw->rawHeader("Content-Encoding").isEmpty()) {
        Fail(UpdateService::UnpackFailedMessage);
    }
    if (raw->error() != QNetworkReply::NoError) {
        Fail(QStringLiteral("The update request failed: %1").arg(raw->errorString()));
    }
    QByteArray body = raw->readAll();
    if (body.size() > UpdateService::MaxManifestBytes) {
        Fail(QStringLiteral("The update manifest is larger than 1 MiB."));
    }
    co_return body;
}

} // namespace

void UpdateService::SetTimeoutTestOverride(std::optional<int> milliseconds) {
    TimeoutOverride = milliseconds;
}

int UpdateService::RunningCheckCount() {
    return RunningChecks.load();
}

UpdateService::UpdateService(QString addressPart) : _addressPart(std::move(addressPart)) {}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::CheckForUpdateAsync() {
    ++RunningChecks;
    const auto ended = qScopeGuard([] { --RunningChecks; });
    // Nothing of the service is used after the first wait: its caller may drop it meanwhile.
    const QUrl address(UpdateServer::PrefixOverride().value_or(ManifestUrlPrefix) + _addressPart +
                       ManifestUrlSuffix);
    const QByteArray body = co_await GetManifestBodyAsync(address);

    const std::optional<UpdateManifest> manifest = UpdateManifest::FromJson(body);
    if (!manifest) {
        co_return std::nullopt;
    }
    // A 32-bit decimal number, white space around it and a leading sign allowed. toInt reads
    // only up to a NUL, so a text with one is no number.
    const QString buildText = AppInfo::BuildString();
    bool isNumber = false;
    const qint32 installedBuild = buildText.toInt(&isNumber);
    if (!isNumber || buildText.contains(QChar(u'\0')) || manifest->Build <= installedBuild) {
        co_return std::nullopt;
    }
    UpdateInfo info;
    info.Version = manifest->Version;
    info.Build = manifest->Build;
    info.ReleaseNotes = manifest->ReleaseNotes.value_or(QString());
    info.DownloadUrl = GetDownloadUrl(*manifest);
    co_return info;
}

std::optional<QString> UpdateService::GetDownloadUrl(const UpdateManifest& manifest) {
    if (!manifest.Downloads || !manifest.Downloads->ThisPlatform ||
        !manifest.Downloads->ThisPlatform->Url) {
        return std::nullopt;
    }
    return manifest.Downloads->ThisPlatform->Url;
}

QUrl UpdateService::ToDownloadAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (text != text.trimmed() || !url.isValid() || url.isRelative()) {
        Fail(NotAWebAddressMessage);
    }
    if (url.scheme() != QStringLiteral("https")) {
        Fail(NotSecureMessage);
    }
    if (url.host().isEmpty()) {
        Fail(NotAWebAddressMessage);
    }
    return url;
}
