/*
 * A strict JSON reader over raw bytes that builds a Value tree of objects, arrays, strings,
 * numbers kept as their source text, booleans and nulls. Parse runs a Parser over the bytes, turns
 * its Refused and TooDeep exceptions into outcomes, and notes whether any escaped surrogate stayed
 * unpaired. It then hands the bytes and the result to the check installed by SetCheck, if there is
 * one. Errors are thrown from the lowest reads and travel up through the recursion, so a refused
 * input never yields a partial Document.
 */
#include "JsonReference.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace JsonReference {

namespace {

// The check Parse calls after every parse; null means none. It holds for every later call until
// SetCheck replaces it.
Check InstalledCheck = nullptr;

// Deeper values are left undecided rather than risk this reader's own stack.
constexpr int MaxDepth = 2000;

// Thrown for any byte outside the grammar, including running out of input; Parse reports it as
// NotJson.
struct Refused {};
// Thrown when nesting passes MaxDepth; Parse reports it as TooDeep, which is neither a yes nor a
// no.
struct TooDeep {};

// RFC 8259 over the whole byte range: no NUL, nothing after the value.
class Parser {
public:
    Parser(const char* begin, const char* end) : _p(begin), _end(end) {}

    // Set by String when an escaped surrogate has no partner. It stays set even if parsing throws
    // later, and Parse copies it in either case.
    bool LoneSurrogate = false;

    Value Document() {
        // One in front is skipped, as the JSON library does.
        if (_end - _p >= 3 && std::string_view(_p, 3) == "\xEF\xBB\xBF") {
            _p += 3;
        }
        // Whitespace may surround the value, but any other byte after it is refused: "[1] x"
        // throws at the check below.
        Space();
        Value value = Parse(0);
        Space();
        if (_p != _end) {
            throw Refused();
        }
        return value;
    }

private:
    // Every read past the end throws, so truncated input such as {"a": fails where it runs out and
    // never reads beyond _end.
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
    // Only the four JSON whitespace bytes count; a form feed is not skipped and then fails as an
    // unexpected byte.
    void Space() {
        while (_p != _end && (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r')) {
            ++_p;
        }
    }

    // The top value has depth 0 and each container adds one, so 2002 nested brackets throw TooDeep
    // because the innermost sits at depth 2001.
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
            // Names and Items grow together, so Names[i] names Items[i]; duplicate names are all
            // kept, in document order.
            for (;;) {
                Space();
                QString name = String();
                Space();
                Expect(':');
                Space();
                value.Names.push_back(std::move(name));
                value.Items.push_back(Parse(depth + 1));
                Space();
                // Next consumes one byte; if it is not the closing brace, the step back lets
                // Expect demand a comma. {"a":1 "b":2} is refused, and {"a":1,} is refused when
                // String finds no quote.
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
        // Any other byte is tried as a number, so a stray letter fails in Digits. The text keeps
        // the source bytes, as in "-0.5e+3", with no conversion that could overflow.
        default: {
            const char* start = _p;
            Number();
            value.Is = Value::Kind::Number;
            value.Text = QString::fromLatin1(start, _p - start);
            return value;
        }
        }
    }

    // Each letter must match in turn: "tru" at the end throws through Peek, and "trux" throws at
    // the x.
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
        // A leading zero takes no more digits, so "01" reads "0" and leaves "1" for Document to
        // refuse; "1." and "1e" throw because Digits needs at least one digit.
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

    // Restores the position on failure so the pairing attempt can give up without throwing; the
    // main loop then reads that escape again on its own.
    std::optional<char32_t> TryHex4() {
        const char* back = _p;
        try {
            return Hex4();
        } catch (const Refused&) {
            _p = back;
            return std::nullopt;
        }
    }

    // Four hex digits in either case, most significant first: "00e9" gives 0xE9.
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
            // Control bytes must be escaped; a literal tab or newline inside a string is refused.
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
                // A high surrogate followed by an escaped low one is one code point; any
                // other surrogate is the unit itself.
                if (unit >= 0xD800 && unit <= 0xDBFF && _end - _p >= 6 && _p[0] == '\\' &&
                    _p[1] == 'u') {
                    const char* back = _p;
                    _p += 2;
                    const std::optional<char32_t> low = TryHex4();
                    if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (*low - 0xDC00);
                    } else {
                        _p = back;
                    }
                }
                if (unit >= 0xD800 && unit <= 0xDFFF) {
                    LoneSurrogate = true;
                }
                text += unit;
                break;
            }
            default:
                throw Refused();
            }
        }
        // Code points one by one, lone surrogates as their unit: no decoder in between that
        // could drop or change one.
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

} // namespace

Parsed Parse(const QByteArray& bytes) {
    Parsed parsed;
    Parser parser(bytes.cbegin(), bytes.cend());
    try {
        parsed.Document = parser.Document();
        parsed.Is = Outcome::Json;
    } catch (const Refused&) {
        parsed.Is = Outcome::NotJson;
    } catch (const TooDeep&) {
        parsed.Is = Outcome::TooDeep;
    }
    // Copied even when the input is refused, since a check may weigh it against another parser's
    // refusal.
    parsed.LoneSurrogate = parser.LoneSurrogate;
    // The check sees every outcome, NotJson and TooDeep included, before the caller gets the
    // result.
    if (InstalledCheck != nullptr) {
        InstalledCheck(bytes, parsed);
    }
    return parsed;
}

// Replaces any earlier check; passing null turns checking off.
void SetCheck(Check check) {
    InstalledCheck = check;
}

} // namespace JsonReference
