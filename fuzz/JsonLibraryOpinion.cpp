// The JSON library as a third opinion on JSON's syntax, beside the reference and the reader.
// Linked into each target that reads JSON: it judges every text the reference parses.
#include "FuzzSupport.h"
#include "JsonReference.h"

#include <nlohmann/json.hpp>

#include <string>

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

// Where the library can judge: it stops at a NUL, refuses numbers beyond the double range and
// escaped surrogates without a partner.
void RequireLibraryAgrees(const QByteArray& bytes, const JsonReference::Parsed& parsed) {
    if (parsed.Is == JsonReference::Outcome::TooDeep || bytes.contains('\0')) {
        return;
    }
    LibraryVerdict verdict;
    const bool library = nlohmann::json::sax_parse(bytes.cbegin(), bytes.cend(), &verdict);
    // The library stops at the first lone surrogate it meets, so one read by the reference
    // leaves the verdict to the reference.
    if (verdict.ErrorId == NumberOverflowError || (!library && parsed.LoneSurrogate)) {
        return;
    }
    Require(library == (parsed.Is == JsonReference::Outcome::Json),
            "the reference and the library disagree on JSON");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JsonReference::SetCheck(RequireLibraryAgrees);
    return 0;
}
