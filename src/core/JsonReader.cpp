/*
 * Walks a JSON document held in a byte range with a single cursor `_p`, and the caller pulls
 * values in order: enter a container, loop on NextElement or NextMember, read or skip each value,
 * and finish with AtEnd. `_opened` records that a container was just entered, which is how Next
 * knows whether a comma is required. `_failed` makes the first error final for every later call.
 * Strings are always checked as UTF-8 but are decoded only when a destination is given.
 */
#include "core/JsonReader.h"

#include "core/SecretBytes.h"
#include "core/Utf8.h"

#include <cstring>
#include <string>
#include <string_view>

JsonReader::JsonReader(QByteArrayView json)
    : _begin(json.data()), _p(json.data()), _end(json.data() + json.size()) {
    // A UTF-8 byte order mark is skipped only at the very start, and `_begin` keeps the true start
    // so that Offset counts it.
    if (_end - _p >= 3 && std::memcmp(_p, "\xEF\xBB\xBF", 3) == 0)
        _p += 3;
}

bool JsonReader::ReadNull() {
    if (_failed)
        return false;
    SkipSpace();
    if (!Literal("null"))
        return Fail();
    // A finished value clears `_opened`, so the next NextElement or NextMember demands a comma.
    _opened = false;
    return true;
}

bool JsonReader::ReadString(QString& text) {
    if (_failed)
        return false;
    SkipSpace();
    if (!At('"') || !String(&text))
        return Fail();
    _opened = false;
    return true;
}

std::optional<QByteArrayView> JsonReader::ReadNumber() {
    if (_failed)
        return std::nullopt;
    SkipSpace();
    const char* start = _p;
    if (!Number()) {
        Fail();
        return std::nullopt;
    }
    _opened = false;
    // The view points into the caller's bytes, so it is valid only while those bytes are.
    return QByteArrayView(start, _p - start);
}

// Without recursion, so that no nesting depth can exhaust the stack.
bool JsonReader::Skip() {
    if (_failed)
        return false;
    SkipSpace();
    // One closing character per open container stands in for recursion; for {"a":[1,2]} the string
    // grows to "}]" and empties again as the brackets close.
    std::string closers;
    const auto memberName = [this] {
        if (!At('"') || !String(nullptr))
            return false;
        SkipSpace();
        if (!At(':'))
            return false;
        ++_p;
        SkipSpace();
        return true;
    };
    for (;;) {
        if (At('{') || At('[')) {
            closers += *_p == '{' ? '}' : ']';
            ++_p;
            SkipSpace();
            // An empty container closes at once; otherwise the first member of an object needs its
            // name and colon before the loop reads the value.
            if (!At(closers.back())) {
                if (closers.back() == '}' && !memberName())
                    return Fail();
                continue;
            }
            ++_p;
            closers.pop_back();
        } else if (!Scalar()) {
            return Fail();
        }
        // After a value: close what ends here, then go on to the next value.
        for (;;) {
            if (closers.empty()) {
                _opened = false;
                return true;
            }
            SkipSpace();
            if (At(closers.back())) {
                ++_p;
                closers.pop_back();
                continue;
            }
            if (!At(','))
                return Fail();
            ++_p;
            SkipSpace();
            // Inside an object, each value after a comma must be preceded by its name; in an
            // array, the value follows the comma directly.
            if (closers.back() == '}' && !memberName())
                return Fail();
            break;
        }
    }
}

bool JsonReader::EnterArray() {
    if (_failed)
        return false;
    SkipSpace();
    if (!At('['))
        return Fail();
    ++_p;
    _opened = true;
    return true;
}

bool JsonReader::EnterObject() {
    if (_failed)
        return false;
    SkipSpace();
    if (!At('{'))
        return Fail();
    ++_p;
    _opened = true;
    return true;
}

bool JsonReader::NextElement() {
    return Next(']');
}

bool JsonReader::NextMember() {
    if (!Next('}'))
        return false;
    const char* start = _p;
    if (!At('"') || !String(nullptr))
        return Fail();
    // _p now stands after the closing quote, so the name is the bytes from start+1 up to that
    // quote; for "id" that is two bytes.
    _name = QByteArrayView(start + 1, _p - start - 2);
    _nameEscaped = _escaped;
    if (_nameEscaped) { // rare: keep the decoded name
        const char* after = _p;
        _p = start;
        _decodedName.clear();
        // The name is read again with a destination so that it gets decoded; the first read
        // already checked it, so this result is not tested.
        String(&_decodedName);
        _p = after;
    }
    SkipSpace();
    if (!At(':'))
        return Fail();
    ++_p;
    return true;
}

QString JsonReader::MemberName() const {
    return _nameEscaped ? _decodedName : Utf8::Decode(_name);
}

bool JsonReader::AtEnd() {
    if (_failed)
        return false;
    SkipSpace();
    // The whole byte range is the document: a NUL byte and what follows it are not space.
    return _p == _end || Fail();
}

bool JsonReader::Fail() {
    _failed = true;
    return false;
}

bool JsonReader::Next(char closer) {
    if (_failed)
        return false;
    SkipSpace();
    if (At(closer)) {
        ++_p;
        _opened = false;
        return false;
    }
    // Right after an opening bracket no comma may come first, and after any value one must. A
    // trailing comma, as in [1,], passes here and then fails when the caller reads a value at ']'.
    if (!_opened) {
        if (!At(','))
            return Fail();
        ++_p;
        SkipSpace();
    }
    _opened = false;
    return true;
}

