#include "core/Base64.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

struct DecodeCase {
    const char* Name;
    QString Text;
    std::optional<QByteArray> Expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.Name;
}

class Base64DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Base64DecodeTest, DecodesOrRefuses) {
    const auto& c = GetParam();
    const auto decoded = Base64::TryDecode(c.Text);
    ASSERT_EQ(decoded.has_value(), c.Expected.has_value()) << c.Name;
    if (decoded) {
        EXPECT_EQ(*decoded, *c.Expected) << c.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Base64DecodeTest,
    ::testing::Values(
        DecodeCase{"empty", QString(), QByteArray()},
        DecodeCase{"only white space", QStringLiteral(" \t\r\n"), QByteArray()},
        DecodeCase{"no padding", QStringLiteral("TWFu"), QByteArray("Man")},
        DecodeCase{"one pad", QStringLiteral("TWE="), QByteArray("Ma")},
        DecodeCase{"two pads", QStringLiteral("TQ=="), QByteArray("M")},
        DecodeCase{"white space anywhere", QStringLiteral(" T\tW\r\nE = "), QByteArray("Ma")},
        DecodeCase{"plus and slash", QStringLiteral("+/+/"), QByteArray("\xfb\xff\xbf")},
        DecodeCase{"url-safe minus", QStringLiteral("-_-_"), std::nullopt},
        DecodeCase{"missing padding", QStringLiteral("TWE"), std::nullopt},
        DecodeCase{"three pads", QStringLiteral("T==="), std::nullopt},
        DecodeCase{"pad in the middle", QStringLiteral("TQ==TWFu"), std::nullopt},
        DecodeCase{"foreign character", QStringLiteral("TW*u"), std::nullopt},
        DecodeCase{"non-breaking space", QStringLiteral("TWFu\u00a0"), std::nullopt},
        DecodeCase{"vertical tab", QStringLiteral("TW\vFu"), std::nullopt},
        DecodeCase{"non-ASCII letter", QStringLiteral("TWF\u00fc"), std::nullopt}),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.Name);
        name.replace(u' ', u'_').replace(u'-', u'_');
        return name.toStdString();
    });

// Every length up to a few blocks, against the openssl command line's encoder.
TEST(Base64Test, MatchesOpensslForEveryLength) {
    QByteArray data;
    for (int i = 0; i < 40; ++i)
        data.append(static_cast<char>(i * 37 + 11));
    for (int length = 0; length <= data.size(); ++length) {
        const QByteArray slice = data.left(length);
        const auto tool = RunTool(QStringLiteral("openssl"), {"base64", "-A"}, slice);
        ASSERT_EQ(tool.ExitCode, 0);
        const QString expected = QString::fromLatin1(tool.StdOut.trimmed());
        EXPECT_EQ(Base64::Encode(slice), expected) << length;
        const auto decoded = Base64::TryDecode(expected);
        ASSERT_TRUE(decoded.has_value()) << length;
        EXPECT_EQ(*decoded, slice) << length;
    }
}
