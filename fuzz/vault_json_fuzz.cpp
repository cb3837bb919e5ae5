// The vault's contact array reader, held to a slow reference written from the reading rules.
#include "FuzzSupport.h"
#include "VaultJsonReference.h"
#include "services/ContactsJsonReader.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The reader's call is bracketed by two clock readings, so a contact given the time of reading
    // can be checked to lie between them.
    const UtcDateTime before = UtcDateTime::Now();
    const std::optional<ContactsJsonReader::ContactList> contacts = ContactsJsonReader::Read(json);
    const UtcDateTime after = UtcDateTime::Now();

    const VaultJsonReference::Result reference = VaultJsonReference::Read(json);
    // Nesting the reference parser cannot follow leaves the input unjudged.
    if (reference.Is == VaultJsonReference::Outcome::TooDeep) {
        return 0;
    }
    const bool read = reference.Is == VaultJsonReference::Outcome::Read;
    Require(contacts.has_value() == read, read ? "the reader refuses what the rules read"
                                               : "the reader reads what the rules refuse");
    if (!contacts) {
        return 0;
    }
    // The counts are checked first, so the indexed loop stays within the reference list.
    Require(contacts->size() == reference.Contacts.size(), "a different number of contacts");
    for (qsizetype i = 0; i < contacts->size(); ++i) {
        const Contact& contact = *contacts->at(i);
        const VaultJsonReference::Contact& expected = reference.Contacts[i];
        Require(contact.Name == expected.Name, "a different name");
        Require(contact.Key == expected.Key, "a different key");
        Require(contact.Note == expected.Note, "a different note");
        // A creation time present in the document must be carried over exactly.
        if (expected.CreatedAt) {
            Require(contact.CreatedAt == *expected.CreatedAt, "a different creation time");
        } else {
            // When the document has no creation time, the reader's time must fall inside the
            // bracket from before to after.
            Require(contact.CreatedAt >= before && contact.CreatedAt <= after,
                    "a missing creation time is not the time of reading");
        }
    }
    return 0;
}
