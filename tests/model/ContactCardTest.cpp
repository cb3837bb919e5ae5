/*
 * Tests the contact card exchange format: ToBytes writes compact JSON with a Name and a Key behind
 * four magic bytes, ToText writes those bytes as standard Base64 behind a fixed prefix, and
 * FromBytes and TryParse read them back. The helpers build payloads and texts without the codec,
 * with Qt's own Base64 or the openssl command line, so a codec fault can't hide behind its own
 * reader. Parameterized cases list what each reader accepts and refuses. Further tests feed
 * truncated, random and malformed input, which must give no card and raise no exception.
 */
#include "model/ContactCard.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// The four bytes every payload starts with, kept apart from ContactCard::CardMagic so the
// constants test compares two separate sources.
QByteArray Magic() {
    return QByteArray::fromHex("54564301");
}

// The magic followed directly by the JSON, with no length or separator between them.
QByteArray Payload(const QByteArray& json) {
    return Magic() + json;
}

// The payload text built with Qt's own Base64 writer, not the codec.
QString TextOf(const QByteArray& bytes) {
    // No line breaks are added, and the prefix is 13 characters long, which is why tests cut texts
    // with mid(13).
    return QStringLiteral("TOVRANI:CARD:") + QString::fromLatin1(bytes.toBase64());
}

// Compact, Name before Key and no spaces: the exact text ToBytes must write for Ann.
const QByteArray ValidJson = R"({"Name":"Ann","Key":"k3y"})";

} // namespace

TEST(ContactCardTest, ConstantsAreTheExchangeFormats) {
    EXPECT_EQ(ContactCard::CardPrefix.toString(), QStringLiteral("TOVRANI:CARD:"));
    // CardMagic is read as raw bytes; the 4 is its length, the same as Magic().
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ContactCard::CardMagic.data()), 4), Magic());
}

// The bytes and the text of one card, against the format written out by hand and the openssl
// command line's Base64 encoder.
TEST(ContactCardTest, WritesCompactJsonBehindTheMagicAndBase64BehindThePrefix) {
    const ContactCard card{QStringLiteral("Ann"), QStringLiteral("k3y")};
    const QByteArray bytes = ContactCard::ToBytes(card);
    EXPECT_EQ(bytes, Payload(ValidJson));

    // -A makes openssl write the Base64 on one line; its trailing newline is trimmed before
    // comparing.
    const auto tool = RunTool(QStringLiteral("openssl"), {"base64", "-A"}, bytes);
    ASSERT_EQ(tool.ExitCode, 0);
    EXPECT_EQ(ContactCard::ToText(card),
              QStringLiteral("TOVRANI:CARD:") + QString::fromLatin1(tool.StdOut.trimmed()));
}

TEST(ContactCardTest, WritesEmptyAndUntrimmedFieldsUnchanged) {
    // Writing keeps empty and untrimmed fields as they are, even though a card with an empty field
    // is refused on reading.
    EXPECT_EQ(ContactCard::ToBytes(ContactCard{}), Payload(R"({"Name":"","Key":""})"));
    EXPECT_EQ(ContactCard::ToBytes(ContactCard{QStringLiteral(" a "), QStringLiteral("\tk\n")}),
              Payload(R"({"Name":" a ","Key":"\tk\n"})"));
}

