#pragma once

#include <QString>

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
} // namespace Routes
