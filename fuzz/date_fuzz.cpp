// The date reader of the vault file: whatever it accepts must be written in a form it reads
// back to the same instant.
#include "FuzzSupport.h"
#include "core/UtcDateTime.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzText(data, size);
    const std::optional<UtcDateTime> date = UtcDateTime::TryParseIso8601(text);
    if (!date) {
        return 0;
    }
    const QString written = date->ToIso8601();
    static const QRegularExpression format(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{0,6}[1-9])?Z$"));
    Require(format.match(written).hasMatch(), "a date is written outside the format");
    const std::optional<UtcDateTime> again = UtcDateTime::TryParseIso8601(written);
    Require(again.has_value(), "a date that was read is written in a form that is refused");
    Require(again->Ticks() == date->Ticks(), "a date does not read back as the same instant");
    return 0;
}
