/*
 * Checks ContactsJsonReader against VaultJsonReference by turning both readers' results into one
 * list of Fields and comparing printed descriptions of them. ReadWithReference and ReadWithReader
 * each map their reader's contacts to Fields. Described prints every field, with Shown escaping
 * unprintable bytes, and ExpectSameReading compares the two texts. Three sources of input drive
 * that comparison: a hand-written table of edge cases, randomly mutated copies of a sample vault,
 * and nesting far deeper than the reference handles. A creation time that falls inside the
 * reader's own call counts as stamped at reading, so it matches the reference's absent CreatedAt.
 */
#include "services/ContactsJsonReader.h"

#include "VaultJsonReference.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>

// The vault reader must accept, refuse and read what the reference does: a second reader of
// the contact array written plainly from the reading rules, which builds the whole JSON value
// first and only then reads the contacts.
namespace {

using namespace std::string_literals;

struct Fields {
    QString Name;
    QString Key;
    std::optional<QString> Note;
    std::optional<UtcDateTime> CreatedAt; // none: the time of reading
};
using Result = std::optional<QList<Fields>>;

// Any outcome other than Read becomes a refusal (nullopt). Otherwise the contacts are copied field
// by field, in the reference's order.
Result ReadWithReference(const QByteArray& json) {
    const VaultJsonReference::Result read = VaultJsonReference::Read(json);
    // No input here goes deeper than the reference does.
    EXPECT_NE(read.Is, VaultJsonReference::Outcome::TooDeep);
    if (read.Is != VaultJsonReference::Outcome::Read)
        return std::nullopt;
    QList<Fields> fields;
    for (const VaultJsonReference::Contact& contact : read.Contacts)
        fields.append({contact.Name, contact.Key, contact.Note, contact.CreatedAt});
    return fields;
}

// The read is bracketed by two clock readings. A CreatedAt that lies between them is taken as the
// reader's own stamp and turned into nullopt, matching the reference's absent value. An explicit
// date in the input therefore compares as written only if it lies outside the call's time span,
// and every explicit date in this file lies in 2023 or 2024.
Result ReadWithReader(const QByteArray& json) {
    const UtcDateTime before = UtcDateTime::Now();
    const auto contacts = ContactsJsonReader::Read(json);
    const UtcDateTime after = UtcDateTime::Now();
    if (!contacts)
        return std::nullopt;
    QList<Fields> fields;
    for (const auto& contact : *contacts) {
        // The test is inclusive on both ends, so a stamp equal to either clock reading still
        // counts as the time of reading.
        const bool now = before <= contact->CreatedAt && contact->CreatedAt <= after;
        fields.append({contact->Name, contact->Key, contact->Note,
                       now ? std::nullopt : std::optional(contact->CreatedAt)});
    }
    return fields;
}

// Printable ASCII from 0x20 to 0x7e passes through unchanged. Every other byte, including NUL and
// each byte of a multi-byte UTF-8 sequence, becomes \xNN, so a failure message shows the exact
// bytes of the input.
std::string Shown(const QByteArray& bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            text += c;
        } else {
            // Five bytes hold the backslash, the x, two hex digits and the terminating NUL that
            // snprintf writes.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            text += escape;
        }
    }
    return text;
}

// Every field in full, so that a difference shows in the message.
std::string Described(const Result& result) {
    if (!result)
        return "refused";
    // Each contact adds one line with all four fields. The strings go through UTF-8 and Shown, so
    // characters that look alike when printed still show as different bytes in the message.
    std::string text = "accepted";
    for (const Fields& contact : *result) {
        text += "\n  Name=" + Shown(contact.Name.toUtf8()) + " Key=" + Shown(contact.Key.toUtf8());
        text += " Note=" + (contact.Note ? Shown(contact.Note->toUtf8()) : "(none)"s);
        text += " CreatedAt=" +
                (contact.CreatedAt ? contact.CreatedAt->ToIso8601().toStdString() : "(now)"s);
    }
    return text;
}

// Whether both readers agree; an accepted input is counted.
void ExpectSameReading(const QByteArray& json, int* accepted = nullptr) {
    // The reference is asked once, and its answer serves both the comparison and the acceptance
    // count.
    const Result expected = ReadWithReference(json);
    // Comparing the texts rather than the values lets gtest print both full readings, plus the
    // input, when they differ.
    EXPECT_EQ(Described(ReadWithReader(json)), Described(expected)) << Shown(json);
    if (accepted && expected)
        ++*accepted;
}

