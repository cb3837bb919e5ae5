#include "services/ContactsJsonReader.h"

#include "core/Utf8.h"

#include <cstring>
#include <string>
#include <string_view>

std::optional<ContactsJsonReader::ContactList> ContactsJsonReader::Read(const QByteArray& json) {
    ContactsJsonReader reader(json.constData(), json.constData() + json.size());
    ContactList contacts;
    if (!reader.Document(contacts))
        return std::nullopt;
    return contacts;
}

bool ContactsJsonReader::Document(ContactList& contacts) {
    if (_end - _p >= 3 && std::memcmp(_p, "\xEF\xBB\xBF", 3) == 0)
        _p += 3;
    SkipSpace();
    if (At('[')) {
        if (!Array(contacts))
            return false;
    } else if (!Literal("null")) { // a top-level null is an empty vault
        return false;
    }
    SkipSpace();
    // The whole byte range is the document: a NUL byte and what follows it are not space.
    return _p == _end;
}

bool ContactsJsonReader::Array(ContactList& contacts) {
    ++_p;
    SkipSpace();
    if (At(']')) {
        ++_p;
        return true;
    }
    for (;;) {
        // The writer never produces null elements; one from elsewhere is no contact.
        if (At('{')) {
            if (!Object(contacts))
                return false;
        } else if (!Literal("null")) {
            return false;
        }
        SkipSpace();
        if (At(']')) {
            ++_p;
            return true;
        }
        if (!At(','))
            return false;
        ++_p;
        SkipSpace();
    }
}

bool ContactsJsonReader::Object(ContactList& contacts) {
    auto contact = std::make_shared<Contact>();
    ++_p;
    SkipSpace();
    if (!At('}')) {
        for (;;) {
            Member member = Member::Other;
            if (!MemberName(member))
                return false;
            if (!MemberValue(member, *contact))
                return false;
            SkipSpace();
            if (At('}'))
                break;
            if (!At(','))
                return false;
            ++_p;
            SkipSpace();
        }
    }
    ++_p;
    contacts.append(std::move(contact));
    return true;
}

// Reads `"name" :` and the space after it. Names are exact: "name" is not "Name".
bool ContactsJsonReader::MemberName(Member& member) {
    const char* start = _p;
    if (!At('"') || !String(nullptr))
        return false;
    QByteArray decoded;
    std::string_view name(start + 1, _p - start - 2);
    if (_escaped) { // rare: compare the decoded name
        QString text;
        _p = start;
        String(&text);
        decoded = text.toUtf8();
        name = std::string_view(decoded.constData(), decoded.size());
    }
    if (name == "Name")
        member = Member::Name;
    else if (name == "Key")
        member = Member::Key;
    else if (name == "CreatedAt")
        member = Member::CreatedAt;
    else if (name == "Note")
        member = Member::Note;
    SkipSpace();
    if (!At(':'))
        return false;
    ++_p;
    SkipSpace();
    return true;
}

// A known member must hold a text (or null where that means none); an unknown member's value
// of any kind is skipped.
bool ContactsJsonReader::MemberValue(Member member, Contact& contact) {
    switch (member) {
    case Member::Name:
    case Member::Key: {
        QString& target = member == Member::Name ? contact.Name : contact.Key;
        target = QString();
        return At('"') ? String(&target) : Literal("null");
    }
    case Member::CreatedAt: {
        QString text;
        if (!At('"') || !String(&text))
            return false;
        const auto createdAt = UtcDateTime::TryParseIso8601(text);
        if (!createdAt)
            return false;
        contact.CreatedAt = *createdAt;
        return true;
    }
    case Member::Note:
        if (!At('"')) {
            contact.Note.reset();
            return Literal("null");
        }
        contact.Note.emplace();
        return String(&*contact.Note);
    case Member::Other:
        return SkipValue();
    }
    return false;
}

