#include "services/ContactsJsonWriter.h"

#include "core/JsonWriter.h"
#include "core/SecretBytes.h"

#include <algorithm>

namespace {

// The most one contact can take: a unit becomes at most six bytes (an escape), and the date,
// the member names and the punctuation stay under 96.
qsizetype MostBytes(const Contact& contact) {
    return 6 * (contact.Name.size() + contact.Key.size() +
                (contact.Note ? contact.Note->size() : 0)) +
           96;
}

// Keys are written here: the buffer moves to a larger one by hand, wiping the old one, rather
// than letting an append reallocate it and leave the old one behind.
void MakeRoom(QByteArray& out, qsizetype needed) {
    if (out.capacity() - out.size() >= needed)
        return;
    QByteArray larger;
    larger.reserve(std::max(out.capacity() * 2, out.size() + needed));
    larger.append(out.constData(), out.size());
    SecretBytes::WipeByteArray(out);
    out.swap(larger);
}

} // namespace

// Written directly rather than through a document tree: every save writes all contacts.
QByteArray ContactsJsonWriter::Write(const QList<std::shared_ptr<Contact>>& contacts) {
    QByteArray out;
    out.reserve(contacts.size() * 160 + 2);
    out += '[';
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        const Contact& contact = *contacts[i];
        MakeRoom(out, MostBytes(contact));
        out += i == 0 ? "{\"Name\":" : ",{\"Name\":";
        JsonWriter::AppendString(out, contact.Name);
        out += ",\"Key\":";
        JsonWriter::AppendString(out, contact.Key);
        out += ",\"CreatedAt\":";
        JsonWriter::AppendString(out, contact.CreatedAt.ToIso8601());
        out += ",\"Note\":";
        if (contact.Note)
            JsonWriter::AppendString(out, *contact.Note);
        else
            out += "null";
        out += '}';
    }
    MakeRoom(out, 1);
    out += ']';
    return out;
}