// Buries inner under depth copies of open and close inside an unknown member named Deep, then
// appends a Name of A. Acceptance then hangs on the nesting alone, and any accepted input yields
// one contact named A. For example, Nested(2, "[", "", "]") gives [{"Deep":[[]],"Name":"A"}].
QByteArray Nested(int depth, const QByteArray& open, const QByteArray& inner,
                  const QByteArray& close) {
    return "[{\"Deep\":" + open.repeated(depth) + inner + close.repeated(depth) +
           ",\"Name\":\"A\"}]";
}

TEST(ContactsJsonReaderTest, ReadsTrickyInputsAsTheRulesDo) {
    // Each input is checked twice: the reference must give the Accepted answer, and the reader
    // must give the same full reading as the reference.
    const struct {
        QByteArray Json;
        bool Accepted; // what the rules answer, to show the table covers both sides
    } cases[] = {
        // Top level, whitespace, byte order mark, end of input.
        {"null", true},
        {" \t\r\nnull\n", true},
        {"\xEF\xBB\xBFnull", true},
        {"\xEF\xBB\xBF[]", true},
        {"\xEF\xBBnull", false},
        {" \xEF\xBB\xBFnull", false},
        {"[]", true},
        {"[ ]", true},
        {"", false},
        {"   ", false},
        {"NULL", false},
        {"nul", false},
        {"nulll", false},
        {"[]x", false},
        {"[] []", false},
        {"[],", false},
        {"\f[]", false},
        {"\v[]", false},
        {"[]\xc2\xa0", false},
        {QByteArray("[]\0junk", 7), false},
        {QByteArray("[] \0", 4), false},
        {QByteArray("null\0", 5), false},
        {QByteArray("\0", 1), false},
        {QByteArray("[]\0{{{ not json", 16), false},
        {QByteArray("[{\"Name\":\"A\"}]\0", 15), false},
        {QByteArray("[\0]", 3), false},
        {"/* c */[]", false},
        {"[]// c", false},
        // Shapes.
        {"{}", false},
        {"\"x\"", false},
        {"1", false},
        {"true", false},
        {"[1]", false},
        {"[true]", false},
        {"[\"x\"]", false},
        {"[[]]", false},
        {"[null]", true},
        {"[null,null]", true},
        {"[ null , { } ]", true},
        {"[,]", false},
        {"[null,]", false},
        {"[{},]", false},
        {"[{,}]", false},
        {"[{}", false},
        {"[{\"Name\":\"A\",}]", false},
        {"[{\"Name\" \"A\"}]", false},
        {"[{\"Name\"::\"A\"}]", false},
        {"[{'Name':'A'}]", false},
        {"[{Name:\"A\"}]", false},
        {"[{\"Name\":\"A\"\"Key\":\"k\"}]", false},
        {"[ { \"Name\" : \"A\" , \"Key\" : \"k\" } ]", true},
        // Members.
        {"[{\"Name\":null,\"Key\":null,\"Note\":null}]", true},
        {"[{\"Name\":\"\",\"Key\":\"\",\"Note\":\"\"}]", true},
        {"[{\"Name\":5}]", false},
        {"[{\"Key\":true}]", false},
        {"[{\"Note\":[]}]", false},
        {"[{\"Name\":{}}]", false},
        {"[{\"name\":5,\"NAME\":{},\"Name \":[]}]", true},
        {"[{\"N\\u0061me\":\"escaped name\"}]", true},
        {"[{\"N\\u0061me\":7}]", false},
        {"[{\"Name\\u0000\":7}]", true},
        {"[{\"CreatedAt\":\"2024-02-29T23:59:59.1234567Z\"}]", true},
        {"[{\"CreatedAt\":\"2023-01-01T00:00:00Z\",\"Name\":\"A\"}]", true},
        {"[{\"CreatedAt\":\"2023-02-30T00:00:00Z\"}]", false},
        {"[{\"CreatedAt\":\"yesterday\"}]", false},
        {"[{\"CreatedAt\":null}]", false},
        {"[{\"CreatedAt\":1}]", false},
        {"[{\"Name\":\"A\"},{\"Key\":\"k\"}]", true},
        {"[{\"Note\":\"a\",\"Note\":null}]", true},
        {"[{\"Note\":null,\"Note\":\"b\"}]", true},
        {"[{\"Name\":5,\"Name\":\"A\"}]", false},
        {"[{\"Name\":\"A\",\"Name\":\"B\"}]", true},
        {"[{\"CreatedAt\":\"bad\",\"CreatedAt\":\"2023-01-01T00:00:00Z\"}]", false},
        {"[{\"Extra\":{\"a\":[1,{\"b\":null}]},\"More\":[[],{}],\"Name\":\"A\"}]", true},
        {"[{\"Extra\":{\"a\":1,}}]", false},
        {"[{\"Extra\":[1,]}]", false},
        {"[{\"Extra\":{\"a\"}}]", false},
        {"[{\"Extra\":{1:2}}]", false},
        {"[{\"Extra\":[}]}]", false},
        {"[{\"Extra\":{]}]", false},
        {"[{\"Extra\":[[]}]", false},
        {"[{\"Extra\":true,\"More\":false,\"Most\":null}]", true},
        {"[{\"Extra\":tru}]", false},
        {"[{\"Extra\":True}]", false},
        {"[{\"Extra\":nulls}]", false},
        // Strings: escapes, surrogates, control characters, UTF-8.
        {R"([{"Name":"a\"b\\c\/d\b\f\n\r\t"}])", true},
        {R"([{"Name":"\u00e9\u20AC\uFFFF\uD83D\uDE00x"}])", true},
        {R"([{"Name":"\udbff\udfff"}])", true},
        {R"([{"Name":"\u0000"}])", true},
        {R"([{"Name":"\ud800"}])", true},
        {R"([{"Name":"\udc00"}])", true},
        {R"([{"Name":"\ude00\ud83d"}])", true},
        {R"([{"Name":"\ud800\u0041"}])", true},
        {R"([{"Name":"\ud800\ud800"}])", true},
        {R"([{"Name":"\ud800x"}])", true},
        {R"([{"Name":"\ud800\n"}])", true},
        {R"([{"Extra":"\ud800"}])", true},
        {R"([{"Name":"\ud800\ud800\udc00\udc00","Note":"\udc00\ud800"}])", true},
        {R"([{"Name":"\ud800\u12"}])", false},
        {R"([{"Name":"\ud800\udc0"}])", false},
        {R"([{"Name":"\u12"}])", false},
        {R"([{"Name":"\u12G4"}])", false},
        {R"([{"Name":"\U0041"}])", false},
        {R"([{"Name":"\x41"}])", false},
        {R"([{"Name":"\'"}])", false},
        {R"([{"Name":"\a"}])", false},
        {"[{\"Name\":\"\\", false},
        {"[{\"Name\":\"abc", false},
        {"[{\"Name\":\"a\x01\"}]", false},
        {"[{\"Name\":\"a\x1f\"}]", false},
        {"[{\"Name\":\"a\tb\"}]", false},
        {"[{\"Name\":\"a\nb\"}]", false},
        {QByteArray("[{\"Name\":\"a\0b\"}]", 16), false},
        {"[{\"Name\":\"a\x7f\"}]", true},
        {"[{\"Name\":\"\xc3\xa9\xe2\x82\xac\xef\xbf\xbf\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\"}]", true},
        {"[{\"Name\":\"\xc3\"}]", false},
        {"[{\"Name\":\"\xc3\"", false},
        {"[{\"Name\":\"\xc0\xaf\"}]", false},
        {"[{\"Name\":\"\xc1\xbf\"}]", false},
        {"[{\"Name\":\"\xe0\x80\xaf\"}]", false},
        {"[{\"Name\":\"\xe0\xa0\x80\"}]", true},
        {"[{\"Name\":\"\xed\x9f\xbf\"}]", true},
        {"[{\"Name\":\"\xed\xa0\x80\"}]", false},
        {"[{\"Name\":\"\xf0\x8f\xbf\xbf\"}]", false},
        {"[{\"Name\":\"\xf0\x90\x80\x80\"}]", true},
        {"[{\"Name\":\"\xf4\x90\x80\x80\"}]", false},
        {"[{\"Name\":\"\xf5\x80\x80\x80\"}]", false},
        {"[{\"Name\":\"\xe2\x82\"}]", false},
        {"[{\"Name\":\"\x80\"}]", false},
        {"[{\"Name\":\"\xff\"}]", false},
        {"[{\"Extra\":\"\xfe\"}]", false},
        {"[{\"N\xc3\xa4me\":\"x\"}]", true},
        {"[\xc3\xa9]", false},
        // Numbers, where only an unknown member may hold one.
        {"[{\"Extra\":-0}]", true},
        {"[{\"Extra\":0}]", true},
        {"[{\"Extra\":1e5}]", true},
        {"[{\"Extra\":1E+2}]", true},
        {"[{\"Extra\":1e-2}]", true},
        {"[{\"Extra\":0.5}]", true},
        {"[{\"Extra\":-12.5e-3}]", true},
        {"[{\"Extra\":123456789012345678901234567890}]", true},
        {"[{\"Extra\":-123456789012345678901234567890}]", true},
        {"[{\"Extra\":18446744073709551616}]", true},
        {"[{\"Extra\":1e-400}]", true},
        {"[{\"Extra\":1e400}]", true},
        {"[{\"Extra\":-1e400}]", true},
        {"[{\"Extra\":1.7976931348623157e308}]", true},
        {"[{\"Extra\":1.7976931348623159e308}]", true},
        {"[{\"Extra\":[1" + QByteArray(400, '0') + "]}]", true},
        {"[{\"Extra\":1" + QByteArray(400, '0') + ",\"Name\":\"A\"}]", true},
        {"[{\"Extra\":-1" + QByteArray(400, '0') + ".5e+400}]", true},
        {"[{\"Extra\":{\"x\":[1e400,\"1e400\",-1e999]},\"Name\":\"A\"}]", true},
        {"[{\"Name\":1e400}]", false},
        {"[{\"Extra\":1e400x}]", false},
        {"[{\"Extra\":01}]", false},
        {"[{\"Extra\":-01}]", false},
        {"[{\"Extra\":00}]", false},
        {"[{\"Extra\":1.}]", false},
        {"[{\"Extra\":.5}]", false},
        {"[{\"Extra\":-}]", false},
        {"[{\"Extra\":+1}]", false},
        {"[{\"Extra\":1e}]", false},
        {"[{\"Extra\":1e+}]", false},
        {"[{\"Extra\":1.e5}]", false},
        {"[{\"Extra\":0x10}]", false},
        {"[{\"Extra\":NaN}]", false},
        {"[{\"Extra\":Infinity}]", false},
        {"[{\"Extra\":-Infinity}]", false},
        {"[{\"Extra\":1 2}]", false},
        {"[{\"Extra\":1\"x\"}]", false},
        {"[{\"Extra\":[-0,1e5,1E+2,0.5,-1.5E-7]}]", true},
        {"[{\"Extra\":-", false},
        {"[{\"Extra\":1", false},
        {"[{\"Name\":1}]", false},
        {"[-0]", false},
        // Nesting inside unknown members.
        {Nested(1000, "[", "", "]"), true},
        {Nested(1000, "{\"a\":", "1", "}"), true},
        {Nested(900, "[{\"a\":", "[]", "}]"), true},
        {Nested(1000, "[", "", "]").replace("]]]]", "]]]"), false},
        {Nested(1000, "{\"a\":", "1", "}").replace("}}}}", "}]}}"), false},
    };
    for (const auto& entry : cases) {
        // A wrong Accepted points at the table rather than the reader. The reader itself is tested
        // by the call after it.
        EXPECT_EQ(ReadWithReference(entry.Json).has_value(), entry.Accepted) << Shown(entry.Json);
        ExpectSameReading(entry.Json);
    }
}

