/*
 * Builds the About page: fixed labels are filled from the static texts, the installed version and
 * build are written once, and two buttons are wired, one for the update check and one for going
 * back. The update check is a coroutine. It shows a progress status, asks UpdateService for a
 * newer build, then shows either the up-to-date status or a notice followed by an alert with the
 * release notes. If the user accepts, it opens the download address. After every co_await it tests
 * a QPointer to the page, because the page may be destroyed while the coroutine is suspended. A
 * caught failure becomes one error status, shown only after the try block.
 */
#include "pages/AboutPage/AboutPage.h"

#include "core/PrintableText.h"
#include "device/AppInfo.h"
#include "device/Launcher.h"
#include "model/UpdateInfo.h"
#include "pages/PageColors.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/UpdateService.h"
#include "toolkit/ConnectHandler.h"
#include "toolkit/DisabledWhileRunning.h"
#include "ui_AboutPage.h"

#include <QPointer>
#include <QUrl>
#include <exception>
#include <optional>

const QString AboutPage::TitleText = QStringLiteral("About");
const QString AboutPage::HeadlineText = QStringLiteral("About Tovrani");
const QString AboutPage::TaglineText =
    QStringLiteral("Private messages for the people you trust, over any channel.");
const QString AboutPage::PurposeHeadingText = QStringLiteral("What it does");
const QString AboutPage::PurposeLineText = QStringLiteral(
    "Encrypts a text for a chosen contact, so that you can send it by any messenger.");
const QString AboutPage::EncryptionHeadingText = QStringLiteral("Encryption");
const QString AboutPage::EncryptionLineText = QStringLiteral(
    "AES-256 with a random IV for every message, under a key derived from the contact's key.");
const QString AboutPage::PrivacyHeadingText = QStringLiteral("Your data");
const QString AboutPage::PrivacyLine1Text =
    QStringLiteral("Contacts and keys stay on this device, in a password-protected vault.");
const QString AboutPage::PrivacyLine2Text =
    QStringLiteral("A PIN guards the application each time it is opened.");
const QString AboutPage::PrivacyLine3Text =
    QStringLiteral("Messages are never stored or sent by the application itself.");
const QString AboutPage::ExchangeHeadingText = QStringLiteral("Key exchange");
const QString AboutPage::ExchangeLineText = QStringLiteral(
    "Exchange keys face to face: one device shows a QR code, the other reads it with its "
    "camera.");
const QString AboutPage::VersionHeadingText = QStringLiteral("Version");
const QString AboutPage::UpdatesHeadingText = QStringLiteral("Updates");
const QString AboutPage::UpdatesLineText = QStringLiteral(
    "The update check only fetches a small manifest; it sends no contacts, keys or messages.");

const QString AboutPage::VersionPrefix = QStringLiteral("Version ");
const QString AboutPage::BuildConnector = QStringLiteral(" (build ");
const QString AboutPage::VersionSuffix = QStringLiteral(")");

const QString AboutPage::CheckUpdateText = QStringLiteral("Check for updates");
const QString AboutPage::ProgressText = QStringLiteral("Checking for updates\u2026");
const QString AboutPage::UpToDateText = QStringLiteral("You have the latest version.");
const QString AboutPage::UpdatePrefix = QStringLiteral("Update available: ");
const QString AboutPage::ResultConnector = QStringLiteral(", build ");
const QString AboutPage::UpdateSuffix = QStringLiteral(".");
const QString AboutPage::AlertTitle = QStringLiteral("Update available");
const QString AboutPage::AlertPrefix = QStringLiteral("Tovrani ");
const QString AboutPage::AlertSuffix = QStringLiteral(" is ready to download.\n\n");
const QString AboutPage::AlertAcceptText = QStringLiteral("Download");
const QString AboutPage::AlertCancelText = QStringLiteral("Later");
const QString AboutPage::ErrorPrefix = QStringLiteral("Update check failed: ");

