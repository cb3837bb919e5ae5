#pragma once

#include "ManifestServer.h"
#include "device/UpdateServer.h"

// Where update checks go outside an UpdateServerScope: a closed local port, so that a test
// that starts the application never reaches for the real manifest address.
inline const QString NoUpdateServerPrefix = QStringLiteral("http://127.0.0.1:9/");

// Aims every update check at a local ManifestServer for the life of the object.
class UpdateServerScope {
public:
    UpdateServerScope() { UpdateServer::SetTestOverride(Server.UrlPrefix()); }
    ~UpdateServerScope() { UpdateServer::SetTestOverride(NoUpdateServerPrefix); }
    UpdateServerScope(const UpdateServerScope&) = delete;
    UpdateServerScope& operator=(const UpdateServerScope&) = delete;

    ManifestServer Server;
};
