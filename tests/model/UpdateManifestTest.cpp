/*
 * Tests UpdateManifest::FromJson, which reads a manifest with a title, version, integer build,
 * release notes and per-platform download entries. Member names match in any letter case at every
 * level, the later of two matching names wins, and unknown members are ignored. Absent members
 * keep their initial values, null empties an optional member, and a null document gives no
 * manifest. Wrong types and malformed JSON throw std::runtime_error with a message naming the
 * member path or the problem.
 */
#include "model/UpdateManifest.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Throws logic_error instead of dereferencing an empty optional; a logic_error is not a
// runtime_error, so the error-message test can't mistake it for a reader error.
UpdateManifest Read(const QByteArray& json) {
    const std::optional<UpdateManifest> manifest = UpdateManifest::FromJson(json);
    if (!manifest) {
        throw std::logic_error("expected a manifest, got none");
    }
    return *manifest;
}

TEST(UpdateManifestTest, ReadsEveryMemberOfAFullManifest) {
    const UpdateManifest manifest = Read(R"({
        "Title": "Spring release", "Version": "1.2.0", "Build": 7, "ReleaseNotes": "Fixes.",
        "Downloads": {
            "OtherPlatform": {"Url": "https://example.com/other", "Info": "other info"},
            "ThisPlatform": {"Url": "https://example.com/this", "Info": "this info"}
        }
    })");
    EXPECT_EQ(manifest.Title, QStringLiteral("Spring release"));
    EXPECT_EQ(manifest.Version, QStringLiteral("1.2.0"));
    EXPECT_EQ(manifest.Build, 7);
    EXPECT_EQ(manifest.ReleaseNotes, QStringLiteral("Fixes."));
    ASSERT_TRUE(manifest.Downloads && manifest.Downloads->OtherPlatform &&
                manifest.Downloads->ThisPlatform);
    EXPECT_EQ(manifest.Downloads->OtherPlatform->Url, QStringLiteral("https://example.com/other"));
    EXPECT_EQ(manifest.Downloads->OtherPlatform->Info, QStringLiteral("other info"));
    EXPECT_EQ(manifest.Downloads->ThisPlatform->Url, QStringLiteral("https://example.com/this"));
    EXPECT_EQ(manifest.Downloads->ThisPlatform->Info, QStringLiteral("this info"));
}

// Absent and null differ: an absent Title holds an empty QString, while a null Title holds no
// value.
TEST(UpdateManifestTest, AbsentMembersKeepInitialValuesAndNullClearsThem) {
    const UpdateManifest empty = Read("{}");
    EXPECT_EQ(empty.Title, QString());
    EXPECT_EQ(empty.Version, QString());
    EXPECT_EQ(empty.Build, 0);
    EXPECT_FALSE(empty.ReleaseNotes.has_value());
    EXPECT_FALSE(empty.Downloads.has_value());

    const UpdateManifest nulls = Read(R"({"Title": null, "Version": null, "ReleaseNotes": null,
        "Downloads": {"OtherPlatform": null, "ThisPlatform": {"Url": null, "Info": null}}})");
    EXPECT_FALSE(nulls.Title.has_value());
    EXPECT_FALSE(nulls.Version.has_value());
    EXPECT_FALSE(nulls.ReleaseNotes.has_value());
    ASSERT_TRUE(nulls.Downloads && nulls.Downloads->ThisPlatform);
    EXPECT_FALSE(nulls.Downloads->OtherPlatform.has_value());
    EXPECT_FALSE(nulls.Downloads->ThisPlatform->Url.has_value());
    EXPECT_FALSE(nulls.Downloads->ThisPlatform->Info.has_value());

    // An empty download entry still exists, with its Url and Info at their initial empty values.
    const UpdateManifest emptyEntry = Read(R"({"Downloads": {"ThisPlatform": {}}})");
    ASSERT_TRUE(emptyEntry.Downloads && emptyEntry.Downloads->ThisPlatform);
    EXPECT_FALSE(emptyEntry.Downloads->OtherPlatform.has_value());
    EXPECT_EQ(emptyEntry.Downloads->ThisPlatform->Url, QString());
    EXPECT_EQ(emptyEntry.Downloads->ThisPlatform->Info, QString());
}

