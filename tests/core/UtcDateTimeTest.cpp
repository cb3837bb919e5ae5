#include "core/UtcDateTime.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(UtcDateTimeTest, WritesSecondsAndTrimmedFraction) {
    struct Case {
        qint64 Ticks;
        const char* Expected;
    };
    const Case cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {1, "1970-01-01T00:00:00.0000001Z"},
        {5'000'000, "1970-01-01T00:00:00.5Z"},
        {-1, "1969-12-31T23:59:59.9999999Z"},
        // 2024-02-29T23:30:05.1234567Z
        {(1709249405LL) * UtcDateTime::TicksPerSecond + 1234567, "2024-02-29T23:30:05.1234567Z"},
        {(1709249405LL) * UtcDateTime::TicksPerSecond + 1200000, "2024-02-29T23:30:05.12Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UtcDateTime::FromTicks(c.Ticks).ToIso8601(), QString::fromLatin1(c.Expected));
}

TEST(UtcDateTimeTest, ReadsDesignatorsOffsetsAndFractions) {
    struct Case {
        const char* Text;
        const char* Written; // nullptr: the read fails
    };
    const Case cases[] = {
        {"2024-02-29T23:30:05.1234567Z", "2024-02-29T23:30:05.1234567Z"},
        {"2024-02-29T23:30:05Z", "2024-02-29T23:30:05Z"},
        {"2024-02-29T23:30:05", "2024-02-29T23:30:05Z"},
        {"2024-03-01T01:30:05+02:00", "2024-02-29T23:30:05Z"},
        {"2024-02-29T20:00:00-03:30", "2024-02-29T23:30:00Z"},
        {"2024-02-29T23:30:05.123456789Z", "2024-02-29T23:30:05.1234567Z"},
        {"2024-02-29T23:30:05.10Z", "2024-02-29T23:30:05.1Z"},
        {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
        {"2023-02-29T00:00:00Z", nullptr},
        {"2024-13-01T00:00:00Z", nullptr},
        {"2024-01-01T24:00:00Z", nullptr},
        {"2024-01-01 00:00:00Z", nullptr},
        {"2024-01-01T00:00:00z", nullptr},
        {"2024-01-01T00:00:00+0200", nullptr},
        {"2024-01-01T00:00:00.Z", nullptr},
        {"", nullptr},
        {"yesterday", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = UtcDateTime::TryParseIso8601(QString::fromLatin1(c.Text));
        if (c.Written == nullptr) {
            EXPECT_FALSE(parsed.has_value()) << c.Text;
        } else {
            ASSERT_TRUE(parsed.has_value()) << c.Text;
            EXPECT_EQ(parsed->ToIso8601(), QString::fromLatin1(c.Written)) << c.Text;
        }
    }
}

TEST(UtcDateTimeTest, AgreesWithTheDateCommand) {
    // An independent calendar: GNU date's seconds for a few dates far apart.
    const char* dates[] = {"1999-12-31T23:59:59Z", "2000-02-29T12:00:00Z", "2100-03-01T00:00:00Z",
                           "1900-01-01T00:00:00Z", "0001-01-01T00:00:00Z", "1600-02-29T12:00:00Z",
                           "9999-12-31T23:59:59Z"};
    for (const char* date : dates) {
        const auto tool = RunTool(QStringLiteral("date"), {"-u", "-d", date, "+%s"});
        ASSERT_EQ(tool.ExitCode, 0);
        const qint64 seconds = tool.StdOut.trimmed().toLongLong();
        const auto parsed = UtcDateTime::TryParseIso8601(QString::fromLatin1(date));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->Ticks(), seconds * UtcDateTime::TicksPerSecond) << date;
    }
}

TEST(UtcDateTimeTest, NowIsCloseToTheSystemClockAndQDateTimeAgrees) {
    const auto now = UtcDateTime::Now();
    const qint64 qtMs = QDateTime::currentMSecsSinceEpoch();
    EXPECT_LT(std::abs(now.Ticks() / 10'000 - qtMs), 2000);
    EXPECT_EQ(now.ToQDateTime().toMSecsSinceEpoch(), now.Ticks() / 10'000);
    EXPECT_EQ(UtcDateTime::FromTicks(1234567890123LL * 10'000)
                  .ToUtcText(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
              QStringLiteral("2009-02-13 23:31:30.123"));
}

// The UTC value decides: an offset that carries a date past either end of the four-digit range
// refuses the read, and every accepted date is written in a form that reads back the same.
TEST(UtcDateTimeTest, DatesAtBothEndsAreRefusedOrWrittenReadably) {
    struct Case {
        const char* Text;
        const char* Written; // nullptr: the read fails
    };
    const Case cases[] = {
        {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
        {"0001-01-01T00:00:00", "0001-01-01T00:00:00Z"},
        {"0001-01-01T00:00:00+00:00", "0001-01-01T00:00:00Z"},
        {"0001-01-01T00:00:00-00:00", "0001-01-01T00:00:00Z"},
        {"0001-01-01T00:00:00+01:00", nullptr},
        {"0001-01-01T00:59:59.9999999+01:00", nullptr},
        {"0001-01-01T01:00:00+01:00", "0001-01-01T00:00:00Z"},
        {"0001-01-01T00:00:00-01:00", "0001-01-01T01:00:00Z"},
        {"0001-01-01T00:00:00-14:00", "0001-01-01T14:00:00Z"},
        {"0001-01-01T00:00:00+14:00", nullptr},
        {"0000-12-31T23:00:00-01:00", nullptr},
        {"0000-01-01T00:00:00Z", nullptr},
        {"9999-12-31T23:59:59.9999999Z", "9999-12-31T23:59:59.9999999Z"},
        {"9999-12-31T23:59:59.999999999Z", "9999-12-31T23:59:59.9999999Z"},
        {"9999-12-31T23:59:59.9999999", "9999-12-31T23:59:59.9999999Z"},
        {"9999-12-31T23:59:59.9999999+00:00", "9999-12-31T23:59:59.9999999Z"},
        {"9999-12-31T23:59:59-01:00", nullptr},
        {"9999-12-31T23:00:00-01:00", nullptr},
        {"9999-12-31T22:59:59.9999999-01:00", "9999-12-31T23:59:59.9999999Z"},
        {"9999-12-31T23:59:59+14:00", "9999-12-31T09:59:59Z"},
        {"9999-12-31T10:00:00-14:00", nullptr},
        {"9999-12-31T09:59:59-14:00", "9999-12-31T23:59:59Z"},
        {"10000-01-01T00:00:00Z", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = UtcDateTime::TryParseIso8601(QString::fromLatin1(c.Text));
        if (c.Written == nullptr) {
            EXPECT_FALSE(parsed.has_value()) << c.Text;
            continue;
        }
        ASSERT_TRUE(parsed.has_value()) << c.Text;
        const QString written = parsed->ToIso8601();
        EXPECT_EQ(written, QString::fromLatin1(c.Written)) << c.Text;
        const auto again = UtcDateTime::TryParseIso8601(written);
        ASSERT_TRUE(again.has_value()) << c.Text;
        EXPECT_EQ(again->Ticks(), parsed->Ticks()) << c.Text;
    }
}

// Every day of four leap-year cycles either side of the epoch and at both ends of the range,
// written and read back, lands on the next day's midnight one day later.
TEST(UtcDateTimeTest, CalendarRoundTripsDayByDay) {
    constexpr qint64 Day = 86'400LL * UtcDateTime::TicksPerSecond;
    const qint64 starts[] = {-62'135'596'800LL * UtcDateTime::TicksPerSecond, -1461 * 4 * Day,
                             253'402'300'800LL * UtcDateTime::TicksPerSecond - 1461 * 4 * Day};
    for (const qint64 start : starts) {
        for (qint64 ticks = start; ticks < start + 1461 * 4 * Day; ticks += Day) {
            const QString text = UtcDateTime::FromTicks(ticks).ToIso8601();
            const auto parsed = UtcDateTime::TryParseIso8601(text);
            ASSERT_TRUE(parsed.has_value()) << text.toStdString();
            ASSERT_EQ(parsed->Ticks(), ticks) << text.toStdString();
        }
    }
}
