#pragma once

#include "model/Contact.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// Reads the vault's decrypted contact array. Strict JSON over the whole byte range (a NUL
// byte anywhere is malformed; a leading byte order mark is skipped), every valid string kept
// code point for code point, and any valid value of an ignored member skipped, numbers past
// the range of a double included. Written by hand because the vault is read on every unlock
// and the JSON library's lexer keeps a copy of every character for its error messages.
class ContactsJsonReader {
public:
    using ContactList = QList<std::shared_ptr<Contact>>;

    // Null reads as no contacts; otherwise an array of contact objects and nulls. No value
    // for any other text or shape.
    static std::optional<ContactList> Read(const QByteArray& json);

private:
    enum class Member { Name, Key, CreatedAt, Note, Other };

    ContactsJsonReader(const char* begin, const char* end) : _p(begin), _end(end) {}

    bool Document(ContactList& contacts);
    bool Array(ContactList& contacts);
    bool Object(ContactList& contacts);
    bool MemberName(Member& member);
    bool MemberValue(Member member, Contact& contact);
    bool SkipValue();
    bool SkipMemberName();
    bool Scalar();
    bool Number();
    bool String(QString* out);
    bool Escape(QString* out);
    bool Utf8Sequence();
    bool Hex4(char16_t& unit);
    bool Literal(const char* text);
    bool Digits();
    void SkipSpace();
    bool At(char c) const { return _p != _end && *_p == c; }

    const char* _p;
    const char* _end;
    bool _escaped = false; // the last string read held an escape
};
