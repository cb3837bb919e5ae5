#include "services/UpdateService.h"
#include "device/AppInfo.h"

#include "TestSupport.h"
#include "UpdateServerScope.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray ManifestWithBuild(qint32 build) {
    return R"({"Title": "Release", "Version": "2.0.0", "Build": )" + QByteArray::number(build) +
           R"(, "ReleaseNotes": "Faster start.", "Downloads": {
               "OtherPlatform": {"Url": "https://example.com/other", "Info": "other"},
               "ThisPlatform": {"Url": "https://example.com/tovrani.pkg", "Info": "this"}}})";
}

class UpdateServiceTest : public ::testing::Test {
protected:
    void TearDown() override { AppInfo::ResetTestOverride(); }

    std::optional<UpdateInfo> Check(const QByteArray& body) {
        Scope.Server.Serve(body);
        return RunSync(UpdateService(UpdateService::AppAddressPart).CheckForUpdateAsync());
    }

    // The message of the error that the check fails with.
    std::string CheckError() {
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.Installed ? c.Installed : "(compiled in)") << " vs " << c.Offered);
        if (c.Installed != nullptr) {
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
        {"missing url", R"({"Build":2,"Downloads":{"ThisPlatform":{"Info":"i"}}})", QString(),
         QString(), std::nullopt},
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
    EXPECT_FALSE(Check("null").has_value());
    EXPECT_EQ(Scope.Server.RequestCount(), 1);
}

TEST_F(UpdateServiceTest, ABodyThatIsNoManifestFailsTheCheck) {
    struct Case {
        QByteArray Body;
        const char* MessagePart;
    };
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

TEST_F(UpdateServiceTest, AStatusThatIsNoSuccessFailsTheCheck) {
    for (const int status : {404, 500}) {
        SCOPED_TRACE(status);
        // A valid manifest in the body must not count when the status says failure.
        Scope.Server.Serve(ManifestWithBuild(2), status);
        const std::string message = CheckError();
        EXPECT_NE(message.find("status " + std::to_string(status)), std::string::npos) << message;
    }
}

TEST_F(UpdateServiceTest, AnUnreachableServerFailsTheCheck) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    UpdateService::SetManifestUrlPrefixOverride(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    const std::string message = CheckError();
    EXPECT_NE(message.find("The update request failed"), std::string::npos) << message;
}

TEST_F(UpdateServiceTest, ABodyOverOneMebibyteFailsTheCheck) {
    const auto padded = [](qsizetype size) {
        const QByteArray head = R"({"Build": 2, "Title": ")";
        const QByteArray tail = "\"}";
        return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
    };
    const qsizetype limit = UpdateService::MaxManifestBytes;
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

TEST_F(UpdateServiceTest, AServerThatNeverAnswersTimesOutAfterEightSeconds) {
    Scope.Server.HoldAnswers();
    QElapsedTimer elapsed;
    elapsed.start();
    const std::string message = CheckError();
    EXPECT_NE(message.find("timed out"), std::string::npos) << message;
    EXPECT_GE(elapsed.elapsed(), 7900);
    EXPECT_LT(elapsed.elapsed(), 15000);
    EXPECT_EQ(Scope.Server.RequestCount(), 1);
}

TEST_F(UpdateServiceTest, TwoChecksAtOnceDoNotInterfere) {
    Scope.Server.Serve(ManifestWithBuild(3));
    Scope.Server.HoldAnswers();
    UpdateService first(UpdateService::AppAddressPart);
    UpdateService second(UpdateService::AppAddressPart);
    QCoro::Task<std::optional<UpdateInfo>> one = first.CheckForUpdateAsync();
    QCoro::Task<std::optional<UpdateInfo>> two = second.CheckForUpdateAsync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Scope.Server.RequestCount() == 2; }));
    Scope.Server.ReleaseAnswers();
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
    service.reset();
    Scope.Server.ReleaseAnswers();
    const std::optional<UpdateInfo> info = RunSync(std::move(task));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Build, 4);
}

TEST(UpdateServiceDownloadUrlTest, AnswersOnlyAnAbsoluteHttpsAddress) {
    struct Case {
        const char* Url;
        bool Kept;
    };
    const Case cases[] = {
        {"https://example.com/tovrani.pkg", true},
        {"https://example.com:8443/a/b?c=d#e", true},
        {"HTTPS://Example.com/x", true},
        {"http://example.com/tovrani.pkg", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"tovrani-installer://run", false},
        {"ftp://example.com/x", false},
        {"https://", false},
        {"https:/example.com", false},
        {"https:example.com", false},
        {"//example.com/x", false},
        {"/downloads/x", false},
        {"not an address", false},
        {" https://example.com/x", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Url);
        UpdateManifest manifest;
        manifest.Downloads = UpdateDownloads{};
        manifest.Downloads->ThisPlatform = UpdatePlatformEntry{};
        manifest.Downloads->ThisPlatform->Url = QString::fromUtf8(c.Url);
        const std::optional<QString> url = UpdateService::GetDownloadUrl(manifest);
        EXPECT_EQ(url.has_value(), c.Kept);
        if (url) {
            EXPECT_EQ(*url, QString::fromUtf8(c.Url));
        }
    }
}

TEST_F(UpdateServiceTest, ANonHttpsDownloadAddressFromTheServerIsDropped) {
    const std::optional<UpdateInfo> info = Check(R"({"Build": 2, "Downloads": {
        "ThisPlatform": {"Url": "file:///tmp/installer.sh"}}})");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Build, 2);
    EXPECT_FALSE(info->DownloadUrl.has_value());
}

} // namespace
