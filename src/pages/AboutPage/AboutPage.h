#pragma once

#include "pages/PageActions.h"
#include "toolkit/ContentPage.h"

#include <QCoroTask>
#include <QString>
#include <memory>

namespace Ui {
class AboutPage;
}

// Fixed information about the application, the installed version and build, and a button
// that asks the update manifest for a newer build.
class AboutPage : public ContentPage {
    Q_OBJECT
public:
    static const QString TitleText;
    static const QString HeadlineText;
    static const QString TaglineText;
    static const QString PurposeHeadingText;
    static const QString PurposeLineText;
    static const QString EncryptionHeadingText;
    static const QString EncryptionLineText;
    static const QString PrivacyHeadingText;
    static const QString PrivacyLine1Text;
    static const QString PrivacyLine2Text;
    static const QString PrivacyLine3Text;
    static const QString ExchangeHeadingText;
    static const QString ExchangeLineText;
    static const QString VersionHeadingText;
    static const QString UpdatesHeadingText;
    static const QString UpdatesLineText;

    // The version label: VersionPrefix + version + BuildConnector + build + VersionSuffix.
    // BuildConnector also stands between version and build in the start-up update alert.
    static const QString VersionPrefix;
    static const QString BuildConnector;
    static const QString VersionSuffix;

    static const QString CheckUpdateText;
    static const QString ProgressText;
    static const QString UpToDateText;
    // The status line and the alert of a newer build: prefix + version + ResultConnector +
    // build + suffix (the alert then adds the release notes).
    static const QString UpdatePrefix;
    static const QString ResultConnector;
    static const QString UpdateSuffix;
    static const QString AlertTitle;
    static const QString AlertPrefix;
    static const QString AlertSuffix;
    static const QString AlertAcceptText;
    static const QString AlertCancelText;
    static const QString ErrorPrefix;

    AboutPage();
    ~AboutPage() override;

private:
    QCoro::Task<> OnCheckUpdateClicked();
    QCoro::Task<> OnBackClicked();

    std::unique_ptr<Ui::AboutPage> ui;
    PageActions _actions;
};
