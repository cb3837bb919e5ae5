#pragma once

#include <QString>

// Qt wraps text only between words, so a long name without spaces would widen an alert or a
// tooltip past the screen; a zero-width space every few characters of such a run lets it wrap
// there, and shows nothing.
QString BreakableText(const QString& text);
