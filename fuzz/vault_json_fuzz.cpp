// The vault's contact array reader, held to a slow reference written from the reading rules.
#include "FuzzSupport.h"
#include "VaultJsonReference.h"
#include "services/ContactsJsonReader.h"

#include <QByteArray>
#include <nlohmann/json.hpp>

namespace {

// The library's code for a number beyond the double range, which the rules accept.
constexpr int NumberOverflowError = 406;

// Whether the library finds one JSON text, and why not.
struct LibraryVerdict : nlohmann::json_sax<nlohmann::json> {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        ErrorId = error.id;
        return false;
    }
    int ErrorId = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const UtcDateTime before = UtcDateTime::Now();
    const std::optional<ContactsJsonReader::ContactList> contacts = ContactsJsonReader::Read(json);
    const UtcDateTime after = UtcDateTime::Now();

    const VaultJsonReference::Result reference = VaultJsonReference::Read(json);
    if (reference.Is == VaultJsonReference::Outcome::TooDeep) {
        return 0;
    }

    // The reference's syntax against the library, where the library can judge: it stops at
    // a NUL and refuses numbers beyond the double range.
    if (!json.contains('\0')) {
        LibraryVerdict verdict;
        const bool library = nlohmann::json::sax_parse(json.cbegin(), json.cend(), &verdict);
        if (verdict.ErrorId != NumberOverflowError) {
            Require(library == reference.Json, "the reference and the library disagree on JSON");
        }
    }

    const bool read = reference.Is == VaultJsonReference::Outcome::Read;
    Require(contacts.has_value() == read, read ? "the reader refuses what the rules read"
                                               : "the reader reads what the rules refuse");
    if (!contacts) {
        return 0;
    }
    Require(contacts->size() == reference.Contacts.size(), "a different number of contacts");
    for (qsizetype i = 0; i < contacts->size(); ++i) {
        const Contact& contact = *contacts->at(i);
        const VaultJsonReference::Contact& expected = reference.Contacts[i];
        Require(contact.Name == expected.Name, "a different name");
        Require(contact.Key == expected.Key, "a different key");
        Require(contact.Note == expected.Note, "a different note");
        if (expected.CreatedAt) {
            Require(contact.CreatedAt == *expected.CreatedAt, "a different creation time");
        } else {
            Require(contact.CreatedAt >= before && contact.CreatedAt <= after,
                    "a missing creation time is not the time of reading");
        }
    }
    return 0;
}
