/*
 * Keeps time as one signed count of 100-nanosecond ticks and converts it through whole days.
 * FloorDiv splits ticks into days and a remainder, so times before 1970 still fall in the right
 * day. The C++20 calendar types turn a day count into year, month and day, and back again. The
 * parser converts any offset to UTC before it checks the MinTicks..MaxTicks range, and inside that
 * range the parser reads back what ToIso8601 writes. QDateTime conversions go through
 * milliseconds.
 */
#include "core/UtcDateTime.h"

#include <QTimeZone>
#include <chrono>

namespace {

using namespace std::chrono;

constexpr qint64 TicksPerDay = UtcDateTime::TicksPerSecond * 86'400;

// Day number of a valid civil date counted from 1970-01-01; 1970-01-02 gives 1 and 1969-12-31
// gives -1.
qint64 DaysFromCivil(qint64 y, unsigned m, unsigned d) {
    return sys_days(year_month_day(year(static_cast<int>(y)), month(m), day(d)))
        .time_since_epoch()
        .count();
}

// Rounds toward negative infinity, where C++ division rounds toward zero: FloorDiv(-1, 10'000) is
// -1, not 0.
qint64 FloorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// What the writer's four-digit year can hold: 0001-01-01T00:00:00Z to 9999-12-31T23:59:59.9999999Z.
constexpr qint64 MinTicks = -62'135'596'800LL * UtcDateTime::TicksPerSecond;
// The exclusive end, 10000-01-01T00:00:00Z, less one tick.
constexpr qint64 MaxTicks = 253'402'300'800LL * UtcDateTime::TicksPerSecond - 1;

} // namespace

UtcDateTime UtcDateTime::Now() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return UtcDateTime(
        std::chrono::duration_cast<std::chrono::duration<qint64, std::ratio<1, TicksPerSecond>>>(
            sinceEpoch)
            .count());
}

UtcDateTime UtcDateTime::FromTicks(qint64 ticks) {
    return UtcDateTime(ticks);
}

UtcDateTime UtcDateTime::FromQDateTime(const QDateTime& dateTime) {
    // Milliseconds times 10'000 ticks, so the result never has a sub-millisecond part.
    return UtcDateTime(dateTime.toMSecsSinceEpoch() * 10'000);
}

QDateTime UtcDateTime::ToQDateTime() const {
    // Flooring keeps a negative value that has a partial millisecond in the earlier millisecond.
    return QDateTime::fromMSecsSinceEpoch(FloorDiv(_ticks, 10'000), QTimeZone::utc());
}

QString UtcDateTime::ToIso8601() const {
    const qint64 days = FloorDiv(_ticks, TicksPerDay);
    // Because days was floored, inDay stays within 0 to TicksPerDay-1, even for negative ticks.
    qint64 inDay = _ticks - days * TicksPerDay;
    const year_month_day date{sys_days(std::chrono::days(days))};
    const int year = static_cast<int>(date.year());
    const unsigned month = static_cast<unsigned>(date.month());
    const unsigned day = static_cast<unsigned>(date.day());
    const qint64 fraction = inDay % TicksPerSecond;
    inDay /= TicksPerSecond;
    // Formatted by hand, without printf: a vault save writes one date per contact.
    char text[32];
    int length = 0;
    // Writes the last width digits of value right to left, padded with zeros; put(7, 2) writes 07.
    const auto put = [&](qint64 value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            text[length + i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        length += width;
    };
    put(year, 4);
    text[length++] = '-';
    put(month, 2);
    text[length++] = '-';
    put(day, 2);
    text[length++] = 'T';
    put(inDay / 3600, 2);
    text[length++] = ':';
    put(inDay / 60 % 60, 2);
    text[length++] = ':';
    put(inDay % 60, 2);
    if (fraction != 0) {
        qint64 digits = fraction;
        int count = 7;
        // Trailing zeros go: a fraction of 1'500'000 ticks becomes digits 15 with count 2, written
        // as .15.
        while (digits % 10 == 0) {
            digits /= 10;
            --count;
        }
        text[length++] = '.';
        put(digits, count);
    }
    text[length++] = 'Z';
    return QString::fromLatin1(text, length);
}

std::optional<UtcDateTime> UtcDateTime::TryParseIso8601(const QString& text) {
    // Hand-written rather than a regular expression: a vault of many contacts reads one date
    // per contact on every unlock.
    const qsizetype size = text.size();
    qsizetype pos = 0;
    // Reads exactly count ASCII digits and advances pos only on success; a short text or a
    // non-digit fails.
    const auto digits = [&](int count, qint64& value) {
        if (pos + count > size)
            return false;
        value = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = text.at(pos + i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        pos += count;
        return true;
    };
    const auto literal = [&](char16_t expected) {
        if (pos >= size || text.at(pos).unicode() != expected)
            return false;
        ++pos;
        return true;
    };

    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(4, year) || !literal(u'-') || !digits(2, month) || !literal(u'-') ||
        !digits(2, day) || !literal(u'T') || !digits(2, hour) || !literal(u':') ||
        !digits(2, minute) || !literal(u':') || !digits(2, second))
        return std::nullopt;
    // year_month_day::ok knows month lengths and leap years, so 2023-02-29 fails, and so do month
    // 00 and day 00.
    if (year < 1 || hour > 23 || minute > 59 || second > 59 ||
        !year_month_day(std::chrono::year(static_cast<int>(year)),
                        std::chrono::month(static_cast<unsigned>(month)),
                        std::chrono::day(static_cast<unsigned>(day)))
             .ok())
        return std::nullopt;

    qint64 fraction = 0;
    if (pos < size && text.at(pos) == u'.') {
        ++pos;
        int count = 0;
        // isDigit together with the <= '9' bound admits only ASCII digits. Digits after the
        // seventh are consumed but dropped, so the fraction is truncated, not rounded.
        while (pos < size && text.at(pos).isDigit() && text.at(pos).unicode() <= u'9') {
            if (count < 7)
                fraction = fraction * 10 + (text.at(pos).unicode() - u'0');
            ++count;
            ++pos;
        }
        if (count == 0)
            return std::nullopt;
        // Scales to ticks: .5 is read as 5 with count 1 and becomes 5'000'000.
        for (int i = count; i < 7; ++i)
            fraction *= 10;
    }

    qint64 offsetSeconds = 0;
    if (pos < size) {
        const char16_t designator = text.at(pos).unicode();
        ++pos;
        if (designator == u'+' || designator == u'-') {
            qint64 offsetHours = 0, offsetMinutes = 0;
            if (!digits(2, offsetHours) || !literal(u':') || !digits(2, offsetMinutes) ||
                offsetHours > 14 || offsetMinutes > 59)
                return std::nullopt;
            // Subtracted below, so 12:00+02:00 becomes 10:00 UTC.
            offsetSeconds =
                (offsetHours * 3600 + offsetMinutes * 60) * (designator == u'-' ? -1 : 1);
        } else if (designator != u'Z') {
            return std::nullopt;
        }
    }
    if (pos != size)
        return std::nullopt;

    const qint64 seconds =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86'400 +
        hour * 3600 + minute * 60 + second - offsetSeconds;
    const qint64 ticks = seconds * TicksPerSecond + fraction;
    // An offset can carry a date past either end; such a value could not be written back.
    if (ticks < MinTicks || ticks > MaxTicks)
        return std::nullopt;
    return UtcDateTime(ticks);
}

QString UtcDateTime::ToUtcText(const QString& format) const {
    return ToQDateTime().toString(format);
}

QString UtcDateTime::ToLocalText(const QString& format) const {
    return ToQDateTime().toLocalTime().toString(format);
}
