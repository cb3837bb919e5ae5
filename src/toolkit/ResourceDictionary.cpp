/*
 * Stores keyed resources and resolves them across a dictionary, its source and its merged
 * dictionaries. It also keeps the process-wide registry of source factories and the application's
 * theme state, and performs static-resource look-ups. Both the registry and the theme state are
 * function-local statics that every caller shares. SetSource finds only addresses that were
 * registered earlier with RegisterSource. StaticResource searches the given dictionaries first and
 * falls back to ApplicationTheme::Resources.
 */
#include "toolkit/ResourceDictionary.h"

#include "core/ArgumentError.h"

#include <QGuiApplication>
#include <QPalette>

namespace {
// Keyed by address text, and SetSource looks it up with the URL's toString(), so a registered
// address has to match that text exactly.
QHash<QString, ResourceDictionary::Factory>& Sources() {
    static QHash<QString, ResourceDictionary::Factory> sources;
    return sources;
}

struct ThemeState {
    std::shared_ptr<ResourceDictionary> Resources;
    AppTheme UserTheme = AppTheme::Unspecified;
    AppTheme PlatformOverride = AppTheme::Unspecified;
};

ThemeState& State() {
    static ThemeState state;
    return state;
}
} // namespace

QString ResourceDictionary::ImplicitKey(ControlType type) {
    // The braces keep implicit keys apart from every keyed entry.
    return QStringLiteral("{Implicit}") + ControlTypeName(type);
}

void ResourceDictionary::Add(const QString& key, ResourceValue value) {
    // The check comes before any change, so _index and _keys always hold the same keys; _keys
    // keeps the insertion order that the hash does not.
    if (_index.contains(key)) {
        throw ArgumentError("A resource with this key is already present: " + key.toStdString());
    }
    _index.insert(key, std::move(value));
    _keys.append(key);
}

void ResourceDictionary::AddStyle(StyleRef style, const QString& key) {
    // An empty key selects the implicit entry, so a style cannot be keyed by the empty string.
    const QString entryKey = key.isEmpty() ? ImplicitKey(style->TargetType()) : key;
    Add(entryKey, std::move(style));
}

const ResourceValue* ResourceDictionary::TryGetValue(const QString& key) const {
    const auto own = _index.constFind(key);
    if (own != _index.cend()) {
        return &own.value();
    }
    // The source dictionary ranks below the own entries but above every merged dictionary.
    if (_sourceDictionary) {
        if (const ResourceValue* found = _sourceDictionary->TryGetValue(key)) {
            return found;
        }
    }
    // Walked in reverse, so with merged [A, B] both holding "X", the answer is B's.
    for (auto it = _merged.crbegin(); it != _merged.crend(); ++it) {
        if (const ResourceValue* found = (*it)->TryGetValue(key)) {
            return found;
        }
    }
    return nullptr;
}

void ResourceDictionary::SetSource(const QUrl& source) {
    const auto factory = Sources().constFind(source.toString());
    if (factory == Sources().cend()) {
        throw ArgumentError("No resource dictionary at " + source.toString().toStdString());
    }
    // Both fields change only after a successful look-up, so an unknown address leaves the
    // dictionary as it was; each call builds a fresh dictionary from the factory.
    _source = source;
    _sourceDictionary = (*factory)();
}

void ResourceDictionary::RegisterSource(const QString& address, Factory factory) {
    // insert replaces an earlier factory at the same address.
    Sources().insert(address, std::move(factory));
}

namespace ApplicationTheme {
std::shared_ptr<ResourceDictionary> Resources() {
    return State().Resources;
}

void SetResources(std::shared_ptr<ResourceDictionary> resources) {
    State().Resources = std::move(resources);
}

AppTheme UserAppTheme() {
    return State().UserTheme;
}

void SetUserAppTheme(AppTheme theme) {
    State().UserTheme = theme;
}

AppTheme PlatformTheme() {
    // Unspecified means no override is pinned.
    if (State().PlatformOverride != AppTheme::Unspecified) {
        return State().PlatformOverride;
    }
    // A dark window colour means a dark desktop.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255, so a window colour of lightness 100 gives Dark and one of 200
    // gives Light.
    return window.lightness() < 128 ? AppTheme::Dark : AppTheme::Light;
}

void SetPlatformThemeOverride(AppTheme theme) {
    State().PlatformOverride = theme;
}

AppTheme RequestedTheme() {
    const AppTheme user = UserAppTheme();
    return user != AppTheme::Unspecified ? user : PlatformTheme();
}
} // namespace ApplicationTheme

namespace StaticResource {
const ResourceValue& Find(const QString& key,
                          std::initializer_list<const ResourceDictionary*> parents) {
    // Null entries are skipped, and the first dictionary that holds the key wins, even if a later
    // one holds it too.
    for (const ResourceDictionary* parent : parents) {
        if (parent != nullptr) {
            if (const ResourceValue* found = parent->TryGetValue(key)) {
                return *found;
            }
        }
    }
    if (const auto resources = ApplicationTheme::Resources()) {
        if (const ResourceValue* found = resources->TryGetValue(key)) {
            return *found;
        }
    }
    throw ArgumentError("StaticResource not found for key " + key.toStdString());
}

ColorRef FindColor(const QString& key, std::initializer_list<const ResourceDictionary*> parents) {
    const ResourceValue& value = Find(key, parents);
    // A brush or a style stored under the key throws rather than converting.
    if (const auto* color = std::get_if<ColorRef>(&value)) {
        return *color;
    }
    throw ArgumentError("The resource " + key.toStdString() + " is not a colour");
}

AppThemeColor FindThemeColor(const QString& lightKey, const QString& darkKey,
                             std::initializer_list<const ResourceDictionary*> parents) {
    // The two keys are resolved independently; if either is missing or is not a colour, the call
    // throws.
    return AppThemeColor{FindColor(lightKey, parents), FindColor(darkKey, parents)};
}
} // namespace StaticResource
