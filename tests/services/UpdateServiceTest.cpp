#include "services/UpdateService.h"
#include "device/AppInfo.h"
#include "device/UpdateServer.h"

#include "TestSupport.h"
#include "UpdateServerScope.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace {

// The ThisPlatform entry is the one answered, and the OtherPlatform entry beside it shows that the
// other entries are passed over.
QByteArray ManifestWithBuild(qint32 build) {
    return R"({"Title": "Release", "Version": "2.0.0", "Build": )" + QByteArray::number(build) +
           R"(, "ReleaseNotes": "Faster start.", "Downloads": {
               "OtherPlatform": {"Url": "https://example.com/other", "Info": "other"},
               "ThisPlatform": {"Url": "https://example.com/tovrani.pkg", "Info": "this"}}})";
}

// The gzip tool's compression of `data`, as a server sends a compressed body.
QByteArray Gzip(const QByteArray& data) {
    QProcess gzip;
    // -c writes to standard output and -n leaves out the name and time stamp, so the output
    // depends only on data.
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c"), QStringLiteral("-n")});
    gzip.write(data);
    gzip.closeWriteChannel();
    // Up to a minute, since one case below compresses 64 MiB.
    EXPECT_TRUE(gzip.waitForFinished(60000));
    EXPECT_EQ(gzip.exitCode(), 0);
    return gzip.readAllStandardOutput();
}

// Processor time that this thread has used so far.
qint64 ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds to whole milliseconds: 2 s and 345,678,901 ns give 2345.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class UpdateServiceTest : public ::testing::Test {
protected:
    // Clears any installed build text a test set, so the compiled-in build counts again in the
    // next test.
    void TearDown() override { AppInfo::ResetTestOverride(); }

    std::optional<UpdateInfo> Check(const QByteArray& body) {
        Scope.Server.Serve(body);
        // Serve must come first, because the check fetches whatever the server was last told to
        // answer. RunSync waits for the coroutine and lets its error propagate.
        return RunSync(UpdateService(UpdateService::AppAddressPart).CheckForUpdateAsync());
    }

    // The message of the error that the check fails with.
    std::string CheckError() {
        // Uses the body set earlier with Serve. It answers the error text, or an empty string plus
        // a recorded failure when the check succeeds.
        try {
            RunSync(UpdateService(UpdateService::AppAddressPart).CheckForUpdateAsync());
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        ADD_FAILURE() << "the check did not fail";
        return {};
    }

    UpdateServerScope Scope;
};

TEST_F(UpdateServiceTest, ANewerBuildAnswersItsUpdateInfoFromOneGetOfTheManifestAddress) {
    const std::optional<UpdateInfo> info = Check(ManifestWithBuild(2));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Version, QStringLiteral("2.0.0"));
    EXPECT_EQ(info->Build, 2);
    EXPECT_EQ(info->ReleaseNotes, QStringLiteral("Faster start."));
    EXPECT_EQ(info->DownloadUrl, QStringLiteral("https://example.com/tovrani.pkg"));

    // Exactly one request, a GET, to "/" followed by AppAddressPart and ManifestUrlSuffix.
    ASSERT_EQ(Scope.Server.RequestCount(), 1);
    EXPECT_TRUE(Scope.Server.Requests()[0].startsWith("GET "));
    EXPECT_EQ(QString::fromUtf8(Scope.Server.LastPath()), QStringLiteral("/") +
                                                              UpdateService::AppAddressPart +
                                                              UpdateService::ManifestUrlSuffix);
}

