#include "core/Utf8.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

struct Utf8Case {
    const char* Name;
    QByteArray Bytes;
    std::u16string Expected;
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.Name;
}

class Utf8DecodeTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8DecodeTest, KeepsCodePointsAndReplacesMaximalSubparts) {
    const auto& c = GetParam();
    const QString decoded = Utf8::Decode(c.Bytes);
    EXPECT_EQ(decoded.toStdU16String(), c.Expected) << c.Name;
}

// Expected answers follow the Unicode standard's recommended practice (chapter 3, "U+FFFD
// substitution of maximal subparts", and its table of examples).
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8DecodeTest,
    ::testing::Values(
        Utf8Case{"empty", QByteArray(), u""}, Utf8Case{"ascii", QByteArray("abc"), u"abc"},
        Utf8Case{"nul kept", QByteArray("a\0b", 3), std::u16string(u"a\0b", 3)},
        Utf8Case{"leading bom kept", QByteArray("\xEF\xBB\xBFx"), u"\uFEFFx"},
        Utf8Case{"only bom", QByteArray("\xEF\xBB\xBF"), u"\uFEFF"},
        Utf8Case{"two boms", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"), u"\uFEFF\uFEFF"},
        Utf8Case{"two byte", QByteArray("\xC3\xA9"), u"\u00E9"},
        Utf8Case{"smallest two byte", QByteArray("\xC2\x80"), u"\u0080"},
        Utf8Case{"largest two byte", QByteArray("\xDF\xBF"), u"\u07FF"},
        Utf8Case{"smallest three byte", QByteArray("\xE0\xA0\x80"), u"\u0800"},
        Utf8Case{"last before surrogates", QByteArray("\xED\x9F\xBF"), u"\uD7FF"},
        Utf8Case{"first after surrogates", QByteArray("\xEE\x80\x80"), u"\uE000"},
        Utf8Case{"largest three byte", QByteArray("\xEF\xBF\xBF"), u"\uFFFF"},
        Utf8Case{"emoji", QByteArray("\xF0\x9F\x98\x80"), u"\U0001F600"},
        Utf8Case{"smallest four byte", QByteArray("\xF0\x90\x80\x80"), u"\U00010000"},
        Utf8Case{"largest code point", QByteArray("\xF4\x8F\xBF\xBF"), u"\U0010FFFF"},
        Utf8Case{"truncated three byte", QByteArray("\xE2\x82"), u"\uFFFD"},
        Utf8Case{"truncated three byte then ascii", QByteArray("\xE2\x82x"), u"\uFFFDx"},
        Utf8Case{"truncated four byte", QByteArray("\xF0\x9F\x98"), u"\uFFFD"},
        Utf8Case{"truncated four byte then ascii", QByteArray("\xF0\x9F\x98z"), u"\uFFFDz"},
        Utf8Case{"lone lead then valid", QByteArray("\xC3\xC3\xA9"), u"\uFFFD\u00E9"},
        Utf8Case{"overlong nul", QByteArray("\xC0\x80"), u"\uFFFD\uFFFD"},
        Utf8Case{"overlong two byte C1", QByteArray("\xC1\xBF"), u"\uFFFD\uFFFD"},
        Utf8Case{"overlong three byte", QByteArray("\xE0\x80\x80"), u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"overlong four byte", QByteArray("\xF0\x80\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"surrogate", QByteArray("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"above U+10FFFF", QByteArray("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"F5 lead", QByteArray("\xF5\x80"), u"\uFFFD\uFFFD"},
        Utf8Case{"FF byte",
                 QByteArray("a\xFF"
                            "b"),
                 u"a\uFFFDb"},
        Utf8Case{"lone continuation", QByteArray("\x80"), u"\uFFFD"},
        Utf8Case{"continuations", QByteArray("\x80\xBF\x80"), u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"extra continuation", QByteArray("\xC3\xA9\xA9"), u"\u00E9\uFFFD"},
        // The standard's own example: 61 F1 80 80 E1 80 C2 62 80 63 80 BF 64.
        Utf8Case{"standard example",
                 QByteArray("\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64"),
                 u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"}),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.Name);
        name.replace(u' ', u'_').replace(u'+', u'_');
        return name.toStdString();
    });

// On well-formed input without a leading U+FEFF the answer must match Qt's own decoder.
TEST(Utf8Test, MatchesQtOnRandomWellFormedText) {
    QRandomGenerator random(20261217);
    for (int round = 0; round < 500; ++round) {
        QString text;
        const int length = static_cast<int>(random.bounded(1, 40));
        for (int i = 0; i < length; ++i) {
            char32_t codePoint = 0;
            do {
                switch (random.bounded(4)) {
                case 0:
                    codePoint = random.bounded(0x20, 0x80);
                    break;
                case 1:
                    codePoint = random.bounded(0x80, 0x800);
                    break;
                case 2:
                    codePoint = random.bounded(0x800, 0x10000);
                    break;
                default:
                    codePoint = random.bounded(0x10000, 0x110000);
                    break;
                }
            } while ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint == 0xFEFF);
            text.append(QString::fromUcs4(&codePoint, 1));
        }
        const QByteArray bytes = text.toUtf8();
        ASSERT_EQ(Utf8::Decode(bytes), QString::fromUtf8(bytes)) << bytes.toHex().constData();
        ASSERT_EQ(Utf8::Decode(bytes), text);
    }
}

} // namespace
