/*
 * Turns byte values or hex text into components from 0 to 1 and back into bytes for QColor, hex
 * and style-sheet text. The named colours are built once, each as a function-local static.
 */
#include "toolkit/Color.h"

#include "core/ArgumentError.h"

#include <cmath>

namespace {
int ToByte(double component) {
    // Rounds to the nearest byte: 0.5 × 255 = 127.5 gives 128.
    return static_cast<int>(std::lround(component * 255.0));
}
QString Hex2(int value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}
} // namespace

Color Color::FromRgb(int red, int green, int blue) {
    return FromArgb(255, red, green, blue);
}

Color Color::FromArgb(int alpha, int red, int green, int blue) {
    // The values are not checked against the range 0 to 255.
    return Color{red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0};
}

Color Color::FromHex(const QString& text) {
    QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    // The text must be 6 or 8 hex digits after an optional '#'; anything else throws.
    if (!ok || (digits.size() != 6 && digits.size() != 8)) {
        throw ArgumentError("Not a colour: " + text.toStdString());
    }
    // "#80FF0000" gives alpha 0x80 = 128 and red 255; six digits mean fully opaque.
    const int alpha = digits.size() == 8 ? static_cast<int>((value >> 24) & 0xFF) : 255;
    return FromArgb(alpha, static_cast<int>((value >> 16) & 0xFF),
                    static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF));
}

QColor Color::ToQColor() const {
    return QColor(ToByte(Red), ToByte(Green), ToByte(Blue), ToByte(Alpha));
}

QString Color::ToHex() const {
    const QString rgb = Hex2(ToByte(Red)) + Hex2(ToByte(Green)) + Hex2(ToByte(Blue));
    return QLatin1Char('#') + (ToByte(Alpha) == 255 ? rgb : Hex2(ToByte(Alpha)) + rgb);
}

QString Color::ToCss() const {
    // The alpha sent to rgba() is a byte from 1 to 254, not a fraction.
    if (ToByte(Alpha) == 255) {
        return ToHex();
    }
    if (ToByte(Alpha) == 0) {
        return QStringLiteral("transparent");
    }
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(ToByte(Red))
        .arg(ToByte(Green))
        .arg(ToByte(Blue))
        .arg(ToByte(Alpha));
}

ColorRef MakeColor(const Color& color) {
    // Each call makes a new shared object; only the Colors functions hand out one object again and
    // again.
    return std::make_shared<const Color>(color);
}

namespace Colors {
ColorRef White() {
    // A static local is initialised once, so every call returns the same pointer.
    static const ColorRef white = MakeColor(Color{1, 1, 1, 1});
    return white;
}
ColorRef Black() {
    static const ColorRef black = MakeColor(Color{0, 0, 0, 1});
    return black;
}
ColorRef Transparent() {
    static const ColorRef transparent = MakeColor(Color{1, 1, 1, 0});
    return transparent;
}
} // namespace Colors
