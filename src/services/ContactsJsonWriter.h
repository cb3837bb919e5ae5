#pragma once

#include "model/Contact.h"

#include <QByteArray>
#include <QList>
#include <memory>

// Writes the vault's contact array: compact JSON, one object per contact in stored order with
// Name, Key, CreatedAt and Note in this order. Every text reads back unit for unit.
class ContactsJsonWriter {
public:
    static QByteArray Write(const QList<std::shared_ptr<Contact>>& contacts);
};