AboutPage::AboutPage() : ui(std::make_unique<Ui::AboutPage>()) {
    ui->setupUi(this);
    // Built after setupUi, because the status label it writes to only exists once the generated
    // form has created it.
    _actions = PageActions(this, ui->UpdateStatusLabel);
    SetTitle(TitleText);
    SetBackgroundColor(QColor(PageColors::Background));
    ui->HeadlineLabel->setText(HeadlineText);
    ui->TaglineLabel->setText(TaglineText);
    ui->PurposeHeadingLabel->setText(PurposeHeadingText);
    ui->PurposeLineLabel->setText(PurposeLineText);
    ui->EncryptionHeadingLabel->setText(EncryptionHeadingText);
    ui->EncryptionLineLabel->setText(EncryptionLineText);
    ui->PrivacyHeadingLabel->setText(PrivacyHeadingText);
    ui->PrivacyLine1Label->setText(PrivacyLine1Text);
    ui->PrivacyLine2Label->setText(PrivacyLine2Text);
    ui->PrivacyLine3Label->setText(PrivacyLine3Text);
    ui->ExchangeHeadingLabel->setText(ExchangeHeadingText);
    ui->ExchangeLineLabel->setText(ExchangeLineText);
    ui->VersionHeadingLabel->setText(VersionHeadingText);
    ui->UpdatesHeadingLabel->setText(UpdatesHeadingText);
    ui->UpdatesLineLabel->setText(UpdatesLineText);
    ui->CheckUpdateButton->setText(CheckUpdateText);
    ui->BackButton->setText(SharedTexts::BackText);
    // Read once: the label is not updated afterwards.
    ui->VersionLabel->setText(VersionPrefix + AppInfo::VersionString() + BuildConnector +
                              AppInfo::BuildString() + VersionSuffix);
    ConnectHandler(ui->CheckUpdateButton, &QPushButton::clicked, this,
                   &AboutPage::OnCheckUpdateClicked);
    ConnectHandler(ui->BackButton, &QPushButton::clicked, this, &AboutPage::OnBackClicked);
    SetCancelButton(ui->BackButton);
}

AboutPage::~AboutPage() = default;

QCoro::Task<> AboutPage::OnCheckUpdateClicked() {
    // The QPointer turns null if the page is destroyed during a suspension. Each check of it comes
    // before any member or ui field is touched again.
    QPointer<AboutPage> self(this);
    // Disabled for the whole check, the alert and the hand-over included, so that a second
    // tap cannot start a second request.
    const DisabledWhileRunning disabled(ui->CheckUpdateButton);
    _actions.ShowStatus(ProgressText, StatusTone::Normal);
    // The failure is only recorded inside the catch. It is shown after the try, so that the
    // destroyed-page test runs first, even when the exception comes after a suspension.
    QString failure;
    bool failed = false;
    try {
        // A fresh service is built for each click and dropped when the check ends.
        UpdateService service(UpdateService::AppAddressPart);
        const std::optional<UpdateInfo> info = co_await service.CheckForUpdateAsync();
        if (!self) {
            co_return;
        }
        // An empty answer from the service is reported as up to date.
        if (!info) {
            _actions.ShowStatus(UpToDateText, StatusTone::Success);
        } else {
            // The version and the notes are the server's words.
            const QString versionAndBuild = PrintableText::Line(info->Version.value_or(QString())) +
                                            ResultConnector + QString::number(info->Build);
            // For version "2.1" and build 42 the status reads "Update available: 2.1, build 42."
            // and the alert starts with "Tovrani 2.1, build 42 is ready to download." followed by
            // a blank line and the notes.
            _actions.ShowStatus(UpdatePrefix + versionAndBuild + UpdateSuffix, StatusTone::Notice);
            const QString message = AlertPrefix + versionAndBuild + AlertSuffix +
                                    PrintableText::Lines(info->ReleaseNotes);
            // The coroutine waits here for the user's choice while the button stays disabled.
            const bool accepted =
                co_await DisplayAlertAsync(AlertTitle, message, AlertAcceptText, AlertCancelText);
            if (!self) {
                co_return;
            }
            // Declining, or an absent or empty address, skips the download. The notice status then
            // stays as the last word.
            if (accepted && info->DownloadUrl && !info->DownloadUrl->isEmpty()) {
                // An address that is no https web address fails the check, saying so.
                const QUrl address = UpdateService::ToDownloadAddress(*info->DownloadUrl);
                // Whether the system opened it is not read.
                co_await Launcher::Default().OpenAsync(address);
                if (!self) {
                    co_return;
                }
            }
        }
    } catch (const std::exception& error) {
        failed = true;
        // The exception text is read as UTF-8 and cleaned for one line only when it is shown.
        failure = QString::fromUtf8(error.what());
    }
    // Reached both after success and after a caught failure. An exception thrown after the page
    // was destroyed must not touch _actions.
    if (!self) {
        co_return;
    }
    if (failed) {
        // A failure may carry the server's words, such as its reason for a failing status.
        _actions.ShowStatus(ErrorPrefix + PrintableText::Line(failure), StatusTone::Error);
    }
}

QCoro::Task<> AboutPage::OnBackClicked() {
    // Leaves through the shared back route; the page does nothing further afterwards.
    co_await _actions.GoToAsync(Routes::Back);
}