TEST_F(UpdateServiceTest, AnswersOnlyABuildGreaterThanTheInstalledOne) {
    struct Case {
        const char* Installed; // the build text of the installation; null: the compiled-in one
        qint32 Offered;
        bool Newer;
    };
    // The cases imply a compiled-in build of 1: 2 is newer, while 1 and 0 are not. Surrounding
    // white space including vertical tab and form feed, one leading '+' and leading zeros are
    // accepted. The offer must be strictly greater, also at both ends of the 32-bit range.
    const Case cases[] = {
        {nullptr, 2, true},
        {nullptr, 1, false},
        {nullptr, 0, false},
        {"41", 42, true},
        {"41", 41, false},
        {"41", 40, false},
        {"41", -1, false},
        {" \t+41\r\n", 42, true},
        {"  41  ", 41, false},
        {"-5", -4, true},
        {"-5", -5, false},
        {"-2147483648", -2147483647, true},
        {"0041", 42, true},
        {"2147483647", 2147483647, false},
        {"\v41\f", 42, true},
        // An installed build text that is no 32-bit whole number answers none.
        {"1.5", 99, false},
        {"1,5", 99, false},
        {"4 1", 99, false},
        {"+-1", 99, false},
        {"+", 99, false},
        {"", 99, false},
        {"abc", 99, false},
        {"0x10", 99, false},
        {"2147483648", 2147483647, false},
        {"-2147483649", 2147483647, false},
        {"\xc2\xa0"
         "41",
         99, false},
        {"\xef\xbc\x94\xef\xbc\x91", 99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.Installed ? c.Installed : "(compiled in)") << " vs " << c.Offered);
        if (c.Installed != nullptr) {
            // Only the second argument, the installed build text, is given here.
            AppInfo::SetTestOverride(std::nullopt, QString::fromUtf8(c.Installed));
        } else {
            AppInfo::ResetTestOverride();
        }
        const std::optional<UpdateInfo> info = Check(ManifestWithBuild(c.Offered));
        EXPECT_EQ(info.has_value(), c.Newer);
        if (info) {
            EXPECT_EQ(info->Build, c.Offered);
        }
    }
}

// Nothing after a NUL is ignored: such a build text is no number.
TEST_F(UpdateServiceTest, AnInstalledBuildTextWithANulAnswersNone) {
    // A NUL at the end, one before more text, and one at the start each make the text no number.
    for (const QString& installed :
         {QStringLiteral("41") + QChar(0), QStringLiteral("41") + QChar(0) + QStringLiteral("x"),
          QString(QChar(0)) + QStringLiteral("41")}) {
        AppInfo::SetTestOverride(std::nullopt, installed);
        EXPECT_FALSE(Check(ManifestWithBuild(99)).has_value());
    }
    // The same digits without a NUL do answer, so the failures above come from the NUL alone.
    AppInfo::SetTestOverride(std::nullopt, QStringLiteral("41"));
    EXPECT_TRUE(Check(ManifestWithBuild(99)).has_value());
}

TEST_F(UpdateServiceTest, MemberNamesInAnyCaseGiveTheSameAnswer) {
    const QByteArray bodies[] = {
        R"({"version":"3.1","build":5,"releasenotes":"Notes",
            "downloads":{"thisplatform":{"url":"https://example.com/d"}}})",
        R"({"VERSION":"3.1","BUILD":5,"RELEASENOTES":"Notes",
            "DOWNLOADS":{"THISPLATFORM":{"URL":"https://example.com/d"}}})",
    };
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.toStdString());
        const std::optional<UpdateInfo> info = Check(body);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->Version, QStringLiteral("3.1"));
        EXPECT_EQ(info->Build, 5);
        EXPECT_EQ(info->ReleaseNotes, QStringLiteral("Notes"));
        EXPECT_EQ(info->DownloadUrl, QStringLiteral("https://example.com/d"));
    }
}

