#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <cstring>
#include <optional>

// The one reader of JSON that comes from outside (the vault, the contact card, the update
// manifest), read as the caller walks it. Strict JSON over the whole byte range: a NUL byte
// anywhere is malformed, a leading byte order mark is skipped, strings must be well-formed
// UTF-8. A string keeps every code point; an escaped surrogate that has no partner is kept as
// the UTF-16 code unit it names. Any valid value can be skipped, numbers of any size and
// nesting of any depth included, without recursion.
//
// The first failure sticks: every later call answers false or none, and Failed() says so.
class JsonReader {
public:
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    explicit JsonReader(QByteArrayView json);

    // The kind of the value at the cursor, judged by its first byte; none when no value can
    // start there. The value itself is checked when it is read or skipped.
    std::optional<Kind> Peek() {
        if (_failed)
            return std::nullopt;
        SkipSpace();
        if (_p == _end)
            return std::nullopt;
        switch (*_p) {
        case '{':
            return Kind::Object;
        case '[':
            return Kind::Array;
        case '"':
            return Kind::String;
        case 't':
        case 'f':
            return Kind::Boolean;
        case 'n':
            return Kind::Null;
        default:
            if (*_p == '-' || (*_p >= '0' && *_p <= '9'))
                return Kind::Number;
            return std::nullopt;
        }
    }

    bool ReadNull();
    // Appends the string's text to `text`.
    bool ReadString(QString& text);
    // The number's text, checked against JSON's grammar only: no range applies.
    std::optional<QByteArrayView> ReadNumber();
    // Any valid value.
    bool Skip();

    // Steps into the array or object at the cursor.
    bool EnterArray();
    bool EnterObject();
    // Moves to the next element of the innermost array; false at its end (which it leaves)
    // or on a failure.
    bool NextElement();
    // Reads the next member name of the innermost object and its colon; false at the
    // object's end (which it leaves) or on a failure. The member's value follows.
    bool NextMember();
    // Whether the name NextMember read is `name`: exactly, or without regard to letter case.
    bool MemberIs(QLatin1StringView name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        if (!_nameEscaped && cs == Qt::CaseSensitive) // the usual case, on every member read
            return _name.size() == name.size() &&
                   std::memcmp(_name.data(), name.data(), std::size_t(name.size())) == 0;
        return QString::compare(MemberName(), name, cs) == 0;
    }
    QString MemberName() const;

    // True when only white space is left; the document is then whole.
    bool AtEnd();

    bool Failed() const { return _failed; }
    // Where the reader stands: the byte the first failure was found at.
    qsizetype Offset() const { return _p - _begin; }

private:
    bool Fail();
    void SkipSpace() {
        while (_p != _end && (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r'))
            ++_p;
    }
    bool At(char c) const { return _p != _end && *_p == c; }
    bool Literal(QByteArrayView text);
    bool Scalar();
    bool Number();
    bool Digits();
    bool String(QString* out);
    const char* ClosingQuote() const;
    bool Escape(QString* out);
    bool Utf8Sequence();
    bool Hex4(const char* at, char16_t& unit) const;
    // After a value or an opening bracket: the next element or member, or the closer.
    bool Next(char closer);

    const char* const _begin;
    const char* _p;
    const char* const _end;
    bool _failed = false;
    bool _opened = false;      // nothing read since the last opening bracket
    bool _escaped = false;     // the last string read held an escape
    bool _nameEscaped = false; // the last member name held one
    QByteArrayView _name;      // the member name as written, between its quotes
    QString _decodedName;      // the member name, when it held an escape
};