TEST(ContactCardTest, RoundTripsEveryNonEmptyCard) {
    // The cards cover quotes and backslashes that need escaping, characters outside the BMP,
    // blanks only, control characters, an embedded NUL, markup, values that look like the prefix
    // or like JSON, and long fields.
    const QList<ContactCard> cards = {
        {QStringLiteral("Ann"), QStringLiteral("dGhpcyBpcyBhIDMyIGJ5dGUga2V5IGZvciB0ZXN0cyE=")},
        {QStringLiteral("J\u00f6rg \"the\" \\ M\u00fcller"), QStringLiteral("k\\\"ey")},
        {QStringLiteral("\u0395\u03bb\u03ad\u03bd\u03b7 \U0001F510"),
         QStringLiteral("\u5bc6\u94a5")},
        {QStringLiteral("   "), QStringLiteral(" ")},
        {QStringLiteral(" lead and trail "), QStringLiteral("line\nbreak\ttab")},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"), QStringLiteral("</script>&")},
        {QStringLiteral("TOVRANI:CARD:"), QStringLiteral("{\"Name\":\"x\"}")},
        {QString(2000, u'n'), QString(3000, u'k')},
    };
    for (const auto& card : cards) {
        const QByteArray bytes = ContactCard::ToBytes(card);
        EXPECT_TRUE(bytes.startsWith(Magic()));
        const auto fromBytes = ContactCard::FromBytes(bytes);
        ASSERT_TRUE(fromBytes.has_value()) << card.Name.toStdString();
        EXPECT_EQ(fromBytes->Name, card.Name);
        EXPECT_EQ(fromBytes->Key, card.Key);

        const QString text = ContactCard::ToText(card);
        EXPECT_TRUE(text.startsWith(QStringLiteral("TOVRANI:CARD:")));
        // The text after the prefix must be plain standard Base64 of the very bytes ToBytes wrote.
        EXPECT_EQ(QByteArray::fromBase64(text.mid(13).toLatin1()), bytes);
        const auto parsed = ContactCard::TryParse(text);
        ASSERT_TRUE(parsed.has_value()) << card.Name.toStdString();
        EXPECT_EQ(parsed->Name, card.Name);
        EXPECT_EQ(parsed->Key, card.Key);
    }
}

// One parse case: exactly one of Text and Bytes is set, and Expected holds the card, or nothing
// when the input must be refused.
struct ParseCase {
    const char* Name;
    std::optional<QString> Text;     // read with TryParse, or
    std::optional<QByteArray> Bytes; // read with FromBytes
    std::optional<ContactCard> Expected;
};

// Lets gtest print a case by its name instead of by its raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.Name;
}

class ContactCardParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ContactCardParseTest, ReadsACardOrNone) {
    const auto& c = GetParam();
    std::optional<ContactCard> card;
    // Both readers must answer no card rather than throw on bad input, so each call is wrapped in
    // EXPECT_NO_THROW.
    if (c.Text)
        EXPECT_NO_THROW(card = ContactCard::TryParse(*c.Text));
    else
        EXPECT_NO_THROW(card = ContactCard::FromBytes(*c.Bytes));
    // ASSERT stops the test before Expected is dereferenced when the two disagree.
    ASSERT_EQ(card.has_value(), c.Expected.has_value());
    if (card) {
        EXPECT_EQ(card->Name, c.Expected->Name);
        EXPECT_EQ(card->Key, c.Expected->Key);
    }
}

ParseCase Text(const char* name, const QString& text, std::optional<ContactCard> expected) {
    return {name, text, std::nullopt, std::move(expected)};
}

// Json puts the magic in front of the body, while Bytes hands its bytes to FromBytes exactly as
// given.
ParseCase Json(const char* name, const QByteArray& json, std::optional<ContactCard> expected) {
    return {name, std::nullopt, Payload(json), std::move(expected)};
}

ParseCase Bytes(const char* name, const QByteArray& bytes, std::optional<ContactCard> expected) {
    return {name, std::nullopt, bytes, std::move(expected)};
}

const ContactCard Ann{QStringLiteral("Ann"), QStringLiteral("k3y")};
// Lets the case lists write None for an input that must be refused.
const std::nullopt_t None = std::nullopt;