// Without recursion, so that no nesting depth can exhaust the stack.
bool ContactsJsonReader::SkipValue() {
    std::string closers;
    for (;;) {
        if (At('{') || At('[')) {
            closers += *_p == '{' ? '}' : ']';
            ++_p;
            SkipSpace();
            if (!At(closers.back())) {
                if (closers.back() == '}' && !SkipMemberName())
                    return false;
                continue;
            }
            ++_p;
            closers.pop_back();
        } else if (!Scalar()) {
            return false;
        }
        // After a value: close what ends here, then go on to the next value.
        for (;;) {
            if (closers.empty())
                return true;
            SkipSpace();
            if (At(closers.back())) {
                ++_p;
                closers.pop_back();
                continue;
            }
            if (!At(','))
                return false;
            ++_p;
            SkipSpace();
            if (closers.back() == '}' && !SkipMemberName())
                return false;
            break;
        }
    }
}

bool ContactsJsonReader::SkipMemberName() {
    if (!At('"') || !String(nullptr))
        return false;
    SkipSpace();
    if (!At(':'))
        return false;
    ++_p;
    SkipSpace();
    return true;
}

bool ContactsJsonReader::Scalar() {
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

bool ContactsJsonReader::Number() {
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
    // Only ignored members hold numbers, so a valid one of any size is skipped unread.
    return true;
}

// Reads the string at the opening quote, into `out` when given (appended to what it holds).
bool ContactsJsonReader::String(QString* out) {
    _escaped = false;
    const char* run = ++_p;
    const auto flush = [&] {
        if (!out)
            return;
        if (out->isEmpty()) // most texts are one run: no copy
            *out = Utf8::Decode(QByteArrayView(run, _p - run));
        else if (run != _p)
            out->append(Utf8::Decode(QByteArrayView(run, _p - run)));
    };
    for (;;) {
        if (_p == _end)
            return false;
        const auto c = static_cast<unsigned char>(*_p);
        if (c == '"') {
            flush();
            ++_p;
            return true;
        }
        if (c == '\\') {
            flush();
            _escaped = true;
            if (!Escape(out))
                return false;
            run = _p;
        } else if (c < 0x20) {
            return false;
        } else if (c < 0x80) {
            ++_p;
        } else if (!Utf8Sequence()) {
            return false;
        }
    }
}

bool ContactsJsonReader::Escape(QString* out) {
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
        if (!Hex4(unit) || (unit >= 0xDC00 && unit <= 0xDFFF))
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate must be followed by an escaped low one.
            char16_t low = 0;
            if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u')
                return false;
            _p += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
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

bool ContactsJsonReader::Hex4(char16_t& unit) {
    if (_end - _p < 4)
        return false;
    unit = 0;
    for (int i = 0; i < 4; ++i, ++_p) {
        const char c = *_p;
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        unit = static_cast<char16_t>(unit << 4 | digit);
    }
    return true;
}

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing past U+10FFFF.
bool ContactsJsonReader::Utf8Sequence() {
    const auto lead = static_cast<unsigned char>(*_p++);
    int follow = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return false;
    }
    for (int i = 0; i < follow; ++i, ++_p, low = 0x80, high = 0xBF) {
        if (_p == _end)
            return false;
        const auto c = static_cast<unsigned char>(*_p);
        if (c < low || c > high)
            return false;
    }
    return true;
}

bool ContactsJsonReader::Literal(const char* text) {
    const std::size_t length = std::strlen(text);
    if (static_cast<std::size_t>(_end - _p) < length || std::memcmp(_p, text, length) != 0)
        return false;
    _p += length;
    return true;
}

bool ContactsJsonReader::Digits() {
    const char* start = _p;
    while (_p != _end && *_p >= '0' && *_p <= '9')
        ++_p;
    return _p != start;
}

void ContactsJsonReader::SkipSpace() {
    while (_p != _end && (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r'))
        ++_p;
}
