#include "model/UpdateManifest.h"

#include "core/Utf8.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

using Json = nlohmann::json;

// The library's code for a number beyond the double range.
constexpr int NumberOverflowError = 406;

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

// Which object of the manifest's shape the reader is in.
enum class Level { Document, Manifest, Downloads, Entry };

// The members of the manifest's shape, by the object they stand in.
struct MemberName {
    Level At;
    QLatin1StringView Text;
    Member Is;
};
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

bool IsMember(const QString& key, QLatin1StringView name) {
    return key.compare(name, Qt::CaseInsensitive) == 0;
}

// Reads the document as the parser walks it, in one pass and in document order: each
// member is checked and applied as it comes, so of two members whose names differ only in
// case the later wins, and nothing but the manifest's own few objects is kept. An ignored
// value is skipped with a depth counter, so nesting costs the parser one bit per level and
// this reader nothing.
class ManifestReader : public nlohmann::json_sax<Json> {
public:
    bool null() override { return Scalar(Kind::Null); }
    bool boolean(bool) override { return Scalar(Kind::Other); }
    bool number_integer(number_integer_t value) override {
        return Integer(value >= std::numeric_limits<qint32>::min() &&
                               value <= std::numeric_limits<qint32>::max()
                           ? std::optional<qint32>(static_cast<qint32>(value))
                           : std::nullopt);
    }
    bool number_unsigned(number_unsigned_t value) override {
        return Integer(value <= static_cast<number_unsigned_t>(std::numeric_limits<qint32>::max())
                           ? std::optional<qint32>(static_cast<qint32>(value))
                           : std::nullopt);
    }
    bool number_float(number_float_t, const string_t&) override { return Integer(std::nullopt); }
    bool string(string_t& value) override {
        if (_skipDepth > 0 || _level == Level::Document || !IsText(_member)) {
            return Scalar(Kind::Other);
        }
        Text() = Utf8::Decode(value);
        return true;
    }
    bool binary(binary_t&) override { return Scalar(Kind::Other); }

    bool start_object(std::size_t) override {
        if (_skipDepth > 0 || (_level != Level::Document && _member == Member::Other)) {
            ++_skipDepth;
            return true;
        }
        switch (_level) {
        case Level::Document:
            _level = Level::Manifest;
            _manifest.emplace();
            break;
        case Level::Manifest:
            if (_member != Member::Downloads) {
                return WrongType();
            }
            _level = Level::Downloads;
            _downloads = UpdateDownloads();
            break;
        case Level::Downloads:
            _level = Level::Entry;
            _entryMember = _member;
            _entry = UpdatePlatformEntry();
            break;
        case Level::Entry:
            return WrongType();
        }
        _member = Member::Other;
        return true;
    }

    bool end_object() override {
        if (_skipDepth > 0) {
            --_skipDepth;
            return true;
        }
        switch (_level) {
        case Level::Entry:
            (_entryMember == Member::ThisPlatform ? _downloads.ThisPlatform
                                                  : _downloads.OtherPlatform) = _entry;
            _level = Level::Downloads;
            _member = _entryMember;
            break;
        case Level::Downloads:
            _manifest->Downloads = _downloads;
            _level = Level::Manifest;
            _member = Member::Downloads;
            break;
        case Level::Manifest:
        case Level::Document:
            _level = Level::Document;
            break;
        }
        return true;
    }

    bool start_array(std::size_t) override {
        if (_skipDepth > 0 || (_level != Level::Document && _member == Member::Other)) {
            ++_skipDepth;
            return true;
        }
        return WrongType();
    }

    bool end_array() override {
        --_skipDepth;
        return true;
    }

    bool key(string_t& name) override {
        if (_skipDepth == 0) {
            _member = MemberOf(Utf8::Decode(name));
        }
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) override {
        _error = error.id == NumberOverflowError
                     ? QStringLiteral("The update manifest holds a number too large to read "
                                      "(at byte %1).")
                           .arg(position)
                     : NotJsonMessage.arg(position);
        return false;
    }

    // After a successful pass: the manifest, or none for the JSON null.
    std::optional<UpdateManifest> TakeManifest() { return std::move(_manifest); }
    const QString& Error() const { return _error; }

private:
    enum class Kind { Null, Other };

    static bool IsText(Member member) {
        return member == Member::Title || member == Member::Version ||
               member == Member::ReleaseNotes || member == Member::Url || member == Member::Info;
    }