TEST(UpdateManifestTest, MemberNamesMatchInAnyLetterCaseAtEveryLevel) {
    // All lower case, all upper case, and mixed case at each nesting level, Downloads and its
    // entries included.
    const QByteArray bodies[] = {
        R"({"version":"2.0","build":9,"releasenotes":"n",
            "downloads":{"thisplatform":{"url":"https://e.com/d","info":"i"}}})",
        R"({"VERSION":"2.0","BUILD":9,"RELEASENOTES":"n",
            "DOWNLOADS":{"THISPLATFORM":{"URL":"https://e.com/d","INFO":"i"}}})",
        R"({"vErSiOn":"2.0","bUILD":9,"ReleaseNOTES":"n",
            "Downloads":{"thisPLATFORM":{"uRl":"https://e.com/d","Info":"i"}}})",
    };
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.toStdString());
        const UpdateManifest manifest = Read(body);
        EXPECT_EQ(manifest.Version, QStringLiteral("2.0"));
        EXPECT_EQ(manifest.Build, 9);
        EXPECT_EQ(manifest.ReleaseNotes, QStringLiteral("n"));
        ASSERT_TRUE(manifest.Downloads && manifest.Downloads->ThisPlatform);
        EXPECT_EQ(manifest.Downloads->ThisPlatform->Url, QStringLiteral("https://e.com/d"));
        EXPECT_EQ(manifest.Downloads->ThisPlatform->Info, QStringLiteral("i"));
    }
}

TEST(UpdateManifestTest, OfTwoNamesDifferingInCaseTheLaterWins) {
    // The member that comes later in the document wins, whatever its case.
    EXPECT_EQ(Read(R"({"build": 1, "BUILD": 3})").Build, 3);
    EXPECT_EQ(Read(R"({"BUILD": 3, "build": 1})").Build, 1);
    // A name is compared as the text its escapes spell.
    EXPECT_EQ(Read(R"({"build": 1, "B\u0075ILD": 3})").Build, 3);
}

// Unknown members are skipped whatever their type, at the top level, in Downloads and in an entry.
TEST(UpdateManifestTest, IgnoresUnknownMembersOfAnyType) {
    const UpdateManifest manifest = Read(R"({"Build": 4, "Channel": [1, {"x": null}],
        "Downloads": {"ThirdPlatform": 5, "ThisPlatform": {"Url": "https://e.com", "Size": 1}}})");
    EXPECT_EQ(manifest.Build, 4);
    ASSERT_TRUE(manifest.Downloads && manifest.Downloads->ThisPlatform);
    EXPECT_EQ(manifest.Downloads->ThisPlatform->Url, QStringLiteral("https://e.com"));
}

TEST(UpdateManifestTest, BuildTakesEveryThirtyTwoBitInteger) {
    // The smallest int is spelled -2147483647 - 1 because the literal 2147483648 does not fit in
    // an int.
    EXPECT_EQ(Read(R"({"Build": 2147483647})").Build, 2147483647);
    EXPECT_EQ(Read(R"({"Build": -2147483648})").Build, -2147483647 - 1);
    // Negative zero is an integer and reads as 0.
    EXPECT_EQ(Read(R"({"Build": -0})").Build, 0);
}

TEST(UpdateManifestTest, ANullDocumentIsNoManifest) {
    // A null document answers no manifest rather than throwing, with or without white space around
    // it.
    EXPECT_FALSE(UpdateManifest::FromJson("null").has_value());
    EXPECT_FALSE(UpdateManifest::FromJson(" \r\n null \t").has_value());
}

TEST(UpdateManifestTest, AcceptsAByteOrderMark) {
    // A UTF-8 byte-order mark before the document is skipped.
    EXPECT_EQ(Read("\xEF\xBB\xBF{\"Build\": 5}").Build, 5);
}

