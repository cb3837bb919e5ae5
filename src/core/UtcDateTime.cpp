#include "core/UtcDateTime.h"

#include <QTimeZone>
#include <chrono>
#include <cstdio>

namespace {

constexpr qint64 TicksPerDay = UtcDateTime::TicksPerSecond * 86'400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithms).
qint64 DaysFromCivil(qint64 y, unsigned m, unsigned d) {
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

void CivilFromDays(qint64 z, qint64& y, unsigned& m, unsigned& d) {
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<qint64>(yoe) + era * 400 + (m <= 2);
}

qint64 FloorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool IsLeap(qint64 y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(qint64 y, unsigned m) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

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
    return UtcDateTime(dateTime.toMSecsSinceEpoch() * 10'000);
}

QDateTime UtcDateTime::ToQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(FloorDiv(_ticks, 10'000), QTimeZone::utc());
}

QString UtcDateTime::ToIso8601() const {
    const qint64 days = FloorDiv(_ticks, TicksPerDay);
    qint64 inDay = _ticks - days * TicksPerDay;
    qint64 year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    const qint64 fraction = inDay % TicksPerSecond;
    inDay /= TicksPerSecond;
    // Formatted by hand: a vault save writes one date per contact.
    char text[48];
    int length = std::snprintf(
        text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(year),
        month, day, static_cast<long long>(inDay / 3600), static_cast<long long>(inDay / 60 % 60),
        static_cast<long long>(inDay % 60));
    if (fraction != 0) {
        qint64 digits = fraction;
        int count = 7;
        while (digits % 10 == 0) {
            digits /= 10;
            --count;
        }
        length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length), ".%0*lld",
                                count, static_cast<long long>(digits));
    }
    text[length++] = 'Z';
    return QString::fromLatin1(text, length);
}

std::optional<UtcDateTime> UtcDateTime::TryParseIso8601(const QString& text) {
    // Hand-written rather than a regular expression: a vault of many contacts reads one date
    // per contact on every unlock.
    const qsizetype size = text.size();
    qsizetype pos = 0;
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
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, static_cast<unsigned>(month)) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;

    qint64 fraction = 0;
    if (pos < size && text.at(pos) == u'.') {
        ++pos;
        int count = 0;
        while (pos < size && text.at(pos).isDigit() && text.at(pos).unicode() <= u'9') {
            if (count < 7)
                fraction = fraction * 10 + (text.at(pos).unicode() - u'0');
            ++count;
            ++pos;
        }
        if (count == 0)
            return std::nullopt;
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
    return UtcDateTime(seconds * TicksPerSecond + fraction);
}

QString UtcDateTime::ToUtcText(const QString& format) const {
    return ToQDateTime().toString(format);
}

QString UtcDateTime::ToLocalText(const QString& format) const {
    return ToQDateTime().toLocalTime().toString(format);
}
