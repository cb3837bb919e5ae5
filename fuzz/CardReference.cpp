#include "CardReference.h"

#include "JsonReference.h"
#include "core/Base64.h"
#include "core/Utf8.h"

#include <optional>

namespace CardReference {

namespace {

const QString Prefix = QStringLiteral("TOVRANI:CARD:");
const QByteArray Magic("\x54\x56\x43\x01", 4);

bool IsBlank(const QString& text) {
    for (const QChar c : text) {
        if (!c.isSpace()) {
            return false;
        }
    }
    return true;
}

} // namespace

Result FromBytes(const QByteArray& bytes) {
    Result none;
    // At least one byte after the magic, and the magic itself.
    if (bytes.size() <= Magic.size() || !bytes.startsWith(Magic)) {
        return none;
    }
    // The rest as text, malformed UTF-8 as U+FFFD, and the text as JSON. A JSON text does not
    // start with U+FEFF, and the payload writes none.
    const QString text = Utf8::Decode(bytes.mid(Magic.size()));
    if (text.startsWith(QChar(0xFEFF))) {
        return none;
    }
    const QByteArray utf8 = text.toUtf8();
    const JsonReference::Parsed parsed = JsonReference::Parse(utf8);
    if (parsed.Is == JsonReference::Outcome::TooDeep) {
        return {Outcome::TooDeep, {}, {}};
    }
    const JsonReference::Value& document = parsed.Document;
    if (parsed.Is != JsonReference::Outcome::Json ||
        document.Is != JsonReference::Value::Kind::Object) {
        return none;
    }
    // Names matched exactly, in document order, the last copy counting; an absent member is
    // the empty text, a null one missing, any other type no card.
    std::optional<QString> name = QString();
    std::optional<QString> key = QString();
    for (std::size_t i = 0; i < document.Names.size(); ++i) {
        const bool isName = document.Names[i] == QStringLiteral("Name");
        if (!isName && document.Names[i] != QStringLiteral("Key")) {
            continue;
        }
        std::optional<QString>& target = isName ? name : key;
        const JsonReference::Value& value = document.Items[i];
        if (value.Is == JsonReference::Value::Kind::String) {
            target = value.Text;
        } else if (value.Is == JsonReference::Value::Kind::Null) {
            target.reset();
        } else {
            return none;
        }
    }
    if (!name || name->isEmpty() || !key || key->isEmpty()) {
        return none;
    }
    return {Outcome::Card, *name, *key};
}

Result TryParse(const QString& text) {
    if (IsBlank(text) || !text.startsWith(Prefix)) {
        return {};
    }
    const std::optional<QByteArray> bytes = Base64::TryDecode(text.mid(Prefix.size()).trimmed());
    if (!bytes) {
        return {};
    }
    return FromBytes(*bytes);
}

} // namespace CardReference