// Missing and null differ: a missing Version is an empty QString while a null one gives no value.
// ReleaseNotes is empty either way. DownloadUrl has a value only when ThisPlatform is an object
// whose Url is not null.
TEST_F(UpdateServiceTest, NullAndMissingMembersStillAnswerANewerBuild) {
    struct Case {
        const char* Name;
        QByteArray Body;
        std::optional<QString> Version;
        QString ReleaseNotes;
        std::optional<QString> DownloadUrl;
    };
    const QString url = QStringLiteral("https://example.com/d");
    const Case cases[] = {
        {"missing version", R"({"Build":2})", QString(), QString(), std::nullopt},
        {"null version", R"({"Build":2,"Version":null})", std::nullopt, QString(), std::nullopt},
        {"null release notes", R"({"Build":2,"Version":"v","ReleaseNotes":null,
             "Downloads":{"ThisPlatform":{"Url":"https://example.com/d"}}})",
         QStringLiteral("v"), QString(), url},
        {"null downloads", R"({"Build":2,"ReleaseNotes":"r","Downloads":null})", QString(),
         QStringLiteral("r"), std::nullopt},
        {"missing this platform", R"({"Build":2,"Downloads":{}})", QString(), QString(),
         std::nullopt},
        {"null this platform", R"({"Build":2,"Downloads":{"ThisPlatform":null}})", QString(),
         QString(), std::nullopt},
        // A missing member keeps the entry's empty address, which offers no download.
        {"missing url", R"({"Build":2,"Downloads":{"ThisPlatform":{"Info":"i"}}})", QString(),
         QString(), QString()},
        {"null url", R"({"Build":2,"Downloads":{"ThisPlatform":{"Url":null}}})", QString(),
         QString(), std::nullopt},
        {"only the other platform",
         R"({"Build":2,"Downloads":{"OtherPlatform":{"Url":"https://example.com/other"}}})",
         QString(), QString(), std::nullopt},
        {"other platform beside a null url", R"({"Build":2,"Downloads":{
             "OtherPlatform":{"Url":"https://example.com/other"},"ThisPlatform":{"Url":null}}})",
         QString(), QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<UpdateInfo> info = Check(c.Body);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->Build, 2);
        EXPECT_EQ(info->Version, c.Version);
        EXPECT_EQ(info->ReleaseNotes, c.ReleaseNotes);
        EXPECT_EQ(info->DownloadUrl, c.DownloadUrl);
    }
}

TEST_F(UpdateServiceTest, ANullBodyAnswersNoneWithoutAnError) {
    // A manifest of null is "nothing offered", not an error, and the single request shows that it
    // is not retried.
    EXPECT_FALSE(Check("null").has_value());
    EXPECT_EQ(Scope.Server.RequestCount(), 1);
}