// Text cases: white space may follow the prefix, end the text or break the Base64, but may not
// come before the prefix; the prefix is case-sensitive and needs its colon; url-safe or incomplete
// Base64 is refused, and the decoded bytes must still form a full valid payload.
INSTANTIATE_TEST_SUITE_P(
    Texts, ContactCardParseTest,
    ::testing::Values(
        Text("null text", QString(), None), Text("empty text", QStringLiteral(""), None),
        Text("only white space", QStringLiteral(" \t\r\n "), None),
        Text("valid", TextOf(Payload(ValidJson)), Ann),
        Text("white space after prefix and at end",
             QStringLiteral("TOVRANI:CARD: \t\n") + TextOf(Payload(ValidJson)).mid(13) +
                 QStringLiteral("\r\n "),
             Ann),
        Text("line breaks inside the base64",
             TextOf(Payload(ValidJson)).insert(20, u'\n').insert(30, QStringLiteral("\r\n")), Ann),
        Text("blank before prefix", QStringLiteral(" ") + TextOf(Payload(ValidJson)), None),
        Text("line break before prefix", QStringLiteral("\n") + TextOf(Payload(ValidJson)), None),
        Text("prefix in lower case",
             QStringLiteral("tovrani:card:") + TextOf(Payload(ValidJson)).mid(13), None),
        Text("prefix in mixed case",
             QStringLiteral("Tovrani:Card:") + TextOf(Payload(ValidJson)).mid(13), None),
        Text("no prefix", QString::fromLatin1(Payload(ValidJson).toBase64()), None),
        Text("prefix without its colon",
             QStringLiteral("TOVRANI:CARD") + TextOf(Payload(ValidJson)).mid(13), None),
        Text("prefix alone", QStringLiteral("TOVRANI:CARD:"), None),
        Text("prefix and blanks", QStringLiteral("TOVRANI:CARD:   \n"), None),
        Text("not base64", QStringLiteral("TOVRANI:CARD:not base64!"), None),
        Text("base64 missing its last character", TextOf(Payload(ValidJson)).chopped(1), None),
        Text("url-safe base64", QStringLiteral("TOVRANI:CARD:-_-_"), None),
        Text("base64 of the magic alone", TextOf(Magic()), None),
        Text("base64 of a wrong magic", TextOf(QByteArray::fromHex("54564302") + ValidJson), None)),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in test names, so blanks and hyphens
        // become underscores.
        QString name = QString::fromLatin1(info.param.Name);
        name.replace(u' ', u'_').replace(u'-', u'_');
        return name.toStdString();
    });

