#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <utility>

// Text contrast as WCAG 2 measures it: the relative luminance of sRGB colours and the ratio
// (L1 + 0.05) / (L2 + 0.05) of the lighter to the darker.
namespace Contrast {
inline double Luminance(const QColor& colour) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

inline double Ratio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour that covers most of the area: the ground behind text.
inline QColor Dominant(const QImage& image, const QRect& area) {
    QMap<QRgb, int> counts;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            ++counts[image.pixel(x, y) | 0xFF000000u];
        }
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

// The contrast of the strongest pixel of the area against the ground: the core of the
// glyphs, which anti-aliasing leaves at the full text colour.
inline double Strongest(const QImage& image, const QRect& area, const QColor& ground) {
    double best = 1;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            best = std::max(best, Ratio(QColor::fromRgb(image.pixel(x, y)), ground));
        }
    }
    return best;
}

// The bands of rows of the area that hold anything other than the ground, top first: the
// lines of a text.
inline QList<QRect> InkBands(const QImage& image, const QRect& area, const QColor& ground) {
    QList<QRect> bands;
    const QRect clipped = area.intersected(image.rect());
    int start = -1;
    for (int y = clipped.top(); y <= clipped.bottom() + 1; ++y) {
        bool ink = false;
        for (int x = clipped.left(); y <= clipped.bottom() && x <= clipped.right() && !ink; ++x) {
            ink = (image.pixel(x, y) | 0xFF000000u) != ground.rgb();
        }
        if (ink && start < 0) {
            start = y;
        } else if (!ink && start >= 0) {
            bands.append(QRect(clipped.left(), start, clipped.width(), y - start));
            start = -1;
        }
    }
    return bands;
}
} // namespace Contrast