TEST_F(UpdateServiceTest, ABodyThatIsNoManifestFailsTheCheck) {
    struct Case {
        QByteArray Body;
        const char* MessagePart;
    };
    // A wrong value type names the member, with a nested one given by its dotted path. A body that
    // does not parse, the empty one included, or that is no object gets its own message.
    const Case cases[] = {
        {R"({"Build":"2"})", "\"Build\""},
        {R"({"Build":2,"Version":1})", "\"Version\""},
        {R"({"Build":2,"Downloads":{"ThisPlatform":{"Url":7}}})", "\"Downloads.ThisPlatform.Url\""},
        {"{\"Build\":2", "not valid JSON"},
        {"", "not valid JSON"},
        {"[1,2]", "JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Body.toStdString());
        Scope.Server.Serve(c.Body);
        EXPECT_NE(CheckError().find(c.MessagePart), std::string::npos);
    }
}

// Bodies built to exhaust the reader: each must end in an answer or the check's own error
// quickly, never in a crash, a freeze or a library's message.
TEST_F(UpdateServiceTest, HostileBodiesEndQuicklyInAnAnswerOrAPlainError) {
    const auto repeated = [](const QByteArray& part, int count) { return part.repeated(count); };
    QByteArray manyMembers = "{";
    // Each name is i in base 36, so the 100,000 names are all distinct and at most four characters
    // long.
    for (int i = 0; i < 100000; ++i) {
        // Short names, so that the body stays under the size limit.
        manyMembers += "\"" + QByteArray::number(i, 36) + "\":0,";
    }
    manyMembers += "\"Build\":2}";

    struct Case {
        const char* Name;
        QByteArray Body;
        std::optional<qint32> Build; // the answer's build; none: no answer
        const char* MessagePart;     // the error's message; null: no error
    };
    // Nesting of 100,000 to 500,000 levels, in skipped members, in a platform entry or as the
    // whole document, must end without a crash. A number beyond the double range is an error only
    // in Build. A 30-digit Build fits a double but no 32-bit integer, so it is a type error naming
    // "Build".
    const Case cases[] = {
        {"deep arrays in an ignored member",
         "{\"a\":" + repeated("[", 100000) + repeated("]", 100000) + ",\"b\":0}", std::nullopt,
         nullptr},
        {"deep arrays before the build",
         "{\"a\":" + repeated("[", 100000) + repeated("]", 100000) + ",\"Build\":2}", 2, nullptr},
        {"deep objects in an ignored member",
         "{\"Build\":2,\"a\":" + repeated("{\"a\":", 100000) + "0" + repeated("}", 100000) + "}", 2,
         nullptr},
        {"deep arrays in a platform entry",
         "{\"Build\":2,\"Downloads\":{\"ThisPlatform\":{\"x\":" + repeated("[", 100000) +
             repeated("]", 100000) + "}}}",
         2, nullptr},
        {"deep arrays as the document", repeated("[", 300000) + repeated("]", 300000), std::nullopt,
         "must be a JSON object"},
        {"deep arrays never closed", "{\"a\":" + repeated("[", 500000), std::nullopt,
         "not valid JSON"},
        {"100,000 distinct members", manyMembers, 2, nullptr},
        {"build beyond the double range", R"({"Build":1e400})", std::nullopt, "too large"},
        {"ignored number beyond the double range", R"({"Build":2,"x":-1e400})", 2, nullptr},
        {"400-digit build", "{\"Build\":" + QByteArray(400, '9') + "}", std::nullopt, "too large"},
        {"30-digit build", "{\"Build\":" + QByteArray(30, '9') + "}", std::nullopt, "\"Build\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scope.Server.Serve(c.Body);
        // Processor time is taken right around the check, after Serve, so only the request and the
        // reading are measured.
        const qint64 cpuBefore = ThreadCpuMilliseconds();
        std::optional<UpdateInfo> info;
        std::string message;
        try {
            info = RunSync(UpdateService(UpdateService::AppAddressPart).CheckForUpdateAsync());
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
        // The reading runs on this thread; its processor time, unlike the time on the clock,
        // does not grow when other programs load the machine. The old reader took 11-16 s.
        EXPECT_LT(ThreadCpuMilliseconds() - cpuBefore, 1000);
        if (c.MessagePart != nullptr) {
            EXPECT_NE(message.find(c.MessagePart), std::string::npos) << message;
            // The search is case-sensitive: the check's own messages say "JSON", so a lower-case
            // "json" would be text passed on from elsewhere.
            EXPECT_EQ(message.find("json"), std::string::npos) << message;
            EXPECT_TRUE(message.starts_with("The update manifest")) << message;
        } else {
            EXPECT_EQ(message, std::string());
            EXPECT_EQ(info.has_value(), c.Build.has_value());
            if (info) {
                EXPECT_EQ(info->Build, *c.Build);
            }
        }
    }
}

// Members whose names differ only in letter case are the same member: each is checked, in
// document order, and the last one counts.
TEST_F(UpdateServiceTest, RepeatedMembersAreAppliedInDocumentOrder) {
    struct Case {
        QByteArray Body;
        std::optional<qint32> Build; // none: the check fails
        std::optional<QString> Version;
        std::optional<QString> DownloadUrl;
    };
    const QString url = QStringLiteral("https://example.com/d");
    // Every occurrence is type-checked even when a later one wins, so "Build":5 then "build":""
    // fails, and so does Version 3 then "b". A null Build fails, while a null Version gives no
    // version. A later Downloads or Url replaces the earlier one whole, so Url, url and then
    // URL:null leave no address.
    const Case cases[] = {
        {R"({"Build":5,"build":6,"Build":7})", 7, QString(), std::nullopt},
        {R"({"Build":7,"BUILD":6,"build":5})", 5, QString(), std::nullopt},
        {R"({"Build":"","Build":5})", std::nullopt, std::nullopt, std::nullopt},
        {R"({"Build":5,"build":""})", std::nullopt, std::nullopt, std::nullopt},
        {R"({"Build":5,"Build":null})", std::nullopt, std::nullopt, std::nullopt},
        {R"({"Build":5,"Version":"a","version":null})", 5, std::nullopt, std::nullopt},
        {R"({"Build":5,"Version":null,"VERSION":"b"})", 5, QStringLiteral("b"), std::nullopt},
        {R"({"Build":5,"Version":3,"Version":"b"})", std::nullopt, std::nullopt, std::nullopt},
        // A later Downloads replaces the whole earlier one.
        {R"({"Build":5,"Downloads":{"ThisPlatform":{"Url":"https://example.com/d"}},
             "downloads":{"OtherPlatform":null}})",
         5, QString(), std::nullopt},
        {R"({"Build":5,"Downloads":{"ThisPlatform":{"Url":"https://example.com/d"}},
             "downloads":null})",
         5, QString(), std::nullopt},
        {R"({"Build":5,"Downloads":{"ThisPlatform":{"Url":"https://example.com/x"},
             "thisplatform":{"Url":"https://example.com/d"}}})",
         5, QString(), url},
        {R"({"Build":5,"Downloads":{"ThisPlatform":{"Url":"https://example.com/d",
             "url":"https://example.com/d","URL":null}}})",
         5, QString(), std::nullopt},
        {R"({"Build":5,"Downloads":{"ThisPlatform":{"Url":"https://example.com/x",
             "Url":"https://example.com/d"}}})",
         5, QString(), url},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Body.toStdString());
        Scope.Server.Serve(c.Body);
        if (!c.Build) {
            // These failures name the offending member.
            EXPECT_NE(CheckError().find("The update manifest member"), std::string::npos);
            continue;
        }
        const std::optional<UpdateInfo> info =
            RunSync(UpdateService(UpdateService::AppAddressPart).CheckForUpdateAsync());
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->Build, *c.Build);
        EXPECT_EQ(info->Version, c.Version);
        EXPECT_EQ(info->DownloadUrl, c.DownloadUrl);
    }
}