// Payload cases: the magic must match exactly; the JSON must be one object whose Name and Key are
// non-empty strings, though they may be blank; extra members are ignored, member names are
// case-sensitive and the syntax is strict. A raw control character is refused, and so are a
// byte-order mark and malformed UTF-8 outside strings. Malformed UTF-8 inside a string becomes
// U+FFFD, and a repeated member takes its last value.
INSTANTIATE_TEST_SUITE_P(
    Payloads, ContactCardParseTest,
    ::testing::Values(
        Bytes("null array", QByteArray(), None), Bytes("empty array", QByteArray(""), None),
        Bytes("three magic bytes", Magic().left(3), None), Bytes("magic alone", Magic(), None),
        Bytes("magic and one byte of bad json", Magic() + "{", None),
        Bytes("magic and one blank", Magic() + " ", None),
        Bytes("first magic byte wrong", QByteArray::fromHex("55564301") + ValidJson, None),
        Bytes("last magic byte wrong", QByteArray::fromHex("54564300") + ValidJson, None),
        Bytes("json without magic", ValidJson, None), Json("valid", ValidJson, Ann),
        Json("white space around the object", " \n" + ValidJson + "\t\r\n", Ann),
        Json("members in the other order", R"({"Key":"k3y","Name":"Ann"})", Ann),
        Json("no key member", R"({"Name":"Ann"})", None),
        Json("empty key", R"({"Name":"Ann","Key":""})", None),
        Json("null key", R"({"Name":"Ann","Key":null})", None),
        Json("no name member", R"({"Key":"k3y"})", None),
        Json("empty name", R"({"Name":"","Key":"k3y"})", None),
        Json("null name", R"({"Name":null,"Key":"k3y"})", None), Json("empty object", "{}", None),
        Json("name of three blanks", R"({"Name":"   ","Key":"k3y"})",
             ContactCard{QStringLiteral("   "), QStringLiteral("k3y")}),
        Json("key of white space", R"({"Name":"Ann","Key":" \t "})",
             ContactCard{QStringLiteral("Ann"), QStringLiteral(" \t ")}),
        Json("extra member", R"({"Name":"Ann","Key":"k3y","Note":{"a":[1,2,null]}})", Ann),
        Json("lower-case member names", R"({"name":"Ann","key":"k3y"})", None),
        Json("upper-case member names", R"({"NAME":"Ann","KEY":"k3y"})", None),
        Json("lower-case name member only", R"({"name":"Ann","Key":"k3y"})", None),
        Json("number name", R"({"Name":5,"Key":"k3y"})", None),
        Json("boolean key", R"({"Name":"Ann","Key":true})", None),
        Json("array key", R"({"Name":"Ann","Key":["k3y"]})", None),
        Json("object name", R"({"Name":{"Name":"Ann"},"Key":"k3y"})", None),
        Json("json null", "null", None),
        Json("json array", R"([{"Name":"Ann","Key":"k3y"}])", None),
        Json("json string", R"("Ann")", None), Json("json number", "42", None),
        Json("garbage behind the object", ValidJson + "x", None),
        Json("two objects", ValidJson + ValidJson, None),
        Json("trailing comma", R"({"Name":"Ann","Key":"k3y",})", None),
        Json("comment", R"({"Name":"Ann",/* c */"Key":"k3y"})", None),
        Json("single quotes", R"({'Name':'Ann','Key':'k3y'})", None),
        Json("unterminated string", R"({"Name":"Ann","Key":"k3y})", None),
        Json("byte-order mark", "\xEF\xBB\xBF" + ValidJson, None),
        Json("escaped quotes, backslashes and non-ascii",
             R"({"Name":"J\u00f6rg \"the\" \\ M)"
             "\xC3\xBC"
             R"(ller","Key":"k\/y"})",
             ContactCard{QStringLiteral("J\u00f6rg \"the\" \\ M\u00fcller"),
                         QStringLiteral("k/y")}),
        Json("escaped surrogate pair", R"({"Name":"\ud83d\udd10","Key":"k3y"})",
             ContactCard{QStringLiteral("\U0001F510"), QStringLiteral("k3y")}),
        Json("lone surrogate escape", R"({"Name":"\ud83d","Key":"k3y"})",
             ContactCard{QString(QChar(0xD83D)), QStringLiteral("k3y")}),
        Json("escaped nul", R"({"Name":"a\u0000b","Key":"k3y"})",
             ContactCard{QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                         QStringLiteral("k3y")}),
        Json("raw control character in a string", "{\"Name\":\"a\nb\",\"Key\":\"k3y\"}", None),
        Json("malformed utf-8 in a string", "{\"Name\":\"A\xC3(\",\"Key\":\"k3y\"}",
             ContactCard{QStringLiteral("A\ufffd("), QStringLiteral("k3y")}),
        Json("malformed utf-8 outside strings", "{\"Name\":\"Ann\",\"Key\":\"k3y\"\xFF}", None),
        Json("repeated member, the last counts", R"({"Name":"Bob","Name":"Ann","Key":"k3y"})",
             Ann)),
    [](const auto& info) {
        // These names also hold commas, quotes and other marks, so every character that is not a
        // letter or digit becomes an underscore.
        QString name = QString::fromLatin1(info.param.Name);
        for (QChar& c : name) {
            if (!c.isLetterOrNumber())
                c = u'_';
        }
        return name.toStdString();
    });

TEST(ContactCardTest, EveryTruncatedPayloadIsNoCard) {
    // The non-ASCII name makes some cuts end inside a multibyte UTF-8 sequence.
    const QByteArray bytes =
        ContactCard::ToBytes({QStringLiteral("J\u00f6rg"), QStringLiteral("k")});
    // Every length from 0 to one short of the full payload, from the empty array to a payload
    // missing only its closing brace.
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        EXPECT_FALSE(ContactCard::FromBytes(bytes.left(length)).has_value()) << length;
        // TextOf encodes the cut bytes as valid Base64, so TryParse is tested on a truncated
        // payload and not on broken Base64.
        EXPECT_FALSE(ContactCard::TryParse(TextOf(bytes.left(length))).has_value()) << length;
    }
}

