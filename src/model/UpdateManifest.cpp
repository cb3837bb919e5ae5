#include "model/UpdateManifest.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

// Ordered, so that of two members whose names differ only in case the later one wins.
using Json = nlohmann::ordered_json;

[[noreturn]] void Fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

bool IsMember(const std::string& key, QLatin1StringView name) {
    return QString::fromStdString(key).compare(name, Qt::CaseInsensitive) == 0;
}

std::optional<QString> ReadText(const Json& value, const QString& path) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string()) {
        Fail(QStringLiteral("The update manifest member \"%1\" must be a text or null.").arg(path));
    }
    return QString::fromStdString(value.get_ref<const std::string&>());
}

qint32 ReadBuild(const Json& value, const QString& path) {
    constexpr auto Min = std::numeric_limits<qint32>::min();
    constexpr auto Max = std::numeric_limits<qint32>::max();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(Max)) {
            return static_cast<qint32>(number);
        }
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= Min && number <= Max) {
            return static_cast<qint32>(number);
        }
    }
    Fail(QStringLiteral("The update manifest member \"%1\" must be a whole number that fits in "
                        "32 bits.")
             .arg(path));
}

void RequireObject(const Json& value, const QString& path) {
    if (!value.is_object()) {
        Fail(QStringLiteral("The update manifest member \"%1\" must be an object or null.")
                 .arg(path));
    }
}

std::optional<UpdatePlatformEntry> ReadPlatformEntry(const Json& value, const QString& path) {
    if (value.is_null()) {
        return std::nullopt;
    }
    RequireObject(value, path);
    UpdatePlatformEntry entry;
    for (const auto& [key, member] : value.items()) {
        if (IsMember(key, QLatin1StringView("Url"))) {
            entry.Url = ReadText(member, path + QStringLiteral(".Url"));
        } else if (IsMember(key, QLatin1StringView("Info"))) {
            entry.Info = ReadText(member, path + QStringLiteral(".Info"));
        }
    }
    return entry;
}

std::optional<UpdateDownloads> ReadDownloads(const Json& value, const QString& path) {
    if (value.is_null()) {
        return std::nullopt;
    }
    RequireObject(value, path);
    UpdateDownloads downloads;
    for (const auto& [key, member] : value.items()) {
        if (IsMember(key, QLatin1StringView("OtherPlatform"))) {
            downloads.OtherPlatform =
                ReadPlatformEntry(member, path + QStringLiteral(".OtherPlatform"));
        } else if (IsMember(key, QLatin1StringView("ThisPlatform"))) {
            downloads.ThisPlatform =
                ReadPlatformEntry(member, path + QStringLiteral(".ThisPlatform"));
        }
    }
    return downloads;
}

} // namespace

std::optional<UpdateManifest> UpdateManifest::FromJson(const QByteArray& utf8) {
    Json document;
    try {
        document = Json::parse(utf8.cbegin(), utf8.cend());
    } catch (const Json::parse_error& error) {
        Fail(QStringLiteral("The update manifest is not valid JSON (error at byte %1).")
                 .arg(error.byte));
    }
    if (document.is_null()) {
        return std::nullopt;
    }
    if (!document.is_object()) {
        Fail(QStringLiteral("The update manifest must be a JSON object."));
    }
    UpdateManifest manifest;
    for (const auto& [key, member] : document.items()) {
        if (IsMember(key, QLatin1StringView("Title"))) {
            manifest.Title = ReadText(member, QStringLiteral("Title"));
        } else if (IsMember(key, QLatin1StringView("Version"))) {
            manifest.Version = ReadText(member, QStringLiteral("Version"));
        } else if (IsMember(key, QLatin1StringView("Build"))) {
            manifest.Build = ReadBuild(member, QStringLiteral("Build"));
        } else if (IsMember(key, QLatin1StringView("ReleaseNotes"))) {
            manifest.ReleaseNotes = ReadText(member, QStringLiteral("ReleaseNotes"));
        } else if (IsMember(key, QLatin1StringView("Downloads"))) {
            manifest.Downloads = ReadDownloads(member, QStringLiteral("Downloads"));
        }
    }
    return manifest;
}
