#include "VaultJsonReference.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Deeper values are left undecided rather than risk this reader's own stack.
constexpr int MaxDepth = 2000;

struct Refused {};
struct TooDeep {};

struct Value {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind Is = Kind::Null;
    QString Text;
    std::vector<Value> Items;   // of an array, or the member values of an object
    std::vector<QString> Names; // the member names of an object
};

// RFC 8259 over the whole byte range: no NUL, nothing after the value.
class Parser {
public:
    Parser(const char* begin, const char* end) : _p(begin), _end(end) {}

    Value Document() {
        // The writer writes none, but one in front is skipped, as the JSON library does.
        if (_end - _p >= 3 && std::string_view(_p, 3) == "\xEF\xBB\xBF") {
            _p += 3;
        }
        Space();
        Value value = Parse(0);
        Space();
        if (_p != _end) {
            throw Refused();
        }
        return value;
    }

private:
    unsigned char Peek() const {
        if (_p == _end) {
            throw Refused();
        }
        return static_cast<unsigned char>(*_p);
    }
    unsigned char Next() {
        const unsigned char c = Peek();
        ++_p;
        return c;
    }
    void Expect(char c) {
        if (Next() != static_cast<unsigned char>(c)) {
            throw Refused();
        }
    }
    void Space() {
        while (_p != _end && (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r')) {
            ++_p;
        }
    }

    Value Parse(int depth) {
        if (depth > MaxDepth) {
            throw TooDeep();
        }
        Value value;
        switch (Peek()) {
        case '{':
            ++_p;
            value.Is = Value::Kind::Object;
            Space();
            if (Peek() == '}') {
                ++_p;
                return value;
            }
            for (;;) {
                Space();
                QString name = String();
                Space();
                Expect(':');
                Space();
                value.Names.push_back(std::move(name));
                value.Items.push_back(Parse(depth + 1));
                Space();
                if (Next() == '}') {
                    return value;
                }
                --_p;
                Expect(',');
            }
        case '[':
            ++_p;
            value.Is = Value::Kind::Array;
            Space();
            if (Peek() == ']') {
                ++_p;
                return value;
            }
            for (;;) {
                Space();
                value.Items.push_back(Parse(depth + 1));
                Space();
                if (Next() == ']') {
                    return value;
                }
                --_p;
                Expect(',');
            }
        case '"':
            value.Is = Value::Kind::String;
            value.Text = String();
            return value;
        case 't':
            Word("true");
            value.Is = Value::Kind::Boolean;
            return value;
        case 'f':
            Word("false");
            value.Is = Value::Kind::Boolean;
            return value;
        case 'n':
            Word("null");
            return value;
        default:
            Number();
            value.Is = Value::Kind::Number;
            return value;
        }
    }

    void Word(const char* word) {
        for (; *word != '\0'; ++word) {
            Expect(*word);
        }
    }

    bool AtDigit() const { return _p != _end && *_p >= '0' && *_p <= '9'; }
    void Digits() {
        if (!AtDigit()) {
            throw Refused();
        }
        while (AtDigit()) {
            ++_p;
        }
    }

    // Any size: the rules give numbers no range.
    void Number() {
        if (Peek() == '-') {
            ++_p;
        }
        if (Peek() == '0') {
            ++_p;
        } else {
            Digits();
        }
        if (_p != _end && *_p == '.') {
            ++_p;
            Digits();
        }
        if (_p != _end && (*_p == 'e' || *_p == 'E')) {
            ++_p;
            if (Peek() == '+' || Peek() == '-') {
                ++_p;
            }
            Digits();
        }
    }

    char32_t Hex4() {
        char32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = Next();
            unit <<= 4;
            if (c >= '0' && c <= '9') {
                unit |= c - '0';
            } else if (c >= 'a' && c <= 'f') {
                unit |= c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                unit |= c - 'A' + 10;
            } else {
                throw Refused();
            }
        }
        return unit;
    }

    // One continuation byte in [low, high].
    char32_t Continuation(char32_t code, unsigned char low = 0x80, unsigned char high = 0xBF) {
        const unsigned char c = Next();
        if (c < low || c > high) {
            throw Refused();
        }
        return code << 6 | (c & 0x3F);
    }

    // The well-formed UTF-8 sequences of the Unicode standard (table 3-7).
    char32_t Utf8(unsigned char lead) {
        if (lead >= 0xC2 && lead <= 0xDF) {
            return Continuation(lead & 0x1F);
        }
        if (lead >= 0xE0 && lead <= 0xEF) {
            const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
            return Continuation(Continuation(lead & 0x0F, low, high));
        }
        if (lead >= 0xF0 && lead <= 0xF4) {
            const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
            return Continuation(Continuation(Continuation(lead & 0x07, low, high)));
        }
        throw Refused();
    }

    QString String() {
        Expect('"');
        std::u32string text;
        for (;;) {
            const unsigned char c = Next();
            if (c == '"') {
                break;
            }
            if (c < 0x20) {
                throw Refused();
            }
            if (c >= 0x80) {
                text += Utf8(c);
                continue;
            }
            if (c != '\\') {
                text += char32_t(c);
                continue;
            }
            switch (Next()) {
            case '"':
                text += U'"';
                break;
            case '\\':
                text += U'\\';
                break;
            case '/':
                text += U'/';
                break;
            case 'b':
                text += U'\b';
                break;
            case 'f':
                text += U'\f';
                break;
            case 'n':
                text += U'\n';
                break;
            case 'r':
                text += U'\r';
                break;
            case 't':
                text += U'\t';
                break;
            case 'u': {
                char32_t unit = Hex4();
                // An escaped surrogate stands only as the first half of a pair.
                if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    throw Refused();
                }
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    Expect('\\');
                    Expect('u');
                    const char32_t low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF) {
                        throw Refused();
                    }
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                text += unit;
                break;
            }
            default:
                throw Refused();
            }
        }
        // Code points one by one: no decoder in between that could drop or change one.
        QString result;
        for (const char32_t code : text) {
            if (code >= 0x10000) {
                result.append(QChar::highSurrogate(code));
                result.append(QChar::lowSurrogate(code));
            } else {
                result.append(QChar(static_cast<char16_t>(code)));
            }
        }
        return result;
    }

    const char* _p;
    const char* _end;
};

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
            contact.CreatedAt = UtcDateTime::TryParseIso8601(value.Text);
            if (!contact.CreatedAt) {
                throw Refused();
            }
        } else if (name == QStringLiteral("Note")) {
            if (isText) {
                contact.Note = value.Text;
            } else if (isNull) {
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
    Result result;
    Value document;
    try {
        document = Parser(bytes.cbegin(), bytes.cend()).Document();
    } catch (const Refused&) {
        return result;
    } catch (const TooDeep&) {
        result.Is = Outcome::TooDeep;
        return result;
    }
    result.Json = true;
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
            throw Refused();
        }
    } catch (const Refused&) {
        result.Contacts.clear();
        return result;
    }
    result.Is = Outcome::Read;
    return result;
}
