// The update manifest reader, held to a slow reference written from the manifest's reading
// rules: every body ends in the same manifest, none, or the reader's own error.
#include "FuzzSupport.h"
#include "ManifestReference.h"
#include "model/UpdateManifest.h"

#include <QByteArray>

#include <stdexcept>
#include <string_view>

namespace {

// Both absent, or both present with the same Url and Info.
bool SameEntry(const std::optional<UpdatePlatformEntry>& a,
               const std::optional<UpdatePlatformEntry>& b) {
    return a.has_value() == b.has_value() && (!a || (a->Url == b->Url && a->Info == b->Info));
}

bool SameManifest(const UpdateManifest& a, const UpdateManifest& b) {
    // Downloads are compared entry by entry only when both manifests carry them.
    return a.Title == b.Title && a.Version == b.Version && a.Build == b.Build &&
           a.ReleaseNotes == b.ReleaseNotes && a.Downloads.has_value() == b.Downloads.has_value() &&
           (!a.Downloads || (SameEntry(a.Downloads->OtherPlatform, b.Downloads->OtherPlatform) &&
                             SameEntry(a.Downloads->ThisPlatform, b.Downloads->ThisPlatform)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<UpdateManifest> manifest;
    // Set when the reader throws its own error, which is how it refuses a body.
    bool failed = false;
    try {
        manifest = UpdateManifest::FromJson(body);
    } catch (const std::runtime_error& error) {
        // Any other exception escapes and ends the run.
        const std::string_view message = error.what();
        // Only an error whose message starts with the reader's own prefix counts as refusing the
        // body.
        Require(message.starts_with("The update manifest"), "an error that is not the reader's");
        failed = true;
    }
    const ManifestReference::Result reference = ManifestReference::Read(body);
    switch (reference.Is) {
    // A body nested deeper than the reference parser goes is not judged.
    case ManifestReference::Outcome::TooDeep:
        return 0;
    case ManifestReference::Outcome::Fails:
        // Where the rules refuse, the reader has to throw; returning a manifest or none both fail.
        Require(failed, "the reader reads what the rules refuse");
        return 0;
    case ManifestReference::Outcome::None:
        // A JSON null document must be answered without throwing and with no manifest.
        Require(!failed && !manifest, "the reader does not answer none for the JSON null");
        return 0;
    case ManifestReference::Outcome::Manifest:
        Require(!failed && manifest, "the reader refuses what the rules read");
        // Every field and both download entries must agree.
        Require(SameManifest(*manifest, reference.Manifest),
                "the reader reads another manifest than the rules");
        return 0;
    }
    return 0;
}