// Camera input is arbitrary: random bytes, random bytes behind the magic and random texts
// behind the prefix must all be refused without an exception or a sanitizer report.
TEST(ContactCardTest, RandomInputIsNoCard) {
    // A fixed seed draws the same inputs on every run, so a failure reported by its hex dump can
    // be reproduced.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 80);
    // UTF-16 units from 1 up, lone surrogates included, give texts behind the prefix that are
    // almost never valid Base64.
    std::uniform_int_distribution<int> unit(1, 0xFFFF);
    // Each of the 300 rounds tries four inputs: raw bytes, the same bytes behind the magic, their
    // Base64 text, and random UTF-16 behind the prefix.
    for (int i = 0; i < 300; ++i) {
        QByteArray bytes;
        const int n = length(random);
        for (int j = 0; j < n; ++j)
            bytes.append(char(byte(random)));
        const QByteArray withMagic = Magic() + bytes;
        QString text = QStringLiteral("TOVRANI:CARD:");
        for (int j = 0; j < n; ++j)
            text.append(QChar(char16_t(unit(random))));

        std::optional<ContactCard> card;
        EXPECT_NO_THROW(card = ContactCard::FromBytes(bytes));
        // The hex dump identifies the input if random bytes ever form a card.
        EXPECT_FALSE(card.has_value()) << HexOf(bytes).toStdString();
        EXPECT_NO_THROW(card = ContactCard::FromBytes(withMagic));
        EXPECT_FALSE(card.has_value()) << HexOf(withMagic).toStdString();
        EXPECT_NO_THROW(card = ContactCard::TryParse(TextOf(withMagic)));
        EXPECT_FALSE(card.has_value()) << HexOf(withMagic).toStdString();
        EXPECT_NO_THROW(card = ContactCard::TryParse(text));
        EXPECT_FALSE(card.has_value());
    }
}

// A name or key that begins with U+FEFF keeps it both ways, checked against the payload bytes
// written out by hand and the openssl command line's Base64 in both directions.
TEST(ContactCardTest, ALeadingByteOrderMarkInNameAndKeyIsKeptBothWays) {
    // U+FEFF is EF BB BF in UTF-8, so the hand-written payload carries it once in the name and
    // twice in the key.
    const QString bom(QChar(0xFEFF));
    const ContactCard card{bom + QStringLiteral("Ann"), bom + bom + QStringLiteral("k3y")};
    const QByteArray bytes = Payload("{\"Name\":\"\xEF\xBB\xBF"
                                     "Ann\",\"Key\":\"\xEF\xBB\xBF\xEF\xBB\xBF"
                                     "k3y\"}");
    EXPECT_EQ(ContactCard::ToBytes(card), bytes);

    const auto encoded = RunTool(QStringLiteral("openssl"), {"base64", "-A"}, bytes);
    ASSERT_EQ(encoded.ExitCode, 0);
    // The openssl output still ends in a newline here, which TryParse must accept as trailing
    // white space; ToText is compared against the trimmed form.
    const QString text = QStringLiteral("TOVRANI:CARD:") + QString::fromLatin1(encoded.StdOut);
    EXPECT_EQ(ContactCard::ToText(card), text.trimmed());
    const auto parsed = ContactCard::TryParse(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->Name, card.Name);
    EXPECT_EQ(parsed->Key, card.Key);

    const QString ours = ContactCard::ToText(card);
    // Decoding the codec's own text with openssl checks the other direction.
    const auto decoded =
        RunTool(QStringLiteral("openssl"), {"base64", "-d", "-A"}, ours.mid(13).toLatin1());
    ASSERT_EQ(decoded.ExitCode, 0);
    EXPECT_EQ(decoded.StdOut, bytes);
    const auto fromBytes = ContactCard::FromBytes(decoded.StdOut);
    ASSERT_TRUE(fromBytes.has_value());
    EXPECT_EQ(fromBytes->Name, card.Name);
    EXPECT_EQ(fromBytes->Key, card.Key);

    // Escaped, and right after an escape, it is kept as well.
    const auto escaped = ContactCard::FromBytes(Payload(R"({"Name":"\ufeffA","Key":"\"\ufeffk"})"));
    ASSERT_TRUE(escaped.has_value());
    EXPECT_EQ(escaped->Name, bom + QStringLiteral("A"));
    EXPECT_EQ(escaped->Key, QStringLiteral("\"") + bom + QStringLiteral("k"));
}

