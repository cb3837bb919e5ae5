/*
 * Converts shape texts and looks up a style's setters. The last setter of a property wins, and the
 * setters of a named visual state are searched before the style's own. ResolveColor then turns the
 * value found into a colour for the theme.
 */
#include "toolkit/Style.h"

#include <QRegularExpression>

std::optional<StrokeShape> StrokeShape::FromText(const QString& text) {
    // Splits on runs of whitespace and commas and skips empty parts, so " RoundRectangle, 10 " and
    // "RoundRectangle 10" both give the two parts {"RoundRectangle", "10"}.
    const QStringList parts =
        text.trimmed().split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    // The names are matched exactly and are case-sensitive; "Rectangle 5" has two parts and
    // converts to no shape.
    if (parts[0] == QLatin1String("Rectangle") && parts.size() == 1) {
        return StrokeShape{};
    }
    if (parts[0] == QLatin1String("RoundRectangle") && parts.size() <= 2) {
        StrokeShape shape{Kind::RoundRectangle, 0};
        if (parts.size() == 2) {
            bool ok = false;
            shape.CornerRadius = parts[1].toDouble(&ok);
            // A radius that does not parse, as in "RoundRectangle x", or a negative one rejects
            // the whole text; it does not fall back to zero.
            if (!ok || shape.CornerRadius < 0) {
                return std::nullopt;
            }
        }
        return shape;
    }
    return std::nullopt;
}

void Style::AddSetter(::Property property, SetterValue value) {
    _setters.append(Setter{property, std::move(value)});
}

void Style::AddVisualStateGroup(VisualStateGroup group) {
    _groups.append(std::move(group));
}

const SetterValue* Style::Find(::Property property) const {
    // Searching from the end lets a later AddSetter of the same property override an earlier one
    // while both stay in the list.
    for (auto it = _setters.crbegin(); it != _setters.crend(); ++it) {
        if (it->Property == property) {
            return &it->Value;
        }
    }
    return nullptr;
}

const SetterValue* Style::FindInState(::Property property, const QString& state) const {
    // Every group is searched for a state of that name. The first such state that holds the
    // property wins, and within that state its last setter wins.
    for (const VisualStateGroup& group : _groups) {
        for (const VisualState& candidate : group.States) {
            if (candidate.Name != state) {
                continue;
            }
            for (auto it = candidate.Setters.crbegin(); it != candidate.Setters.crend(); ++it) {
                if (it->Property == property) {
                    return &it->Value;
                }
            }
        }
    }
    // No state supplies the property, so the style's own setter applies.
    return Find(property);
}

ColorRef ResolveColor(const SetterValue& value, AppTheme theme) {
    if (const auto* color = std::get_if<ColorRef>(&value)) {
        return *color;
    }
    if (const auto* pair = std::get_if<AppThemeColor>(&value)) {
        return pair->For(theme);
    }
    if (const auto* brush = std::get_if<BrushRef>(&value)) {
        // An empty brush reference gives no colour. So do the kinds not handled above, such as
        // numbers, texts and monostate.
        return *brush ? (*brush)->Color : nullptr;
    }
    return nullptr;
}
