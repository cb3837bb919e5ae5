#pragma once

#include "model/UpdateInfo.h"
#include "model/UpdateManifest.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

// Asks the update manifest whether a build newer than the installed one exists. Made for one
// check: create it, await CheckForUpdateAsync once, drop it.
class UpdateService {
public:
    // The manifest address is ManifestUrlPrefix + address part + ManifestUrlSuffix.
    static inline const QString ManifestUrlPrefix =
        QStringLiteral("https://updates.tovrani.example/");
    static inline const QString ManifestUrlSuffix = QStringLiteral("/manifest.json");
    // The address part the application passes wherever it checks.
    static inline const QString AppAddressPart = QStringLiteral("desktop");

    // The limit of the whole request. Tests may set a shorter one; the application never does.
    static constexpr int TimeoutMilliseconds = 8000;
    static void SetTimeoutTestOverride(std::optional<int> milliseconds);
    // Checks begun and not yet ended, whatever their outcome: a test sees a check that shows
    // nothing come to its end. The application never reads it.
    static int RunningCheckCount();
    static constexpr qint64 MaxManifestBytes = 1024 * 1024;
    // Words of the server's answer in a message (its reason for a failing status) are cut
    // after this many characters, marked with an ellipsis.
    static constexpr qsizetype MaxServerWords = 80;
    static inline const QString UnpackFailedMessage =
        QStringLiteral("The update manifest could not be unpacked: its compressed form is damaged "
                       "or unpacks to more than 1 MiB.");

    explicit UpdateService(QString addressPart);

    // Answers the newer build, or none when the manifest is the JSON null, the installed build
    // text is no whole number or the manifest's build is not greater. Every other failure
    // (unreachable, timed out, a status that is not a success, a body over MaxManifestBytes,
    // a body that is no manifest) throws std::runtime_error.
    QCoro::Task<std::optional<UpdateInfo>> CheckForUpdateAsync();

    // This platform's download address as the manifest gives it, or none.
    static std::optional<QString> GetDownloadUrl(const UpdateManifest& manifest);

    // The address to hand to the system for a download address from the manifest. The text
    // comes from the network: only a web address over https is made, never a file, a script
    // or another handler's scheme; anything else throws std::runtime_error saying why.
    static QUrl ToDownloadAddress(const QString& text);
    static inline const QString NotAWebAddressMessage =
        QStringLiteral("The download address is not a valid web address.");
    static inline const QString NotSecureMessage =
        QStringLiteral("The download address is not a secure (https) web address.");

private:
    QString _addressPart;
};
