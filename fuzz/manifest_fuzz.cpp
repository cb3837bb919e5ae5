// The update manifest reader: every body ends in a manifest, none, or the reader's own error.
#include "FuzzSupport.h"
#include "model/UpdateManifest.h"

#include <QByteArray>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        UpdateManifest::FromJson(body);
    } catch (const std::runtime_error& error) {
        // Any other exception escapes and ends the run.
        const std::string_view message = error.what();
        Require(message.starts_with("The update manifest"), "an error that is not the reader's");
        return 0;
    }
    // Whatever is read is JSON to the library as well, and holds no NUL it could stop at.
    Require(!body.contains('\0'), "a body with a NUL byte is read");
    Require(nlohmann::json::accept(body.cbegin(), body.cend()), "a body that is no JSON is read");
    return 0;
}
