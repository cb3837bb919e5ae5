#include "services/ContactsJsonWriter.h"

#include "core/JsonWriter.h"

// Written directly rather than through a document tree: every save writes all contacts.
QByteArray ContactsJsonWriter::Write(const QList<std::shared_ptr<Contact>>& contacts) {
    QByteArray out;
    out.reserve(contacts.size() * 160 + 2);
    out += '[';
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        const Contact& contact = *contacts[i];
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
    out += ']';
    return out;
}