TEST(UpdateManifestTest, RejectsWrongTypesAndMalformedDocumentsWithAMessage) {
    struct Case {
        QByteArray Body;
        const char* MessagePart;
    };
    // Build must be a JSON integer within the int32 range: strings, null, fractions, 2.0, exponent
    // form, booleans and values one past either end are refused. Paths in the messages use the
    // canonical member names even when the document wrote them in other case.
    const Case cases[] = {
        {R"({"Build": "2"})", "\"Build\""},
        {R"({"Build": null})", "\"Build\""},
        {R"({"Build": 2.5})", "\"Build\""},
        {R"({"Build": 2.0})", "\"Build\""},
        {R"({"Build": 1e3})", "\"Build\""},
        {R"({"Build": 2147483648})", "\"Build\""},
        {R"({"Build": -2147483649})", "\"Build\""},
        {R"({"Build": 18446744073709551616})", "\"Build\""},
        {R"({"Build": true})", "\"Build\""},
        {R"({"Version": 3})", "\"Version\""},
        {R"({"Title": 5})", "\"Title\""},
        {R"({"ReleaseNotes": ["a"]})", "\"ReleaseNotes\""},
        {R"({"Downloads": "x"})", "\"Downloads\""},
        {R"({"Downloads": {"OtherPlatform": "x"}})", "\"Downloads.OtherPlatform\""},
        {R"({"Downloads": {"ThisPlatform": 1}})", "\"Downloads.ThisPlatform\""},
        {R"({"downloads": {"thisplatform": {"url": 5}}})", "\"Downloads.ThisPlatform.Url\""},
        {R"({"Downloads": {"ThisPlatform": {"Info": false}}})", "\"Downloads.ThisPlatform.Info\""},
        {R"({"Downloads": {"OtherPlatform": {"Url": {}}}})", "\"Downloads.OtherPlatform.Url\""},
        {"", "not valid JSON"},
        {"{", "not valid JSON"},
        {R"({"Build": 2,})", "not valid JSON"},
        {R"({"Build": 2} {})", "not valid JSON"},
        {"<html>Not Found</html>", "not valid JSON"},
        {"{\"Title\": \"\xC3\x28\"}", "not valid JSON"},
        {"[]", "must be a JSON object"},
        {"\"text\"", "must be a JSON object"},
        {"42", "must be a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Body.toStdString());
        try {
            UpdateManifest::FromJson(c.Body);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            // Only part of the message is checked, so the wording around the member path or
            // problem may change.
            EXPECT_NE(std::string(error.what()).find(c.MessagePart), std::string::npos)
                << error.what();
        }
    }
}

TEST(UpdateManifestTest, DeeplyNestedDocumentsFailOrPassWithoutCrashing) {
    // 200000 nested arrays as the whole document raise an exception rather than crash; the same
    // depth inside an unknown member still lets Build be read.
    const QByteArray nested = QByteArray(200000, '[') + QByteArray(200000, ']');
    EXPECT_THROW(UpdateManifest::FromJson(nested), std::runtime_error);
    const QByteArray inside =
        "{\"Build\": 3, \"x\": " + QByteArray(200000, '[') + QByteArray(200000, ']') + "}";
    EXPECT_EQ(Read(inside).Build, 3);
}

} // namespace

namespace {

TEST(UpdateManifestTest, TextsKeepEveryCodePointALeadingByteOrderMarkIncluded) {
    const QString bom(QChar(0xFEFF));
    // The byte-order mark before the document is skipped, but one that starts a string, raw or
    // escaped, and one right after an escaped quote stay in the text.
    const UpdateManifest manifest = Read("\xEF\xBB\xBF{\"Build\":5,\"Version\":\"\xEF\xBB\xBF"
                                         "1.1\",\"ReleaseNotes\":\"\\ufeffa\\\"\xEF\xBB\xBF"
                                         "b\"}");
    EXPECT_EQ(manifest.Version, bom + QStringLiteral("1.1"));
    EXPECT_EQ(manifest.ReleaseNotes, bom + QStringLiteral("a\"") + bom + QStringLiteral("b"));
    EXPECT_EQ(manifest.Build, 5);
}

} // namespace