// A U+FEFF is a character like any other: at the start of a string and right after an escape.
TEST(ContactsJsonReaderTest, KeepsEveryU_FEFF) {
    const QByteArray bom = "\xEF\xBB\xBF";
    // The Note reads as a, a quote from \", U+FEFF, b, a newline from \n, U+FEFF, U+FEFF from the
    // escape, then c. That is the expectation checked for Note.
    const QByteArray json = "[{\"Name\":\"" + bom + "N\",\"Key\":\"" + bom + "K" + bom +
                            "\",\"Note\":\"a\\\"" + bom + "b\\n" + bom + "\\ufeffc\"}]";
    const auto contacts = ContactsJsonReader::Read(json);
    ASSERT_TRUE(contacts.has_value());
    ASSERT_EQ(contacts->size(), 1);
    // first() relies on the size check just above.
    const Contact& contact = *contacts->first();
    EXPECT_EQ(contact.Name, QStringLiteral("\uFEFFN"));
    EXPECT_EQ(contact.Key, QStringLiteral("\uFEFFK\uFEFF"));
    EXPECT_EQ(contact.Note, QStringLiteral("a\"\uFEFFb\n\uFEFF\uFEFFc"));
    // The document's own leading mark is skipped; the one inside the string stays.
    const auto marked = ContactsJsonReader::Read(bom + "[{\"Name\":\"" + bom + "\"}]");
    ASSERT_TRUE(marked.has_value());
    EXPECT_EQ(marked->first()->Name, QStringLiteral("\uFEFF"));
}

