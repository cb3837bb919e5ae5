/*
 * Runs the scan page. Each appearing asks for the camera permission and starts detection only when
 * it is granted. The camera view's decoding thread parses the first QR result into a contact card
 * and posts the first parsed card to the main thread, which fills the result panel. _busy is
 * shared by the decoding thread and the page; nothing here clears it, so a page object shows at
 * most one card. Detection stops on disappearing, once a card is read and on back. Saving hands
 * the card and the name in the entry to SaveReceivedCardAsync.
 */
#include "pages/ScanContactPage/ScanContactPage.h"

#include "device/CameraPermission.h"
#include "device/MainThread.h"
#include "pages/PageColors.h"
#include "pages/Routes.h"
#include "pages/SaveReceivedCardAsync.h"
#include "pages/SharedTexts.h"
#include "services/VaultService.h"
#include "toolkit/ConnectHandler.h"
#include "toolkit/StartDetached.h"
#include "ui_ScanContactPage.h"

#include <QPointer>
#include <exception>
#include <optional>

const QString ScanContactPage::TitleText = QStringLiteral("Scan contact");
const QString ScanContactPage::ScanHintText =
    QStringLiteral("Hold the QR code of the other device in front of the camera.");
const QString ScanContactPage::CardReadText =
    QStringLiteral("Card read. Check the name, then save the contact.");
const QString ScanContactPage::CameraRefusedText =
    QStringLiteral("The camera cannot be used, so no card can be read.");
const QString ScanContactPage::LockedMessage =
    QStringLiteral("Open the vault first; the card was not saved.");
const QString ScanContactPage::NotePrefix = QStringLiteral("Scanned on ");
const QString ScanContactPage::DecoderCharacterSet = QStringLiteral("UTF-8");

ScanContactPage::ScanContactPage(std::shared_ptr<VaultService> vault)
    : ui(std::make_unique<Ui::ScanContactPage>()) {
    ui->setupUi(this);
    // The actions are bound to this page and its status line; the coroutines below copy them.
    _actions = PageActions(this, ui->StatusLabel);
    SetTitle(TitleText);
    SetBackgroundColor(QColor(PageColors::Background));
    _actions.ShowStatus(ScanHintText);
    ui->CardHeadingLabel->setText(SharedTexts::ReceivedCardHeading);
    ui->NameCaptionLabel->setText(SharedTexts::NameCaption);
    ui->SaveButton->setText(SharedTexts::SaveCardText);
    ui->CancelButton->setText(SharedTexts::BackText);
    // Direct: the handler runs on the decoding thread and posts what it found.
    connect(ui->CameraView, &CameraBarcodeReaderView::BarcodesDetected, this,
            &ScanContactPage::OnBarcodesDetected, Qt::DirectConnection);
    ConnectHandler(ui->SaveButton, &QPushButton::clicked, this, &ScanContactPage::OnSaveClicked);
    ConnectHandler(ui->CancelButton, &QPushButton::clicked, this,
                   &ScanContactPage::OnCancelClicked);
    SetCancelButton(ui->CancelButton);
    _vault = std::move(vault);

    // The decoder is asked for QR codes only and one result per frame. It decodes text in
    // DecoderCharacterSet when a code names no character set.
    BarcodeReaderOptions options;
    options.Formats = BarcodeFormat::QrCode;
    options.AutoRotate = true;
    options.TryHarder = true;
    options.TryInverted = false;
    options.Multiple = false;
    options.UseCode39ExtendedMode = false;
    options.CharacterSet = DecoderCharacterSet;
    ui->CameraView->SetOptions(options);
}

ScanContactPage::~ScanContactPage() {
    // The detection handler runs on the view's thread: it ends before this page does.
    ui->CameraView->Stop();
}

void ScanContactPage::OnAppearing() {
    // The coroutine runs unawaited; the text names it for StartDetached.
    StartDetached(AppearingAsync(), QStringLiteral("Showing the scan page"));
}

void ScanContactPage::OnDisappearing() {
    // Detection is switched off on every leave. The next appearing checks the permission again
    // before switching it back on.
    ui->CameraView->SetIsDetecting(false);
}

namespace {
// The camera's permission, asked for when it is not granted yet.
QCoro::Task<PermissionStatus> CameraPermissionAsync() {
    // The status is checked first, so a granted permission never leads to a request.
    const PermissionStatus status = co_await CameraPermission::Default().CheckStatusAsync();
    if (status == PermissionStatus::Granted) {
        co_return status;
    }
    co_return co_await CameraPermission::Default().RequestAsync();
}
} // namespace

QCoro::Task<> ScanContactPage::AppearingAsync() {
    // The page may be destroyed while the permission is awaited; self turns null then and nothing
    // is touched.
    QPointer<ScanContactPage> self(this);
    const PageActions actions = _actions;
    const std::optional<PermissionStatus> status =
        co_await actions.TryAsync(CameraPermissionAsync());
    if (!self) {
        co_return;
    }
    if (status == PermissionStatus::Granted) {
        ui->CameraView->SetIsDetecting(true);
        co_return;
    }
    // An empty status means the permission task gave no answer, and no refusal text is shown.
    // Denied, for example, shows CameraRefusedText, and in both cases detection is switched off.
    if (status) {
        actions.ShowStatus(CameraRefusedText, StatusTone::Error);
    }
    ui->CameraView->SetIsDetecting(false);
}

void ScanContactPage::OnBarcodesDetected(const BarcodeDetectionEventArgs& args) {
    // This is a cheap early exit before parsing, taken once a card is taken or when a batch has no
    // result.
    if (_busy.load() || args.Results.isEmpty()) {
        return;
    }
    // Only the first result is read. A code that is no card is ignored, and _busy stays false, so
    // scanning goes on.
    const std::optional<ContactCard> card = ContactCard::TryParse(args.Results.first().Value);
    if (!card) {
        return;
    }
    // One card per page: later detections, also of the same frame batch, are dropped.
    if (_busy.exchange(true)) {
        return;
    }
    // The card is copied into the lambda because args belongs to this call on the decoding thread.
    const ContactCard read = *card;
    MainThread::BeginInvokeOnMainThread(this, [this, read] { ShowScannedCard(read); });
}

void ScanContactPage::ShowScannedCard(const ContactCard& card) {
    // Detection is stopped here, on the main thread, because the decoding thread touches no view.
    ui->CameraView->SetIsDetecting(false);
    _scannedCard = card;
    ui->CardNameLabel->setText(SharedTexts::ReceivedCardNamePrefix + card.Name);
    // The entry starts with the card's name, while the label keeps that name whatever the user
    // types.
    ui->NameEntry->setText(card.Name);
    ui->ResultPanel->show();
    _actions.ShowStatus(CardReadText, StatusTone::Success);
}

QCoro::Task<> ScanContactPage::OnSaveClicked() {
    // A click before any card is read does nothing.
    if (!_scannedCard) {
        co_return;
    }
    // The name saved is the entry's text, so it may differ from card.Name.
    co_await SaveReceivedCardAsync(_actions, _vault, *_scannedCard, ui->NameEntry->text(),
                                   NotePrefix, LockedMessage);
}

QCoro::Task<> ScanContactPage::OnCancelClicked() {
    ui->CameraView->SetIsDetecting(false);
    co_await _actions.GoToAsync(Routes::Back);
}
