#include "toolkit/BreakableText.h"

namespace {
constexpr int LongestUnbrokenRun = 24;
const QChar BreakOpportunity(0x200B);
} // namespace

QString BreakableText(const QString& text) {
    QString breakable;
    breakable.reserve(text.size() + text.size() / LongestUnbrokenRun);
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (run >= LongestUnbrokenRun && !c.isLowSurrogate() && !c.isMark()) {
            // Never between the halves of a surrogate pair or before a combining mark.
            breakable.append(BreakOpportunity);
            run = 0;
        }
        breakable.append(c);
        if (!c.isSpace()) {
            ++run;
        }
    }
    return breakable;
}
