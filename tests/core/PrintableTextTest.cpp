#include "core/PrintableText.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintableTextTest, KeepsPrintableCharactersAndDropsControlsAndDirectionMarks) {
    const struct {
        const char* Case;
        QString Text;
        QString Line;  // as one line
        QString Lines; // as text with lines
    } cases[] = {
        {"plain", "Service Unavailable", "Service Unavailable", "Service Unavailable"},
        {"letters of every kind",
         QStringLiteral("caf\u00E9 \u05E9\u05DC\u05D5\u05DD \U0001F469\u200D\U0001F4BB 10\u00A0km"),
         QStringLiteral("caf\u00E9 \u05E9\u05DC\u05D5\u05DD \U0001F469\u200D\U0001F4BB 10\u00A0km"),
         QStringLiteral(
             "caf\u00E9 \u05E9\u05DC\u05D5\u05DD \U0001F469\u200D\U0001F4BB 10\u00A0km")},
        {"C0 and C1 controls and DEL", QStringLiteral("a\u0000b\u001Bc\u007Fd\u0080e\u009Bf"),
         "abcdef", "abcdef"},
        {"overrides, embeddings and isolates",
         QStringLiteral("\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee\u2066f\u2067g\u2068h\u2069"),
         "abcdefgh", "abcdefgh"},
        // Marks that only give a direction to the characters next to them stay.
        {"direction marks", QStringLiteral("a\u200Eb\u200Fc"), QStringLiteral("a\u200Eb\u200Fc"),
         QStringLiteral("a\u200Eb\u200Fc")},
        {"a tab", "a\tb", "a b", "a b"},
        {"line ends of every kind",
         QStringLiteral("1\r\n2\r3\n4\u000B5\u000C6\u00857\u20288\u20299"), "1 2 3 4 5 6 7 8 9",
         "1\n2\n3\n4\n5\n6\n7\n8\n9"},
        {"empty lines", "a\n\r\n\rb", "a   b", "a\n\n\nb"},
        {"lone surrogates",
         QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00),
         QStringLiteral("a\uFFFDb\uFFFD"), QStringLiteral("a\uFFFDb\uFFFD")},
        {"a high surrogate at the end", QStringLiteral("a") + QChar(0xD83D),
         QStringLiteral("a\uFFFD"), QStringLiteral("a\uFFFD")},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        EXPECT_EQ(PrintableText::Line(item.Text), item.Line);
        EXPECT_EQ(PrintableText::Lines(item.Text), item.Lines);
    }
}

} // namespace
