/*
 * Parses the update manifest in one pass over its UTF-8 bytes: FromJson builds a ManifestReader,
 * which walks a JsonReader object by object, from the manifest to Downloads to each platform
 * entry. Member names are matched case-insensitively against the table rows of the current level.
 * Malformed JSON throws a std::runtime_error with the one-based byte offset, and a value of the
 * wrong type throws with the member's dotted path. A document that is only the JSON null yields no
 * manifest.
 */
#include "model/UpdateManifest.h"

#include "core/JsonReader.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace {

// Other stands for every name that has no table row at the level being read, and such members are
// skipped.
enum class Member {
    Other,
    Title,
    Version,
    Build,
    ReleaseNotes,
    Downloads,
    OtherPlatform,
    ThisPlatform,
    Url,
    Info,
};

// The objects of the manifest's shape.
enum class Level { Manifest, Downloads, Entry };

// The members of the manifest's shape, by the object they stand in.
struct MemberName {
    Level At;
    QLatin1StringView Text;
    Member Is;
};
// Each name is looked up only among the rows of its level, so a "Url" at the manifest's top level
// counts as Other there.
constexpr MemberName MemberNames[] = {
    {Level::Manifest, QLatin1StringView("Title"), Member::Title},
    {Level::Manifest, QLatin1StringView("Version"), Member::Version},
    {Level::Manifest, QLatin1StringView("Build"), Member::Build},
    {Level::Manifest, QLatin1StringView("ReleaseNotes"), Member::ReleaseNotes},
    {Level::Manifest, QLatin1StringView("Downloads"), Member::Downloads},
    {Level::Downloads, QLatin1StringView("OtherPlatform"), Member::OtherPlatform},
    {Level::Downloads, QLatin1StringView("ThisPlatform"), Member::ThisPlatform},
    {Level::Entry, QLatin1StringView("Url"), Member::Url},
    {Level::Entry, QLatin1StringView("Info"), Member::Info},
};

const QString NotAnObjectMessage = QStringLiteral("The update manifest must be a JSON object.");
const QString NotJsonMessage =
    QStringLiteral("The update manifest is not valid JSON (error at byte %1).");

// Every failure of the reader ends here as a std::runtime_error carrying the message text.
[[noreturn]] void Fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// The member's name as the manifest declares it.
QString NameOf(Member member) {
    // Messages use the table's spelling, not the document's, so a member written as "build" is
    // still reported as "Build".
    for (const MemberName& candidate : MemberNames) {
        if (candidate.Is == member) {
            return QString(candidate.Text);
        }
    }
    // Other has no row and gets an empty name.
    return QString();
}

// A whole number of 32 bits written as a JSON integer: no fraction, no exponent.
std::optional<qint32> ToBuild(QByteArrayView number) {
    // For "-2147483648", the sign is set, the ten digits give 2147483648, and the negated value
    // equals the qint32 minimum, so it fits, while "2147483648" exceeds the maximum and is
    // refused.
    const bool negative = number.startsWith('-');
    const QByteArrayView digits = number.sliced(negative ? 1 : 0);
    // JSON integers have no leading zeros, so more than ten digits are out of range.
    if (digits.size() > 10) {
        return std::nullopt;
    }
    // At most ten digits keep the magnitude below 10^10, well inside qint64, so the accumulation
    // cannot overflow.
    qint64 magnitude = 0;
    for (const char c : digits) {
        // A fraction or exponent, as in "1.5" or "1e3", stops here and is refused.
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c - '0');
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return static_cast<qint32>(value);
}

// Reads the document as the caller walks it, in one pass and in document order: each member
// is checked and applied as it comes, so of two members whose names differ only in case the
// later wins. Members of other names are skipped, whatever valid value they hold.
class ManifestReader {
public:
    explicit ManifestReader(const QByteArray& utf8) : _json(utf8) {}

    std::optional<UpdateManifest> Read() {
        const std::optional<JsonReader::Kind> kind = _json.Peek();
        // Even after a top-level null, trailing content still makes the document fail as malformed
        // JSON.
        if (kind == JsonReader::Kind::Null) {
            Expect(_json.ReadNull() && _json.AtEnd());
            return std::nullopt;
        }
        if (kind != JsonReader::Kind::Object) {
            // The value is skipped before the shape error, so a broken non-object is reported as
            // malformed JSON first.
            Expect(_json.Skip());
            Fail(NotAnObjectMessage);
        }
        UpdateManifest manifest = ReadManifest();
        // Content after the manifest object makes the whole document fail as JSON.
        Expect(_json.AtEnd());
        return manifest;
    }

private:
    // Which object of the manifest's shape a member stands in.
    Member MemberOf(Level level) const {
        const QString name = _json.MemberName();
        for (const MemberName& candidate : MemberNames) {
            // With case ignored, "version" and "VERSION" both map to Version.
            if (candidate.At == level && name.compare(candidate.Text, Qt::CaseInsensitive) == 0) {
                return candidate.Is;
            }
        }
        return Member::Other;
    }

