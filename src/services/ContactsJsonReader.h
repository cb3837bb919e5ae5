#pragma once

#include "model/Contact.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <optional>

// Reads the vault's decrypted contact array with the strict JSON reader: member names
// matched exactly, the other members skipped whatever valid value they hold, every copy of a
// repeated member checked in document order and the last one kept.
class ContactsJsonReader {
public:
    using ContactList = QList<std::shared_ptr<Contact>>;

    // Null reads as no contacts; otherwise an array of contact objects and nulls. No value
    // for any other text or shape.
    static std::optional<ContactList> Read(const QByteArray& json);
};