    Member MemberOf(const QString& name) const {
        for (const MemberName& candidate : MemberNames) {
            if (candidate.At == _level && IsMember(name, candidate.Text)) {
                return candidate.Is;
            }
        }
        return Member::Other;
    }

    // The text property the current member sets.
    std::optional<QString>& Text() {
        switch (_member) {
        case Member::Title:
            return _manifest->Title;
        case Member::Version:
            return _manifest->Version;
        case Member::ReleaseNotes:
            return _manifest->ReleaseNotes;
        case Member::Url:
            return _entry.Url;
        default:
            return _entry.Info;
        }
    }

    // A value that is no object, array, number or text: the JSON null, a boolean.
    bool Scalar(Kind kind) {
        if (_skipDepth > 0) {
            return true;
        }
        if (_level == Level::Document) {
            // The document itself: null is no manifest, anything else but an object is wrong.
            if (kind == Kind::Null) {
                return true;
            }
            return Fail(NotAnObjectMessage);
        }
        if (kind != Kind::Null || _member == Member::Build) {
            return _member == Member::Other ? true : WrongType();
        }
        switch (_member) {
        case Member::Downloads:
            _manifest->Downloads.reset();
            break;
        case Member::OtherPlatform:
            _downloads.OtherPlatform.reset();
            break;
        case Member::ThisPlatform:
            _downloads.ThisPlatform.reset();
            break;
        case Member::Other:
            break;
        default:
            Text().reset();
            break;
        }
        return true;
    }

    // A JSON number: only Build takes one, and only a whole number of 32 bits.
    bool Integer(std::optional<qint32> value) {
        if (_skipDepth > 0 || (_level != Level::Document && _member == Member::Other)) {
            return true;
        }
        if (_level == Level::Document) {
            return Fail(NotAnObjectMessage);
        }
        if (_member != Member::Build || !value) {
            return WrongType();
        }
        _manifest->Build = *value;
        return true;
    }

    bool WrongType() {
        if (_level == Level::Document) {
            return Fail(NotAnObjectMessage);
        }
        const QString path = Path();
        switch (_member) {
        case Member::Build:
            return Fail(QStringLiteral("The update manifest member \"%1\" must be a whole number "
                                       "that fits in 32 bits.")
                            .arg(path));
        case Member::Downloads:
        case Member::OtherPlatform:
        case Member::ThisPlatform:
            return Fail(
                QStringLiteral("The update manifest member \"%1\" must be an object or null.")
                    .arg(path));
        default:
            return Fail(QStringLiteral("The update manifest member \"%1\" must be a text or null.")
                            .arg(path));
        }
    }

    // The current member's name as the manifest declares it, from the top.
    QString Path() const {
        const auto name = [](Member member) {
            for (const MemberName& candidate : MemberNames) {
                if (candidate.Is == member) {
                    return QString(candidate.Text);
                }
            }
            return QString();
        };
        switch (_level) {
        case Level::Downloads:
            return QStringLiteral("Downloads.") + name(_member);
        case Level::Entry:
            return QStringLiteral("Downloads.%1.%2").arg(name(_entryMember), name(_member));
        default:
            return name(_member);
        }
    }

    bool Fail(QString message) {
        _error = std::move(message);
        return false;
    }

    Level _level = Level::Document;
    Member _member = Member::Other;
    Member _entryMember = Member::Other;
    // How deep the reader is inside a value it ignores; 0 outside one.
    std::uint64_t _skipDepth = 0;
    std::optional<UpdateManifest> _manifest;
    UpdateDownloads _downloads;
    UpdatePlatformEntry _entry;
    QString _error;
};

} // namespace

std::optional<UpdateManifest> UpdateManifest::FromJson(const QByteArray& utf8) {
    // The parser takes a NUL for the end of the input; no JSON text holds one, so a NUL
    // anywhere makes the whole body malformed instead of cutting it short.
    if (const qsizetype nul = utf8.indexOf('\0'); nul >= 0) {
        throw std::runtime_error(NotJsonMessage.arg(nul + 1).toStdString());
    }
    ManifestReader reader;
    if (!Json::sax_parse(utf8.cbegin(), utf8.cend(), &reader,
                         nlohmann::detail::input_format_t::json, true)) {
        throw std::runtime_error(reader.Error().toStdString());
    }
    return reader.TakeManifest();
}
