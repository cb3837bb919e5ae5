#pragma once

#include <QLatin1String>

// The tone of a status line: what the user should make of its text. The label carries the
// tone's name in its ToneProperty, and the application's sheet gives each tone its colour.
enum class StatusTone { Normal, Success, Notice, Error };

namespace StatusTones {
inline constexpr const char* ToneProperty = "tone";

// The value of the ToneProperty, which the sheet selects by.
inline QLatin1String Name(StatusTone tone) {
    switch (tone) {
    case StatusTone::Success:
        return QLatin1String("success");
    case StatusTone::Notice:
        return QLatin1String("notice");
    case StatusTone::Error:
        return QLatin1String("error");
    case StatusTone::Normal:
        break;
    }
    return QLatin1String("normal");
}
} // namespace StatusTones