bool JsonReader::Literal(QByteArrayView text) {
    if (_end - _p < text.size() || std::memcmp(_p, text.data(), std::size_t(text.size())) != 0)
        return false;
    _p += text.size();
    return true;
}

bool JsonReader::Scalar() {
    if (_p == _end)
        return false;
    switch (*_p) {
    case '"':
        return String(nullptr);
    case 't':
        return Literal("true");
    case 'f':
        return Literal("false");
    case 'n':
        return Literal("null");
    default:
        return Number();
    }
}

// Follows JSON's number grammar: an optional minus, then either a lone 0 or a digit 1–9 followed
// by more digits, then an optional fraction and exponent. In 01 only the 0 is taken, and the 1 is
// left for the next step to reject.
bool JsonReader::Number() {
    if (At('-'))
        ++_p;
    if (At('0'))
        ++_p;
    else if (_p == _end || *_p < '1' || *_p > '9' || !Digits())
        return false;
    if (At('.')) {
        ++_p;
        if (!Digits())
            return false;
    }
    if (At('e') || At('E')) {
        ++_p;
        if (At('+') || At('-'))
            ++_p;
        if (!Digits())
            return false;
    }
    return true;
}

bool JsonReader::Digits() {
    const char* start = _p;
    while (_p != _end && *_p >= '0' && *_p <= '9')
        ++_p;
    return _p != start;
}

// Reads the string at the opening quote, into `out` when given (appended to what it holds).
bool JsonReader::String(QString* out) {
    _escaped = false;
    const char* run = ++_p;
    // A text may be a key: each part is wiped, and the text never grows by reallocation,
    // which would leave its old buffer behind.
    const auto flush = [&] {
        if (out && run != _p) {
            QString part = Utf8::Decode(QByteArrayView(run, _p - run));
            out->append(part.constData(), part.size());
            SecretBytes::WipeText(part);
        }
    };
    for (;;) {
        if (_p == _end)
            return false;
        const auto c = static_cast<unsigned char>(*_p);
        if (c == '"') {
            if (out && out->isEmpty()) // most texts are one run: no copy
                *out = Utf8::Decode(QByteArrayView(run, _p - run));
            else
                flush();
            ++_p;
            return true;
        }
        if (c == '\\') {
            if (out && !_escaped) // no more units than bytes up to the closing quote
                out->reserve(out->size() + (ClosingQuote() - run));
            flush();
            _escaped = true;
            if (!Escape(out))
                return false;
            run = _p;
        } else if (c < 0x20) {
            // Raw control bytes below 0x20 are not allowed inside a JSON string.
            return false;
        } else if (c < 0x80) {
            ++_p;
        } else if (!Utf8Sequence()) {
            return false;
        }
    }
}

// The closing quote of the string the cursor stands in (or the end), taking escapes as they
// come; the string is checked as it is read.
const char* JsonReader::ClosingQuote() const {
    const char* p = _p;
    while (p != _end && *p != '"')
        p += *p == '\\' && _end - p > 1 ? 2 : 1;
    return p;
}

bool JsonReader::Escape(QString* out) {
    ++_p;
    if (_p == _end)
        return false;
    char16_t unit = 0;
    switch (*_p++) {
    case '"':
        unit = '"';
        break;
    case '\\':
        unit = '\\';
        break;
    case '/':
        unit = '/';
        break;
    case 'b':
        unit = '\b';
        break;
    case 'f':
        unit = '\f';
        break;
    case 'n':
        unit = '\n';
        break;
    case 'r':
        unit = '\r';
        break;
    case 't':
        unit = '\t';
        break;
    case 'u': {
        if (!Hex4(_p, unit))
            return false;
        _p += 4;
        // A high surrogate escape followed by a low one is one code point; either half
        // without its partner is kept as the code unit it names.
        char16_t low = 0;
        if (QChar::isHighSurrogate(unit) && _end - _p >= 6 && _p[0] == '\\' && _p[1] == 'u' &&
            Hex4(_p + 2, low) && QChar::isLowSurrogate(low)) {
            _p += 6;
            if (out)
                out->append(QChar(unit));
            unit = low;
        }
        break;
    }
    default:
        return false;
    }
    if (out)
        out->append(QChar(unit));
    return true;
}

bool JsonReader::Hex4(const char* at, char16_t& unit) const {
    if (_end - at < 4)
        return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = at[i];
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Digits accumulate big-endian: for 00e9 the unit goes 0x0, 0x0, 0xE, 0xE9.
        unit = static_cast<char16_t>(unit << 4 | digit);
    }
    return true;
}

bool JsonReader::Utf8Sequence() {
    // The lead byte fixes how many continuation bytes follow and the allowed range of the first
    // one; every later one must lie in 0x80–0xBF. Zero or fewer continuations means the byte
    // cannot start a multi-byte sequence.
    const Utf8::Lead lead = Utf8::LeadOf(static_cast<unsigned char>(*_p++));
    if (lead.Continuations <= 0)
        return false;
    unsigned char low = lead.Low;
    unsigned char high = lead.High;
    for (int i = 0; i < lead.Continuations; ++i, ++_p, low = 0x80, high = 0xBF) {
        if (_p == _end)
            return false;
        const auto c = static_cast<unsigned char>(*_p);
        if (c < low || c > high)
            return false;
    }
    return true;
}