TEST(ContactsJsonReaderTest, ReadsMutatedVaultsAsTheRulesDo) {
    // The sample has every kind of content the reference must accept: escapes, a null entry, an
    // unknown member with nested values, raw multi-byte UTF-8, and dates with and without a
    // fraction.
    const QByteArray vault =
        R"([{"Name":"Zo\u00eb \"Z\"","Key":"k1+/=","CreatedAt":"2024-02-29T23:59:59.1234567Z",)"
        R"("Note":null}, null ,{"Key":"k2","Name":"Ann","Extra":{"a":[1,-0.5e+3,true,false,)"
        R"(null,"x\n"]},"Note":"hi\tthere \uD83D\uDE00"},{"Name":"B)"
        "\xc3\xb6\xe2\x82\xac\xf0\x9f\x98\x80"
        R"(","Key":"k3","CreatedAt":"2023-01-01T00:00:00Z","Note":"\/"}])";
    ASSERT_TRUE(ReadWithReference(vault));
    ExpectSameReading(vault);

    // These bytes steer a JSON parser: structural characters, escape letters, hex digits, number
    // parts, the letters of the literals, the initials of Name and Key, whitespace, and high and
    // control bytes.
    static const char bytes[] = "{}[],:\"\\/ u0123456789abcdefABCDEF-+.eEtrunlfsNK\t\n\x7f\x80"
                                "\xbf\xc3\xe2\xed\xf0\xf4\xff\0";
    // sizeof counts the literal's own terminator, which the minus one drops. The \0 written before
    // it stays in the alphabet.
    const QByteArray alphabet(bytes, sizeof bytes - 1); // with the NUL byte
    // A fixed seed makes every round reproducible, so a failing input comes back on the next run.
    std::mt19937 random(20240229);
    // n must be positive. json starts as the full vault each round and loses at most three bytes,
    // so json.size() never reaches zero here.
    const auto below = [&](qsizetype n) { return static_cast<qsizetype>(random() % n); };
    const int rounds = 4000;
    int accepted = 0;
    for (int round = 0; round < rounds; ++round) {
        QByteArray json = vault;
        // below(3) yields 0 to 2, so each round makes one to three edits.
        for (qsizetype edits = 1 + below(3); edits > 0; --edits) {
            switch (below(4)) {
            case 0: // flip one bit
                json[below(json.size())] ^= static_cast<char>(1 << below(8));
                break;
            case 1: // insert a byte JSON cares about
                // Allowing size() + 1 positions lets a byte also be inserted after the last one.
                json.insert(below(json.size() + 1), alphabet[below(alphabet.size())]);
                break;
            case 2: // insert any byte
                json.insert(below(json.size() + 1), static_cast<char>(below(256)));
                break;
            default:
                json.remove(below(json.size()), 1);
            }
        }
        ExpectSameReading(json, &accepted);
        // The loop stops at the first disagreement, so the log holds one failing input rather than
        // thousands.
        if (HasFailure())
            break;
    }
    // Both outcomes are well represented, or the comparison would prove little.
    EXPECT_GT(accepted, rounds / 10);
    // With 4000 rounds, this asks for more than 400 and fewer than 3600 accepted inputs.
    EXPECT_LT(accepted, rounds * 9 / 10);
}

// Deeper than the reference goes, so the answers are those of the shapes themselves.
TEST(ContactsJsonReaderTest, VeryDeepUnknownValuesNeitherCrashNorDiffer) {
    // At 200,000 levels only the reader runs. The expected answers follow from the shapes: fully
    // matched brackets are accepted, while a missing or mismatched closer is refused.
    const struct {
        QByteArray Json;
        bool Accepted;
    } cases[] = {
        {Nested(200'000, "[", "", "]"), true},
        {Nested(200'000, "{\"a\":", "null", "}"), true},
        {Nested(200'000, "[", "", ""), false},
        {Nested(200'000, "{\"a\":", "null", "]"), false},
    };
    for (const auto& entry : cases) {
        const auto contacts = ContactsJsonReader::Read(entry.Json);
        // ASSERT stops at the first wrong answer, so a wrongly accepted case is not inspected
        // further.
        ASSERT_EQ(contacts.has_value(), entry.Accepted);
        if (contacts) {
            // An accepted case must still give the single contact named A that Nested places after
            // Deep. That shows the reader came back out of the nesting at the right point.
            ASSERT_EQ(contacts->size(), 1);
            EXPECT_EQ(contacts->first()->Name, QStringLiteral("A"));
        }
    }
}

} // namespace
