#include "model/ContactCard.h"

#include "core/Base64.h"
#include "core/Utf8.h"
#include "model/ContactCardPayload.h"

#include <nlohmann/json.hpp>

namespace {

constexpr qsizetype MagicSize = qsizetype(ContactCard::CardMagic.size());

// One member of the payload object: absent leaves the initial empty text, JSON null leaves
// the text missing (nullopt), a string is taken as it is. Any other type fails the read.
bool ReadMember(const nlohmann::json& object, const char* name, std::optional<QString>& value) {
    const auto it = object.find(name);
    if (it == object.end()) {
        value = QString();
        return true;
    }
    if (it->is_null()) {
        value.reset();
        return true;
    }
    if (!it->is_string())
        return false;
    value = Utf8::Decode(it->get_ref<const std::string&>());
    return true;
}

} // namespace

QByteArray ContactCard::ToBytes(const ContactCard& card) {
    const ContactCardPayload payload{card.Name, card.Key};
    // Ordered so that the name comes first, as the payload declares it.
    nlohmann::ordered_json object;
    object["Name"] = payload.Name.toStdString();
    object["Key"] = payload.Key.toStdString();
    const std::string json = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    QByteArray bytes;
    bytes.reserve(MagicSize + qsizetype(json.size()));
    bytes.append(reinterpret_cast<const char*>(CardMagic.data()), MagicSize);
    bytes.append(json.data(), qsizetype(json.size()));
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
        // The JSON reader takes a NUL for the end of its input; no JSON text holds one, so a
        // NUL anywhere makes the payload malformed instead of cutting it short.
        if (utf8.contains('\0'))
            return std::nullopt;
        // The payload carries no byte-order mark; text that starts with one is not JSON.
        if (utf8.startsWith("\xEF\xBB\xBF"))
            return std::nullopt;
        // Malformed UTF-8 becomes U+FFFD here, so the JSON reader only sees valid text.
        const QString jsonText = Utf8::Decode(utf8);
        const QByteArray json = jsonText.toUtf8();
        const auto document = nlohmann::json::parse(json.cbegin(), json.cend(), nullptr, false);
        // Malformed JSON, the literal null and anything but an object give no payload.
        if (document.is_discarded() || !document.is_object())
            return std::nullopt;

        std::optional<QString> name;
        std::optional<QString> key;
        if (!ReadMember(document, "Name", name) || !ReadMember(document, "Key", key))
            return std::nullopt;
        if (!name || name->isEmpty() || !key || key->isEmpty())
            return std::nullopt;
        return ContactCard{*name, *key};
    } catch (...) {
        return std::nullopt;
    }
}