    UpdateManifest ReadManifest() {
        UpdateManifest manifest;
        _json.EnterObject();
        // Repeated members are applied in order, so the last copy wins, and a later null Downloads
        // clears one read earlier.
        while (_json.NextMember()) {
            const Member member = MemberOf(Level::Manifest);
            switch (member) {
            case Member::Title:
                ReadText(manifest.Title, NameOf(member));
                break;
            case Member::Version:
                ReadText(manifest.Version, NameOf(member));
                break;
            case Member::ReleaseNotes:
                ReadText(manifest.ReleaseNotes, NameOf(member));
                break;
            case Member::Build:
                manifest.Build = ReadBuild();
                break;
            case Member::Downloads:
                if (ReadObjectOrNull(NameOf(member))) {
                    manifest.Downloads = ReadDownloads();
                } else {
                    manifest.Downloads.reset();
                }
                break;
            default:
                Expect(_json.Skip());
                break;
            }
        }
        // The loop's end counts as the object's end only while the reader has not failed.
        Expect(!_json.Failed());
        return manifest;
    }

    UpdateDownloads ReadDownloads() {
        UpdateDownloads downloads;
        _json.EnterObject();
        while (_json.NextMember()) {
            const Member member = MemberOf(Level::Downloads);
            if (member == Member::Other) {
                Expect(_json.Skip());
                continue;
            }
            // Past the Other test, a member at this level is either ThisPlatform or OtherPlatform,
            // so one test picks the slot.
            std::optional<UpdatePlatformEntry>& entry =
                member == Member::ThisPlatform ? downloads.ThisPlatform : downloads.OtherPlatform;
            // The path, for example "Downloads.ThisPlatform", names the member in a type message.
            if (ReadObjectOrNull(QStringLiteral("Downloads.") + NameOf(member))) {
                entry = ReadEntry(member);
            } else {
                entry.reset();
            }
        }
        Expect(!_json.Failed());
        return downloads;
    }

    UpdatePlatformEntry ReadEntry(Member platform) {
        UpdatePlatformEntry entry;
        _json.EnterObject();
        while (_json.NextMember()) {
            const Member member = MemberOf(Level::Entry);
            if (member == Member::Other) {
                Expect(_json.Skip());
                continue;
            }
            // Only Url and Info pass the Other test here, and paths read like
            // "Downloads.ThisPlatform.Url".
            ReadText(member == Member::Url ? entry.Url : entry.Info,
                     QStringLiteral("Downloads.%1.%2").arg(NameOf(platform), NameOf(member)));
        }
        Expect(!_json.Failed());
        return entry;
    }

    // A text, or the JSON null for none.
    void ReadText(std::optional<QString>& target, const QString& path) {
        const std::optional<JsonReader::Kind> kind = _json.Peek();
        if (kind == JsonReader::Kind::String) {
            // The target is emplaced fresh before the read, and a null resets it, clearing a value
            // set by an earlier copy of the member.
            target.emplace();
            Expect(_json.ReadString(*target));
        } else if (kind == JsonReader::Kind::Null) {
            Expect(_json.ReadNull());
            target.reset();
        } else {
            WrongType(QStringLiteral("The update manifest member \"%1\" must be a text or null."),
                      path);
        }
    }

    // True for an object, which the caller reads; false for the JSON null, already read.
    bool ReadObjectOrNull(const QString& path) {
        const std::optional<JsonReader::Kind> kind = _json.Peek();
        if (kind == JsonReader::Kind::Object) {
            return true;
        }
        if (kind == JsonReader::Kind::Null) {
            Expect(_json.ReadNull());
            return false;
        }
        // WrongType never returns, so no value is needed after it.
        WrongType(QStringLiteral("The update manifest member \"%1\" must be an object or null."),
                  path);
    }

    qint32 ReadBuild() {
        const QString message = QStringLiteral(
            "The update manifest member \"%1\" must be a whole number that fits in 32 bits.");
        if (_json.Peek() != JsonReader::Kind::Number) {
            WrongType(message, NameOf(Member::Build));
        }
        // The offset is taken before the read, so the overflow message names the number's first
        // byte.
        const qsizetype at = _json.Offset();
        const std::optional<QByteArrayView> number = _json.ReadNumber();
        Expect(number.has_value());
        if (const std::optional<qint32> build = ToBuild(*number)) {
            return *build;
        }
        // Numbers that are not 32-bit integers arrive here: "1e400" overflows strtod to infinity
        // and gets the too-large message, while "1.5" or "3000000000" stay finite and get the
        // Build message.
        if (std::isinf(std::strtod(number->toByteArray().constData(), nullptr))) {
            Fail(QStringLiteral("The update manifest holds a number too large to read "
                                "(at byte %1).")
                     .arg(at + 1));
        }
        Fail(message.arg(NameOf(Member::Build)));
    }

    // A value of the wrong type is still JSON first: a malformed one is reported as such.
    [[noreturn]] void WrongType(const QString& message, const QString& path) {
        // A broken value fails inside Skip with the JSON message and its offset, before any type
        // message.
        Expect(_json.Skip());
        Fail(message.arg(path));
    }

    void Expect(bool ok) const {
        if (!ok) {
            // Offsets are reported one-based, so a fault at offset 0 reads as byte 1.
            Fail(NotJsonMessage.arg(_json.Offset() + 1));
        }
    }

    JsonReader _json;
};

} // namespace

std::optional<UpdateManifest> UpdateManifest::FromJson(const QByteArray& utf8) {
    // Each call gets a fresh reader, and only a document that is the JSON null returns nullopt.
    return ManifestReader(utf8).Read();
}
