#include "core/JsonReader.h"

#include <gtest/gtest.h>

namespace {

// The one string of a document, or none when the reader refuses it.
std::optional<QString> StringOf(const QByteArray& json) {
    JsonReader reader(json);
    QString text;
    if (!reader.ReadString(text) || !reader.AtEnd())
        return std::nullopt;
    return text;
}

QString Units(std::initializer_list<char16_t> units) {
    QString text;
    for (const char16_t unit : units)
        text.append(QChar(unit));
    return text;
}

// An escaped high surrogate pairs only with an escaped low one right behind it; every other
// surrogate escape is the code unit it names.
TEST(JsonReaderTest, SurrogateEscapesPairOrStandAlone) {
    const struct {
        const char* Json;
        std::optional<QString> Expected;
    } cases[] = {
        {R"("\ud83d\ude00")", Units({0xD83D, 0xDE00})},
        {R"("\ud800")", Units({0xD800})},
        {R"("\udc00")", Units({0xDC00})},
        {R"("\ude00\ud83d")", Units({0xDE00, 0xD83D})},
        {R"("\ud800\ud800\udc00")", Units({0xD800, 0xD800, 0xDC00})},
        {R"("\ud800\u0041")", Units({0xD800, u'A'})},
        {R"("\ud800\n")", Units({0xD800, u'\n'})},
        {R"("a\ud800b")", Units({u'a', 0xD800, u'b'})},
        {R"("\uDBFF\uDFFF")", Units({0xDBFF, 0xDFFF})},
        {R"("\ud800\udc0")", std::nullopt},
        {R"("\ud800\u")", std::nullopt},
        {R"("\ud80")", std::nullopt},
        // Raw UTF-8 of a surrogate is no well-formed UTF-8.
        {"\"\xED\xA0\x80\"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Json);
        EXPECT_EQ(StringOf(c.Json), c.Expected);
    }
}

TEST(JsonReaderTest, MemberNamesMatchExactlyOrWithoutLetterCaseAsTheirEscapesSpell) {
    JsonReader reader(R"({"Name":1,"n\u0061ME":2,"NAME":3})");
    ASSERT_TRUE(reader.EnterObject());
    const struct {
        bool Exact;
        bool AnyCase;
    } expected[] = {{true, true}, {false, true}, {false, true}};
    for (const auto& e : expected) {
        ASSERT_TRUE(reader.NextMember());
        EXPECT_EQ(reader.MemberIs(QLatin1StringView("Name")), e.Exact);
        EXPECT_EQ(reader.MemberIs(QLatin1StringView("Name"), Qt::CaseInsensitive), e.AnyCase);
        EXPECT_FALSE(reader.MemberIs(QLatin1StringView("Nam"), Qt::CaseInsensitive));
        ASSERT_TRUE(reader.Skip());
    }
    EXPECT_FALSE(reader.NextMember());
    EXPECT_FALSE(reader.Failed());
    EXPECT_TRUE(reader.AtEnd());
}

// Any valid value is skipped, however large or deep; a malformed one fails and the failure
// sticks, at the byte where it was found.
TEST(JsonReaderTest, SkipsAnyValidValueAndAFailureSticks) {
    const QByteArray deep = QByteArray(1'000'000, '[') + QByteArray(1'000'000, ']');
    for (const QByteArray& json : {deep, QByteArray("-1" + QByteArray(100'000, '0') + "e99999"),
                                   QByteArray(R"({"a":[1e400,"\udc00",{"b":null}],"c":true})")}) {
        JsonReader reader(json);
        EXPECT_TRUE(reader.Skip());
        EXPECT_TRUE(reader.AtEnd());
    }
    JsonReader reader(R"([1,])");
    EXPECT_FALSE(reader.Skip());
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(reader.Offset(), 3);
    EXPECT_FALSE(reader.Peek().has_value());
    EXPECT_FALSE(reader.AtEnd());
}

} // namespace
