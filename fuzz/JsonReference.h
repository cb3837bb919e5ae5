#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// A second JSON parser, written plainly from RFC 8259 and slow on purpose: it builds the
// whole value first, with recursion, so that the application's one streaming reader can be
// checked against it, format by format, on every input.
namespace JsonReference {

struct Value {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind Is = Kind::Null;
    QString Text;               // of a string; of a number, its text as written
    std::vector<Value> Items;   // of an array, or the member values of an object
    std::vector<QString> Names; // the member names of an object
};

enum class Outcome { Json, NotJson, TooDeep };

struct Parsed {
    Outcome Is = Outcome::NotJson;
    Value Document;
    bool LoneSurrogate = false; // an escaped surrogate without its partner was read
};

// One JSON text over the whole byte range: no NUL, nothing after the value, strings of
// well-formed UTF-8. A leading byte order mark is skipped. An escaped surrogate without its
// partner is the code unit it names; a value nested deeper than this parser goes is TooDeep.
Parsed Parse(const QByteArray& bytes);

// How every format's reader over this parser starts: `read` gets the document when the bytes
// are JSON. Otherwise the answer is a Result as made (refused), or one whose outcome says
// TooDeep when the bytes went deeper than this parser goes.
template <typename Result, typename Read> Result ReadDocument(const QByteArray& bytes, Read read) {
    const Parsed parsed = Parse(bytes);
    if (parsed.Is == Outcome::Json) {
        return read(parsed.Document);
    }
    Result refused;
    if (parsed.Is == Outcome::TooDeep) {
        refused.Is = decltype(Result::Is)::TooDeep;
    }
    return refused;
}

// A further judge of every text Parse reads, given the text and the reference's outcome; the
// fuzz targets set the JSON library's verdict here. None by default.
using Check = void (*)(const QByteArray& bytes, const Parsed& parsed);
void SetCheck(Check check);

} // namespace JsonReference