// Members of other names are skipped whatever valid JSON they hold; texts keep every escaped
// surrogate, paired or not.
TEST_F(UpdateServiceTest, IgnoredMembersHoldAnyValidValue) {
    // A single high surrogate, expected back unchanged.
    const QString lone(QChar(0xD800));
    struct Case {
        const char* Name;
        QByteArray Body;
        std::optional<QString> Version; // the answer's version; none: the check fails
    };
    const Case cases[] = {
        {"number beyond the double range", R"({"Build":9,"x":1e400})", QString()},
        {"negative number beyond the double range", R"({"Build":9,"x":-1e400})", QString()},
        {"400-digit integer", R"({"x":)" + QByteArray(400, '9') + R"(,"Build":9})", QString()},
        {"tiny number", R"({"Build":9,"x":1e-400})", QString()},
        {"lone surrogate", R"({"Build":9,"x":"\ud800"})", QString()},
        {"lone surrogates in a platform entry",
         R"({"Build":9,"Downloads":{"ThisPlatform":{"x":"\udc00\ud800"}}})", QString()},
        {"lone surrogate in an ignored member name", R"({"Build":9,"\ud800":1})", QString()},
        {"lone surrogate in the version", R"({"Build":9,"Version":"1\ud800"})",
         QStringLiteral("1") + lone},
        {"malformed number in an ignored member", R"({"Build":9,"x":1.})", std::nullopt},
        {"malformed escape in an ignored member", R"({"Build":9,"x":"\ud80"})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scope.Server.Serve(c.Body);
        if (!c.Version) {
            EXPECT_NE(CheckError().find("not valid JSON"), std::string::npos);
            continue;
        }
        const std::optional<UpdateInfo> info =
            RunSync(UpdateService(UpdateService::AppAddressPart).CheckForUpdateAsync());
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->Build, 9);
        EXPECT_EQ(info->Version, *c.Version);
    }
}

