#pragma once

#include "toolkit/Color.h"
#include "toolkit/DesktopChrome.h"
#include "toolkit/Style.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

using ResourceValue = std::variant<ColorRef, BrushRef, StyleRef>;

// Keyed resources with merged dictionaries. A look-up finds the dictionary's own entries
// first, then the content of its source, then its merged dictionaries, the one merged last
// first.
class ResourceDictionary {
public:
    using Factory = std::function<std::shared_ptr<ResourceDictionary>()>;

    ResourceDictionary() = default;
    virtual ~ResourceDictionary() = default;
    ResourceDictionary(const ResourceDictionary&) = delete;
    ResourceDictionary& operator=(const ResourceDictionary&) = delete;

    // The key under which an implicit style of the type is stored.
    static QString ImplicitKey(ControlType type);

    // Adds an entry; a key that is already present is an argument error.
    void Add(const QString& key, ResourceValue value);
    // Adds a style: an implicit one under its target type, a keyed one under its key.
    void AddStyle(StyleRef style, const QString& key = {});

    bool ContainsOwn(const QString& key) const { return _index.contains(key); }
    // Own entries in the order they were added.
    QStringList OwnKeys() const { return _keys; }
    qsizetype OwnCount() const { return _keys.size(); }

    const ResourceValue* TryGetValue(const QString& key) const;

    QList<std::shared_ptr<ResourceDictionary>>& MergedDictionaries() { return _merged; }
    const QList<std::shared_ptr<ResourceDictionary>>& MergedDictionaries() const { return _merged; }

    // Sets the source address: creates the dictionary that the address designates, whose
    // content this dictionary then contributes. An unknown address is an argument error.
    void SetSource(const QUrl& source);
    QUrl Source() const { return _source; }
    std::shared_ptr<ResourceDictionary> SourceDictionary() const { return _sourceDictionary; }

    // The desktop's chrome in this theme; not a keyed entry, since no page looks it up.
    const std::optional<DesktopChrome>& Chrome() const { return _chrome; }
    void SetChrome(std::optional<DesktopChrome> chrome) { _chrome = std::move(chrome); }

    // Makes a compiled dictionary class reachable under an address text.
    static void RegisterSource(const QString& address, Factory factory);

private:
    QHash<QString, ResourceValue> _index;
    QStringList _keys;
    QList<std::shared_ptr<ResourceDictionary>> _merged;
    QUrl _source;
    std::shared_ptr<ResourceDictionary> _sourceDictionary;
    std::optional<DesktopChrome> _chrome;
};

// The application's resources and user theme, which static-resource look-ups and the
// renderer consult.
namespace ApplicationTheme {
std::shared_ptr<ResourceDictionary> Resources();
void SetResources(std::shared_ptr<ResourceDictionary> resources);

AppTheme UserAppTheme();
void SetUserAppTheme(AppTheme theme);
// The desktop's theme; tests may pin it.
AppTheme PlatformTheme();
void SetPlatformThemeOverride(AppTheme theme);
// The user theme when set, else the desktop's.
AppTheme RequestedTheme();
} // namespace ApplicationTheme

// A static-resource look-up: the given dictionaries in order, then the application
// resources. A key found nowhere, or a value of another kind, is an argument error.
namespace StaticResource {
const ResourceValue& Find(const QString& key,
                          std::initializer_list<const ResourceDictionary*> parents);
ColorRef FindColor(const QString& key, std::initializer_list<const ResourceDictionary*> parents);
AppThemeColor FindThemeColor(const QString& lightKey, const QString& darkKey,
                             std::initializer_list<const ResourceDictionary*> parents);
} // namespace StaticResource