// Malformed UTF-8 inside a string becomes one U+FFFD per maximal ill-formed subpart.
TEST(ContactCardTest, MalformedUtf8InANameBecomesOneReplacementPerIllFormedPart) {
    // The name holds a cut three-byte sequence, a cut four-byte sequence, and C0 AF; the expected
    // text has one U+FFFD for each cut sequence and two for the last pair, since C0 starts no
    // valid sequence and AF alone is a stray continuation byte.
    const QString r(QChar(0xFFFD));
    const auto card = ContactCard::FromBytes(
        Payload("{\"Name\":\"a\xE2\x82z\xF0\x9F\x98!\xC0\xAF\",\"Key\":\"k\"}"));
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->Name,
              QStringLiteral("a") + r + QStringLiteral("z") + r + QStringLiteral("!") + r + r);
}

namespace {

// A card with members the reader must skip or check, read from its payload text and from its
// bytes alike.
TEST(ContactCardTest, SkipsAnyValidIgnoredMemberAndChecksEveryCopyOfARepeatedOne) {
    const QString lone(QChar(0xD800));
    // Ignored members are only checked for syntax: numbers beyond the double range, a 400-digit
    // integer, a lone surrogate and 100000 nested arrays leave the card readable, while a
    // malformed value anywhere refuses it. A repeated Name or Key is refused if any copy has the
    // wrong type, even a copy that an earlier or later one replaces.
    const struct {
        const char* Case;
        QByteArray Json;
        std::optional<ContactCard> Expected;
    } cases[] = {
        {"number beyond the double range", R"({"Name":"a","Key":"k","x":1e400})",
         ContactCard{"a", "k"}},
        {"negative number beyond the double range", R"({"Name":"a","Key":"k","x":-1e400})",
         ContactCard{"a", "k"}},
        {"400-digit integer", R"({"Name":"a","Key":"k","x":)" + QByteArray(400, '7') + "}",
         ContactCard{"a", "k"}},
        {"lone surrogate in an ignored member", R"({"Name":"a","Key":"k","x":"\ud800"})",
         ContactCard{"a", "k"}},
        {"deep arrays in an ignored member",
         R"({"Name":"a","x":)" + QByteArray(100000, '[') + QByteArray(100000, ']') +
             R"(,"Key":"k"})",
         ContactCard{"a", "k"}},
        {"lone surrogates in the name and key", R"({"Name":"\ud800b","Key":"\udc00\ud800"})",
         ContactCard{lone + "b", QString(QChar(0xDC00)) + lone}},
        {"repeated name, the first a number", R"({"Name":1,"Name":"b","Key":"k"})", None},
        {"repeated key, the last an array", R"({"Name":"a","Key":"k","Key":[]})", None},
        {"repeated name, the last null", R"({"Name":"a","Name":null,"Key":"k"})", None},
        {"repeated name, the last counts", R"({"Name":"a","Key":"k","Name":"b"})",
         ContactCard{"b", "k"}},
        {"malformed value in an ignored member", R"({"Name":"a","Key":"k","x":[1,]})", None},
        {"malformed number in an ignored member", R"({"Name":"a","Key":"k","x":01})", None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const std::optional<ContactCard> fromBytes = ContactCard::FromBytes(Payload(c.Json));
        const std::optional<ContactCard> fromText = ContactCard::TryParse(TextOf(Payload(c.Json)));
        // The braced list copies both results, so each reader is checked against the same
        // expectations.
        for (const std::optional<ContactCard>& card : {fromBytes, fromText}) {
            ASSERT_EQ(card.has_value(), c.Expected.has_value());
            if (card) {
                EXPECT_EQ(card->Name, c.Expected->Name);
                EXPECT_EQ(card->Key, c.Expected->Key);
            }
        }
    }
}

// A surrogate without its partner is written as its escape and read back as the same unit.
TEST(ContactCardTest, WritesALoneSurrogateAsItsEscape) {
    // 0xD800 is a high and 0xDFFF a low surrogate, and each stands alone with no partner next to
    // it.
    const ContactCard card{QStringLiteral("a") + QChar(0xD800), QString(QChar(0xDFFF)) + "k"};
    EXPECT_EQ(ContactCard::ToBytes(card), Payload(R"({"Name":"a\ud800","Key":"\udfffk"})"));
    const std::optional<ContactCard> read = ContactCard::TryParse(ContactCard::ToText(card));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Name, card.Name);
    EXPECT_EQ(read->Key, card.Key);
}

} // namespace
