#pragma once

#include "model/Contact.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// Writes the vault's contact array: compact JSON, one object per contact in stored order with
// Name, Key, CreatedAt and Note in this order. Every text reads back unit for unit.
//
// An instance keeps each contact's object text from one call to the next and writes it again
// as long as the contact's texts and date are the very ones it was made from. The kept texts
// hold keys: they are wiped as their contact leaves the array, and by Clear.
class ContactsJsonWriter {
public:
    ContactsJsonWriter() = default;
    ~ContactsJsonWriter();
    ContactsJsonWriter(const ContactsJsonWriter&) = delete;
    ContactsJsonWriter& operator=(const ContactsJsonWriter&) = delete;

    static QByteArray Write(const QList<std::shared_ptr<Contact>>& contacts);
    // Writes the array over `out`, keeping the room it has. Whatever `out` held is overwritten,
    // not wiped: the caller wipes what it wrote there before.
    void WriteInto(const QList<std::shared_ptr<Contact>>& contacts, QByteArray& out);
    // Wipes and drops every kept text.
    void Clear();

private:
    // One contact's object text and the texts it was made from. The copies share the
    // contact's buffers, so any change of them gives the contact a buffer of its own.
    struct Kept {
        const Contact* Owner = nullptr;
        QString Name;
        QString Key;
        std::optional<QString> Note;
        qint64 Ticks = 0;
        QByteArray Text;

        bool Matches(const Contact& contact) const;
        void Wipe();
    };

    std::vector<Kept> _kept;
};