TEST_F(UpdateServiceTest, AVersionBeginningWithAByteOrderMarkIsCopiedUnchanged) {
    const std::optional<UpdateInfo> info = Check("{\"Build\":2,\"Version\":\"\xEF\xBB\xBF"
                                                 "1.1\",\"ReleaseNotes\":\"\\ufeffn\"}");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Version, QString(QChar(0xFEFF)) + QStringLiteral("1.1"));
    EXPECT_EQ(info->ReleaseNotes, QString(QChar(0xFEFF)) + QStringLiteral("n"));
}

TEST_F(UpdateServiceTest, AStatusThatIsNoSuccessFailsTheCheck) {
    for (const int status : {404, 500}) {
        SCOPED_TRACE(status);
        // A valid manifest in the body must not count when the status says failure.
        Scope.Server.Serve(ManifestWithBuild(2), status);
        const std::string message = CheckError();
        // The message names the status number, not only that the check failed.
        EXPECT_NE(message.find("status " + std::to_string(status)), std::string::npos) << message;
    }
}

// However long the server's reason, the message stays readable.
TEST_F(UpdateServiceTest, TheServersReasonIsCutToAReadableLength) {
    // A reason up to the limit is shown whole. A longer one is cut to the limit and ends in one
    // ellipsis character, as the sixteen "Down " pieces of the 100,000-character case show.
    const qsizetype limit = UpdateService::MaxServerWords;
    const QString ellipsis(QChar(0x2026));
    struct Case {
        const char* Name;
        QByteArray Reason;
        QString Shown;
    };
    const Case cases[] = {
        {"usual", "Service Unavailable", QStringLiteral("Service Unavailable")},
        {"at the limit", QByteArray(limit, 'r'), QString(limit, u'r')},
        {"one over", QByteArray(limit + 1, 'r'), QString(limit, u'r') + ellipsis},
        {"100,000 characters", QByteArray("Down ").repeated(20000),
         QStringLiteral("Down ").repeated(16) + ellipsis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scope.Server.SetReason(c.Reason);
        Scope.Server.Serve(ManifestWithBuild(2), 503);
        // The whole message: the status, then the shown reason in parentheses.
        EXPECT_EQ(QString::fromStdString(CheckError()),
                  QStringLiteral("The update server answered with status 503 (%1).").arg(c.Shown));
    }
}

// The network stack unpacks what a server sends compressed; what it cannot unpack, or what
// unpacks beyond the limit, fails with a plain cause.
TEST_F(UpdateServiceTest, ACompressedManifestIsReadOrFailsWithAPlainCause) {
    constexpr qsizetype MiB = 1024 * 1024;
    struct Case {
        const char* Name;
        QByteArray Body;
        std::optional<QString> Message; // none: the manifest is read
    };
    // A gzipped manifest unpacks and is read. 2 MiB of blanks unpacks past the size limit and
    // fails with the size message. The 64 MiB bomb and a body that is not gzip at all both fail
    // with UnpackFailedMessage.
    const Case cases[] = {
        {"a compressed manifest", Gzip(ManifestWithBuild(2)), std::nullopt},
        {"2 MiB compressed", Gzip(QByteArray(2 * MiB, ' ')),
         QStringLiteral("The update manifest is larger than 1 MiB.")},
        {"a bomb of 64 MiB", Gzip(QByteArray(64 * MiB, ' ')), UpdateService::UnpackFailedMessage},
        {"no compressed data at all", "{\"Build\":2}", UpdateService::UnpackFailedMessage},
    };
    // Set once before the loop, the header stays on every case.
    Scope.Server.AddHeader("Content-Encoding: gzip");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scope.Server.Serve(c.Body);
        if (c.Message) {
            EXPECT_EQ(QString::fromStdString(CheckError()), *c.Message);
            continue;
        }
        const std::optional<UpdateInfo> info =
            RunSync(UpdateService(UpdateService::AppAddressPart).CheckForUpdateAsync());
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->Build, 2);
    }
}

