#include "services/ContactsJsonReader.h"

#include "core/JsonReader.h"
#include "core/SecretBytes.h"

namespace {

// A text member: a string, or null for the missing text, which counts as empty. A repeated
// member replaces a text that may be a key: it is wiped first.
bool ReadText(JsonReader& json, QString& target) {
    SecretBytes::WipeText(target);
    target = QString();
    return json.Peek() == JsonReader::Kind::String ? json.ReadString(target) : json.ReadNull();
}

bool ReadContact(JsonReader& json, Contact& contact) {
    if (!json.EnterObject())
        return false;
    while (json.NextMember()) {
        bool read = false;
        if (json.MemberIs(QLatin1StringView("Name"))) {
            read = ReadText(json, contact.Name);
        } else if (json.MemberIs(QLatin1StringView("Key"))) {
            read = ReadText(json, contact.Key);
        } else if (json.MemberIs(QLatin1StringView("CreatedAt"))) {
            QString text;
            std::optional<UtcDateTime> createdAt;
            read = json.Peek() == JsonReader::Kind::String && json.ReadString(text) &&
                   (createdAt = UtcDateTime::TryParseIso8601(text));
            if (read)
                contact.CreatedAt = *createdAt;
        } else if (json.MemberIs(QLatin1StringView("Note"))) {
            if (contact.Note)
                SecretBytes::WipeText(*contact.Note);
            if (json.Peek() == JsonReader::Kind::String) {
                contact.Note.emplace();
                read = json.ReadString(*contact.Note);
            } else {
                contact.Note.reset();
                read = json.ReadNull();
            }
        } else {
            read = json.Skip();
        }
        if (!read)
            return false;
    }
    return !json.Failed();
}

} // namespace

std::optional<ContactsJsonReader::ContactList> ContactsJsonReader::Read(const QByteArray& json) {
    JsonReader reader(json);
    ContactList contacts;
    if (reader.Peek() == JsonReader::Kind::Array) {
        reader.EnterArray();
        while (reader.NextElement()) {
            // The writer never produces null elements; one from elsewhere is no contact.
            if (reader.Peek() == JsonReader::Kind::Null) {
                reader.ReadNull();
                continue;
            }
            auto contact = std::make_shared<Contact>();
            if (!ReadContact(reader, *contact))
                return std::nullopt;
            contacts.append(std::move(contact));
        }
    } else if (!reader.ReadNull()) { // a top-level null is an empty vault
        return std::nullopt;
    }
    if (!reader.AtEnd())
        return std::nullopt;
    return contacts;
}
