#pragma once

#include <QDateTime>
#include <QString>
#include <compare>
#include <optional>

// A point in time in UTC with 100-nanosecond resolution, counted from 1970-01-01T00:00:00Z.
// The only place that formats dates: ISO 8601 for files, and display texts in UTC or local time.
class UtcDateTime {
public:
    static constexpr qint64 TicksPerSecond = 10'000'000;

    UtcDateTime() = default;
    static UtcDateTime Now();
    static UtcDateTime FromTicks(qint64 ticks);
    static UtcDateTime FromQDateTime(const QDateTime& dateTime);

    qint64 Ticks() const { return _ticks; }
    QDateTime ToQDateTime() const; // UTC, millisecond precision

    // yyyy-MM-ddTHH:mm:ss, then '.' and up to seven fraction digits without trailing zeros
    // when the fraction is not zero, then 'Z'.
    QString ToIso8601() const;
    // Accepts the form above with any fraction length, a 'Z', a +HH:MM / -HH:MM offset
    // (converted to UTC) or no designator (taken as UTC). Anything else answers nothing, and
    // so does a UTC value outside 0001-01-01T00:00:00Z .. 9999-12-31T23:59:59.9999999Z,
    // which ToIso8601 could not write in a form this reads.
    static std::optional<UtcDateTime> TryParseIso8601(const QString& text);

    // Display texts with a QDateTime format pattern.
    QString ToUtcText(const QString& format) const;
    QString ToLocalText(const QString& format) const;

    auto operator<=>(const UtcDateTime&) const = default;

private:
    explicit UtcDateTime(qint64 ticks) : _ticks(ticks) {}
    qint64 _ticks = 0;
};