TEST_F(UpdateServiceTest, AnUnreachableServerFailsTheCheck) {
    QTcpServer closed;
    // Port 0 lets the system pick a free port, and closing it right after leaves a port where
    // connections are refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    // Points the service at that refused port instead of the scope's server.
    UpdateServer::SetTestOverride(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    const std::string message = CheckError();
    EXPECT_NE(message.find("The update request failed"), std::string::npos) << message;
}

TEST_F(UpdateServiceTest, ABodyOverOneMebibyteFailsTheCheck) {
    // A valid manifest of exactly size bytes, with Title filled by 'x' to reach the length.
    const auto padded = [](qsizetype size) {
        const QByteArray head = R"({"Build": 2, "Title": ")";
        const QByteArray tail = "\"}";
        return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
    };
    const qsizetype limit = UpdateService::MaxManifestBytes;
    // Whether the body length is declared or the body is ended by closing the connection, one byte
    // over the limit fails and exactly the limit is read.
    for (const bool declareLength : {true, false}) {
        SCOPED_TRACE(declareLength ? "declared length" : "ended by closing");
        Scope.Server.Serve(padded(limit + 1), 200, declareLength);
        const std::string message = CheckError();
        EXPECT_NE(message.find("larger than 1 MiB"), std::string::npos) << message;

        Scope.Server.Serve(padded(limit), 200, declareLength);
        const std::optional<UpdateInfo> info =
            RunSync(UpdateService(UpdateService::AppAddressPart).CheckForUpdateAsync());
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->Build, 2);
    }
}

TEST_F(UpdateServiceTest, AServerThatNeverAnswersTimesOutAfterTheTimeout) {
    // The application's limit is eight seconds; the test waits for a shorter one.
    EXPECT_EQ(UpdateService::TimeoutMilliseconds, 8000);
    // 400 ms, which the message shows as 0.4 seconds. The scope guard restores the default even
    // when an assertion ends the test early.
    UpdateService::SetTimeoutTestOverride(400);
    const auto restore = qScopeGuard([] { UpdateService::SetTimeoutTestOverride(std::nullopt); });
    // The server takes the request but does not answer, so only the timeout can end the check.
    Scope.Server.HoldAnswers();
    QElapsedTimer elapsed;
    elapsed.start();
    const std::string message = CheckError();
    EXPECT_EQ(message, "The update check timed out after 0.4 seconds.");
    // The lower bound shows the check waits the full timeout, and the upper one, well under 8 s,
    // shows the override is used. The single request shows there is no retry.
    EXPECT_GE(elapsed.elapsed(), 400);
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_EQ(Scope.Server.RequestCount(), 1);
}

