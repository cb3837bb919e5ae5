#pragma once

#include "ManifestServer.h"
#include "services/UpdateService.h"

// Aims every update check at a local ManifestServer for the life of the object.
class UpdateServerScope {
public:
    UpdateServerScope() { UpdateService::SetManifestUrlPrefixOverride(Server.UrlPrefix()); }
    ~UpdateServerScope() { UpdateService::SetManifestUrlPrefixOverride(std::nullopt); }
    UpdateServerScope(const UpdateServerScope&) = delete;
    UpdateServerScope& operator=(const UpdateServerScope&) = delete;

    ManifestServer Server;
};
