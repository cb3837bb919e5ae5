#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// A contact as two devices exchange it: a name and the shared secret key. Assignment
// validates nothing; the static codec writes and reads the text a contact QR code carries.
struct ContactCard {
    QString Name;
    QString Key;

    // Begins every card payload text. Every device that exchanges cards must use the same.
    static constexpr QStringView CardPrefix = u"TOVRANI:CARD:";
    // Begins every card payload byte sequence.
    static constexpr std::array<unsigned char, 4> CardMagic{0x54, 0x56, 0x43, 0x01};

    // The magic followed by the UTF-8 JSON of the name and key, both written unchanged.
    static QByteArray ToBytes(const ContactCard& card);
    // CardPrefix followed by the Base64 of ToBytes.
    static QString ToText(const ContactCard& card);
    // A card, or none for any defect of the text; never throws.
    static std::optional<ContactCard> TryParse(const QString& text);
    // A card, or none for any defect of the bytes; never throws.
    static std::optional<ContactCard> FromBytes(const QByteArray& bytes);
};