TEST_F(UpdateServiceTest, TwoChecksAtOnceDoNotInterfere) {
    Scope.Server.Serve(ManifestWithBuild(3));
    // Held answers keep both requests outstanding at the same time.
    Scope.Server.HoldAnswers();
    UpdateService first(UpdateService::AppAddressPart);
    UpdateService second(UpdateService::AppAddressPart);
    QCoro::Task<std::optional<UpdateInfo>> one = first.CheckForUpdateAsync();
    QCoro::Task<std::optional<UpdateInfo>> two = second.CheckForUpdateAsync();
    // qWaitFor runs the event loop, so both tasks send their requests before either is awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Scope.Server.RequestCount() == 2; }));
    Scope.Server.ReleaseAnswers();
    // Each task completes with its own answer once the server releases them.
    const std::optional<UpdateInfo> a = RunSync(std::move(one));
    const std::optional<UpdateInfo> b = RunSync(std::move(two));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Build, 3);
    EXPECT_EQ(b->Build, 3);
}

TEST_F(UpdateServiceTest, TheCallerMayDropTheServiceWhileTheCheckRuns) {
    Scope.Server.Serve(ManifestWithBuild(4));
    Scope.Server.HoldAnswers();
    auto service = std::make_unique<UpdateService>(UpdateService::AppAddressPart);
    QCoro::Task<std::optional<UpdateInfo>> task = service->CheckForUpdateAsync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Scope.Server.RequestCount() == 1; }));
    // The service is destroyed while its request is pending, yet the task still completes with the
    // answer, so the check must not rely on the service object.
    service.reset();
    Scope.Server.ReleaseAnswers();
    const std::optional<UpdateInfo> info = RunSync(std::move(task));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Build, 4);
}

TEST(UpdateServiceDownloadUrlTest, MakesOnlyAnAbsoluteHttpsAddressAndSaysWhyNot) {
    const QString notWeb = UpdateService::NotAWebAddressMessage;
    const QString notSecure = UpdateService::NotSecureMessage;
    struct Case {
        const char* Url;
        QString Failure; // empty: the address is made
    };
    // Only an https address with an authority passes, with the scheme's case ignored, and the
    // result equals QUrl(text). Any other scheme answers NotSecureMessage. No scheme, no host,
    // "https:" without "//", a leading blank, bad characters or the empty text answer
    // NotAWebAddressMessage.
    const Case cases[] = {
        {"https://example.com/tovrani.pkg", {}},
        {"https://example.com:8443/a/b?c=d#e", {}},
        {"HTTPS://Example.com/x", {}},
        {"http://example.com/tovrani.pkg", notSecure},
        {"file:///etc/passwd", notSecure},
        {"javascript:alert(1)", notSecure},
        {"tovrani-installer://run", notSecure},
        {"ftp://example.com/x", notSecure},
        {"https://", notWeb},
        {"https:/example.com", notWeb},
        {"https:example.com", notWeb},
        {"//example.com/x", notWeb},
        {"/downloads/x", notWeb},
        {"not an address", notWeb},
        {"https://exa mple.com/%zz", notWeb},
        {" https://example.com/x", notWeb},
        {"", notWeb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Url);
        const QString text = QString::fromUtf8(c.Url);
        try {
            const QUrl url = UpdateService::ToDownloadAddress(text);
            EXPECT_TRUE(c.Failure.isEmpty());
            EXPECT_EQ(url, QUrl(text));
            EXPECT_EQ(url.scheme(), "https");
        } catch (const std::runtime_error& error) {
            // A refusal throws std::runtime_error carrying exactly the matching message.
            EXPECT_EQ(QString::fromUtf8(error.what()), c.Failure);
        }
    }
}

// The manifest's address reaches the callers as it stands; they refuse it when they make it an
// address to open, where the about page can say why.
TEST_F(UpdateServiceTest, TheDownloadAddressIsAnsweredAsTheManifestGivesIt) {
    const std::optional<UpdateInfo> info = Check(R"({"Build": 2, "Downloads": {
        "ThisPlatform": {"Url": "file:///tmp/installer.sh"}}})");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Build, 2);
    EXPECT_EQ(info->DownloadUrl, QStringLiteral("file:///tmp/installer.sh"));
}

} // namespace
