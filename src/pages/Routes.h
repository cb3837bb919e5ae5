#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <utility>

// The shell's route names and the query parameters that carry a contact.
namespace Routes {
inline const QString Unlock = QStringLiteral("unlock");
inline const QString SetupPin = QStringLiteral("setup-pin");
inline const QString Message = QStringLiteral("message");
inline const QString CreateVault = QStringLiteral("create-vault");
inline const QString VaultUnlock = QStringLiteral("vault-unlock");
inline const QString Contacts = QStringLiteral("contacts");
inline const QString NewContact = QStringLiteral("new-contact");
inline const QString ContactDetail = QStringLiteral("contact-detail");
inline const QString SendContact = QStringLiteral("send-contact");
inline const QString ReceiveContact = QStringLiteral("receive-contact");
inline const QString About = QStringLiteral("about");
inline const QString ContactQr = QStringLiteral("contact-qr");
inline const QString ScanContact = QStringLiteral("scan-contact");

inline const QString NameParameter = QStringLiteral("name");
inline const QString KeyParameter = QStringLiteral("key");

// The address of an absolute navigation to a shell item: "//route".
inline QString Absolute(const QString& route) {
    return QStringLiteral("//") + route;
}
// The address of the back navigation.
inline const QString Back = QStringLiteral("..");

// The address of a pushed page with query values, each escaped as a URI data string so that
// any text survives the query.
inline QString WithQuery(const QString& route, const QList<std::pair<QString, QString>>& values) {
    QUrlQuery query;
    for (const auto& [name, value] : values) {
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return route + QLatin1Char('?') + query.query(QUrl::FullyEncoded);
}
// A query value as the shell sets it on its page (still escaped), unescaped; absent counts
// as empty.
inline QString QueryValue(const QString& escaped) {
    return QUrl::fromPercentEncoding(escaped.toUtf8());
}
} // namespace Routes
