#include "model/ContactCard.h"

#include "core/Base64.h"
#include "core/JsonReader.h"
#include "core/JsonWriter.h"
#include "core/Utf8.h"
#include "model/ContactCardPayload.h"

namespace {

constexpr qsizetype MagicSize = qsizetype(ContactCard::CardMagic.size());

// One member of the payload object: JSON null leaves the text missing (nullopt), a string is
// taken as it is; any other type fails the read. Every copy of a repeated member is read, the
// last one counts.
bool ReadMember(JsonReader& json, std::optional<QString>& value) {
    if (json.Peek() == JsonReader::Kind::Null) {
        value.reset();
        return json.ReadNull();
    }
    value.emplace();
    return json.ReadString(*value);
}

} // namespace

QByteArray ContactCard::ToBytes(const ContactCard& card) {
    const ContactCardPayload payload{card.Name, card.Key};
    QByteArray bytes;
    bytes.append(reinterpret_cast<const char*>(CardMagic.data()), MagicSize);
    // The name first, as the payload declares it.
    bytes += "{\"Name\":";
    JsonWriter::AppendString(bytes, payload.Name);
    bytes += ",\"Key\":";
    JsonWriter::AppendString(bytes, payload.Key);
    bytes += '}';
    return bytes;
}

QString ContactCard::ToText(const ContactCard& card) {
    return CardPrefix.toString() + Base64::Encode(ToBytes(card));
}

std::optional<ContactCard> ContactCard::TryParse(const QString& text) {
    try {
        if (text.trimmed().isEmpty())
            return std::nullopt;
        // Not trimmed before the test: anything in front of the prefix makes the text foreign.
        if (!text.startsWith(CardPrefix, Qt::CaseSensitive))
            return std::nullopt;
        const auto bytes = Base64::TryDecode(text.mid(CardPrefix.size()).trimmed());
        if (!bytes)
            return std::nullopt;
        return FromBytes(*bytes);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<ContactCard> ContactCard::FromBytes(const QByteArray& bytes) {
    try {
        if (bytes.size() <= MagicSize)
            return std::nullopt;
        for (qsizetype i = 0; i < MagicSize; ++i) {
            if (static_cast<unsigned char>(bytes.at(i)) != CardMagic[std::size_t(i)])
                return std::nullopt;
        }
        const QByteArray utf8 = bytes.mid(MagicSize);
        // The payload carries no byte-order mark; text that starts with one is not JSON.
        if (utf8.startsWith("\xEF\xBB\xBF"))
            return std::nullopt;
        // The bytes become text first, malformed UTF-8 as U+FFFD, and the text is read.
        const QByteArray json = Utf8::Decode(utf8).toUtf8();
        JsonReader reader(json);
        // The literal null and anything but an object give no payload.
        if (reader.Peek() != JsonReader::Kind::Object)
            return std::nullopt;
        // An absent member leaves the initial empty text.
        std::optional<QString> name = QString();
        std::optional<QString> key = QString();
        reader.EnterObject();
        while (reader.NextMember()) {
            if (reader.MemberIs(QLatin1StringView("Name"))) {
                ReadMember(reader, name);
            } else if (reader.MemberIs(QLatin1StringView("Key"))) {
                ReadMember(reader, key);
            } else {
                reader.Skip();
            }
        }
        if (!reader.AtEnd())
            return std::nullopt;
        if (!name || name->isEmpty() || !key || key->isEmpty())
            return std::nullopt;
        return ContactCard{*name, *key};
    } catch (...) {
        return std::nullopt;
    }
}
