#pragma once

#include <QColor>
#include <QString>
#include <memory>

// A colour of four real components from 0 to 1. Colours are shared by reference so that a
// palette entry and the toolkit's named colours can be one and the same object.
struct Color {
    double Red = 0;
    double Green = 0;
    double Blue = 0;
    double Alpha = 1;

    // Components as exact fractions n/255.
    static Color FromRgb(int red, int green, int blue);
    static Color FromArgb(int alpha, int red, int green, int blue);
    // #RRGGBB or #AARRGGBB (alpha first).
    static Color FromHex(const QString& text);

    QColor ToQColor() const;
    // #RRGGBB when opaque, otherwise #AARRGGBB.
    QString ToHex() const;
    // The form a style sheet reads: #RRGGBB, transparent, or rgba() when partly opaque.
    QString ToCss() const;

    bool operator==(const Color&) const = default;
};

using ColorRef = std::shared_ptr<const Color>;

// The toolkit's named colours, each one shared object for the life of the process.
namespace Colors {
ColorRef White();
ColorRef Black();
ColorRef Transparent();
} // namespace Colors

ColorRef MakeColor(const Color& color);

// A brush painting one colour; it keeps the colour object it was given.
struct SolidColorBrush {
    ColorRef Color;
};

using BrushRef = std::shared_ptr<const SolidColorBrush>;
