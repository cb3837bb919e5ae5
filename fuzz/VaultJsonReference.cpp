/*
 * Reads the vault's contact list from the reference parser's document: null is an empty list, an
 * array is read element by element, and any other document is refused. Each object element goes
 * through ReadContact, whose case-sensitive member names and type checks throw Refused. Read
 * catches that throw and answers a default Result, refused with no contacts.
 */
#include "VaultJsonReference.h"

#include "JsonReference.h"

namespace {

using JsonReference::Value;

struct Refused {};

// A contact object: the four members matched exactly, in document order, the last counting;
// every other member ignored whatever it holds.
VaultJsonReference::Contact ReadContact(const Value& object) {
    VaultJsonReference::Contact contact;
    for (std::size_t i = 0; i < object.Names.size(); ++i) {
        const QString& name = object.Names[i];
        const Value& value = object.Items[i];
        const bool isText = value.Is == Value::Kind::String;
        const bool isNull = value.Is == Value::Kind::Null;
        if (name == QStringLiteral("Name") || name == QStringLiteral("Key")) {
            // A missing text counts as empty.
            if (!isText && !isNull) {
                throw Refused();
            }
            (name == QStringLiteral("Name") ? contact.Name : contact.Key) = value.Text;
        } else if (name == QStringLiteral("CreatedAt")) {
            if (!isText) {
                throw Refused();
            }
            // A CreatedAt that is null, or not a valid ISO 8601 text, refuses the whole file,
            // unlike Name and Key.
            contact.CreatedAt = UtcDateTime::TryParseIso8601(value.Text);
            if (!contact.CreatedAt) {
                throw Refused();
            }
        } else if (name == QStringLiteral("Note")) {
            if (isText) {
                contact.Note = value.Text;
            } else if (isNull) {
                // A later null undoes an earlier Note string.
                contact.Note.reset();
            } else {
                throw Refused();
            }
        }
    }
    return contact;
}

} // namespace

VaultJsonReference::Result VaultJsonReference::Read(const QByteArray& bytes) {
    return JsonReference::ReadDocument<Result>(bytes, [](const Value& document) {
        Result result;
        try {
            if (document.Is == Value::Kind::Array) {
                for (const Value& item : document.Items) {
                    // The writer never writes null elements; one read is no contact.
                    if (item.Is == Value::Kind::Null) {
                        continue;
                    }
                    if (item.Is != Value::Kind::Object) {
                        throw Refused();
                    }
                    result.Contacts.append(ReadContact(item));
                }
            } else if (document.Is != Value::Kind::Null) {
                // A string, number, boolean or object at the top is refused; a null falls through
                // and is read as no contacts.
                throw Refused();
            }
        } catch (const Refused&) {
            // Contacts read before the throw are dropped.
            return Result();
        }
        result.Is = Outcome::Read;
        return result;
    });
}
