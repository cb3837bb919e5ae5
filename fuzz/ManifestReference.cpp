/*
 * Reads an update manifest body through the reference JSON parser into the same UpdateManifest the
 * application builds. ReadDocument either hands over the parsed document or answers TooDeep or the
 * default Fails. A null document is None, and any other non-object is Fails. Members walks an
 * object's members in document order, matches names with Is and passes known ones to Text, Build,
 * Downloads and Entry. Those readers throw Fails on a value of the wrong kind, and Read turns that
 * throw into a failed Result.
 */
#include "ManifestReference.h"

#include "JsonReference.h"

namespace ManifestReference {

namespace {

using JsonReference::Value;

// Empty marker thrown by the member readers and caught only in Read.
struct Fails {};

// Member names are matched without regard to letter case.
bool Is(const QString& name, const char* member) {
    // Both sides are case-folded, so "title" and "TITLE" each match "Title".
    return name.toCaseFolded() == QString::fromLatin1(member).toCaseFolded();
}

std::optional<QString> Text(const Value& value) {
    if (value.Is == Value::Kind::String) {
        return value.Text;
    }
    if (value.Is == Value::Kind::Null) {
        // A null member is read as no text, so a later null replaces an earlier string.
        return std::nullopt;
    }
    throw Fails();
}

// A JSON integer (no fraction, no exponent) within 32 bits. JSON integers have no leading
// zeros, so the digits compare as texts once their lengths agree.
qint32 Build(const Value& value) {
    if (value.Is != Value::Kind::Number) {
        throw Fails();
    }
    const bool negative = value.Text.startsWith(u'-');
    const QString digits = value.Text.mid(negative ? 1 : 0);
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            throw Fails();
        }
    }
    const QString limit = negative ? QStringLiteral("2147483648") : QStringLiteral("2147483647");
    // With equal lengths, QString's code-unit order is numeric order for digits: "-2147483648"
    // passes against its limit, while "2147483648" fails against 2147483647. "1.5" and "1e3" have
    // already failed on a non-digit.
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) {
        throw Fails();
    }
    // The whole text, sign included, now fits in 32 bits.
    return static_cast<qint32>(value.Text.toLongLong());
}

// An object of the shape, read member by member in document order: the last copy counts.
template <typename Apply> void Members(const Value& object, Apply apply) {
    for (std::size_t i = 0; i < object.Names.size(); ++i) {
        apply(object.Names[i], object.Items[i]);
    }
}

std::optional<UpdatePlatformEntry> Entry(const Value& value) {
    if (value.Is == Value::Kind::Null) {
        return std::nullopt;
    }
    if (value.Is != Value::Kind::Object) {
        throw Fails();
    }
    UpdatePlatformEntry entry;
    Members(value, [&](const QString& name, const Value& item) {
        if (Is(name, "Url")) {
            entry.Url = Text(item);
        } else if (Is(name, "Info")) {
            entry.Info = Text(item);
        }
    });
    return entry;
}

std::optional<UpdateDownloads> Downloads(const Value& value) {
    if (value.Is == Value::Kind::Null) {
        return std::nullopt;
    }
    if (value.Is != Value::Kind::Object) {
        throw Fails();
    }
    UpdateDownloads downloads;
    Members(value, [&](const QString& name, const Value& item) {
        if (Is(name, "OtherPlatform")) {
            downloads.OtherPlatform = Entry(item);
        } else if (Is(name, "ThisPlatform")) {
            downloads.ThisPlatform = Entry(item);
        }
    });
    return downloads;
}

} // namespace

Result Read(const QByteArray& body) {
    return JsonReference::ReadDocument<Result>(body, [](const Value& document) {
        Result result;
        if (document.Is == Value::Kind::Null) {
            result.Is = Outcome::None;
            return result;
        }
        if (document.Is != Value::Kind::Object) {
            return result;
        }
        try {
            Members(document, [&](const QString& name, const Value& item) {
                UpdateManifest& manifest = result.Manifest;
                if (Is(name, "Title")) {
                    manifest.Title = Text(item);
                } else if (Is(name, "Version")) {
                    manifest.Version = Text(item);
                } else if (Is(name, "Build")) {
                    manifest.Build = Build(item);
                } else if (Is(name, "ReleaseNotes")) {
                    manifest.ReleaseNotes = Text(item);
                } else if (Is(name, "Downloads")) {
                    manifest.Downloads = Downloads(item);
                }
            });
        } catch (const Fails&) {
            // The default Result says Fails and drops whatever was read before the throw.
            return Result();
        }
        result.Is = Outcome::Manifest;
        return result;
    });
}

} // namespace ManifestReference
