// The three readers of outside JSON read the whole byte range: a NUL byte ends nothing, and
// a valid document followed by a NUL and anything else is malformed.
#include "model/ContactCard.h"
#include "model/UpdateManifest.h"
#include "services/ContactsJsonReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

struct Reader {
    const char* Name;
    QByteArray Valid;
    std::function<bool(const QByteArray&)> Reads;
};

const QByteArray CardMagic = QByteArray::fromHex("54564301");

const Reader Readers[] = {
    {"vault", R"([{"Name":"a","Key":"k"}])",
     [](const QByteArray& json) { return ContactsJsonReader::Read(json).has_value(); }},
    {"card", R"({"Name":"a","Key":"k"})",
     [](const QByteArray& json) { return ContactCard::FromBytes(CardMagic + json).has_value(); }},
    {"manifest", R"({"Build":5})",
     [](const QByteArray& json) {
         try {
             return UpdateManifest::FromJson(json).has_value();
         } catch (const std::runtime_error&) {
             return false;
         }
     }},
};

TEST(JsonReadersTest, ANulByteAnywhereMakesTheDocumentMalformed) {
    const QByteArray nul(1, '\0');
    for (const Reader& reader : Readers) {
        SCOPED_TRACE(reader.Name);
        // The valid document itself, so that each refusal below is the NUL's doing.
        EXPECT_TRUE(reader.Reads(reader.Valid));
        EXPECT_TRUE(reader.Reads(reader.Valid + " \r\n\t"));
        const QByteArray cases[] = {
            reader.Valid + nul,
            reader.Valid + nul + "junk",
            reader.Valid + nul + "{{{ not json",
            reader.Valid + " " + nul + " ",
            reader.Valid + nul + reader.Valid,
            nul + reader.Valid,
            reader.Valid.left(1) + nul + reader.Valid.mid(1),
            reader.Valid.left(reader.Valid.size() - 1) + nul + reader.Valid.right(1),
        };
        for (const QByteArray& json : cases) {
            SCOPED_TRACE(json.toHex().toStdString());
            EXPECT_FALSE(reader.Reads(json));
        }
    }
}

} // namespace
