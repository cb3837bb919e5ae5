#pragma once

#include "model/UpdateManifest.h"

#include <QByteArray>

// A second reader of the update manifest, written plainly from the manifest's reading rules
// over the reference JSON parser, so that the application's reader can be checked against it
// on every input.
namespace ManifestReference {

enum class Outcome { Manifest, None, Fails, TooDeep };

struct Result {
    Outcome Is = Outcome::Fails;
    UpdateManifest Manifest;
};

Result Read(const QByteArray& body);

} // namespace ManifestReference
