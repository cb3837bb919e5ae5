/*
 * Shows a contact's name and key, read from the route's query, as a QR code. OnAppearing checks
 * both values, builds the card text and asks QrImageService for an image at PixelsPerModule.
 * ShowCode then keeps a grayscale copy in _code, while ShowError clears it and hides the frame and
 * hint. FitCode redraws from _code after ShowCode and on every resize of the scroll view, which
 * the page watches through its event filter. When _code is null, FitCode does nothing.
 */
#include "pages/ContactQrPage/ContactQrPage.h"

#include "model/ContactCard.h"
#include "pages/PageColors.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/QrImageService.h"
#include "toolkit/ConnectHandler.h"
#include "ui_ContactQrPage.h"

#include <QEvent>
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>
#include <exception>

const QString ContactQrPage::TitleText = QStringLiteral("Contact QR code");
const QString ContactQrPage::HeadingText = QStringLiteral("Contact card");
const QString ContactQrPage::HintText =
    QStringLiteral("Let the other device scan this code. Anyone who sees it can read the key.");
const QString ContactQrPage::MissingCardText =
    QStringLiteral("There is no card to show: the name or the key is missing.");
const QString ContactQrPage::ErrorPrefix = QStringLiteral("The QR code could not be made: ");

ContactQrPage::ContactQrPage() : ui(std::make_unique<Ui::ContactQrPage>()) {
    ui->setupUi(this);
    _actions = PageActions(this, ui->StatusLabel);
    SetTitle(TitleText);
    SetBackgroundColor(QColor(PageColors::Background));
    ui->HeadingLabel->setText(HeadingText);
    ui->HintLabel->setText(HintText);
    ui->BackButton->setText(SharedTexts::BackText);
    ConnectHandler(ui->BackButton, &QPushButton::clicked, this, &ContactQrPage::OnBackClicked);
    SetCancelButton(ui->BackButton);
    // The scroll view's width, not the content's, so that a larger code cannot feed back.
    ui->ContentScroll->installEventFilter(this);
}

ContactQrPage::~ContactQrPage() = default;

void ContactQrPage::OnAppearing() {
    // Any std::exception raised while reading the query or building the image is shown after
    // ErrorPrefix, and the code is hidden.
    try {
        const QString name = Routes::QueryValue(ContactName);
        const QString key = Routes::QueryValue(ContactKey);
        if (name.isEmpty() || key.isEmpty()) {
            ShowError(MissingCardText);
            return;
        }
        ui->NameLabel->setText(SharedTexts::CardNamePrefix + name);
        const QString text = ContactCard::ToText({name, key});
        ShowCode(QrImageService::ToImageSource(text, PixelsPerModule).LoadImage());
    } catch (const std::exception& error) {
        ShowError(ErrorPrefix + QString::fromUtf8(error.what()));
    }
}

void ContactQrPage::ShowError(const QString& message) {
    HideCode();
    _actions.ShowStatus(message, StatusTone::Error);
}

// Without a code, the white frame and the scan hint would stand empty under the message.
void ContactQrPage::HideCode() {
    _code = QImage();
    ui->QrImage->clear();
    ui->QrFrame->hide();
    ui->HintLabel->hide();
}

void ContactQrPage::ShowCode(const QImage& code) {
    // The grayscale format stores one byte per pixel, and FitCode's scan-line sampling indexes
    // those bytes directly.
    _code = code.convertToFormat(QImage::Format_Grayscale8);
    ui->QrFrame->show();
    ui->HintLabel->show();
    FitCode();
}

bool ContactQrPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->ContentScroll && event->type() == QEvent::Resize) {
        FitCode();
    }
    return ContentPage::eventFilter(watched, event);
}

int ContactQrPage::AvailableSide() const {
    // Counted as if the scroll bar were shown, so that its coming and going changes nothing.
    const int bar = ui->ContentScroll->verticalScrollBar()->sizeHint().width();
    const int column = std::min(ui->ContentScroll->width() - bar, ui->ContentStack->maximumWidth());
    const QMargins page = ui->ContentLayout->contentsMargins();
    const QMargins frame = ui->QrFrameLayout->contentsMargins();
    return column - page.left() - page.right() - frame.left() - frame.right();
}

void ContactQrPage::FitCode() {
    if (_code.isNull()) {
        return;
    }
    // A 330-pixel image is 33 modules. Since 33 × 3 = 99 fits in 280, it is smoothly scaled into
    // the fixed square. A 100-module code would need 300 and takes the whole-pixel path.
    const int modules = _code.width() / PixelsPerModule;
    if (modules * ReadablePixelsPerModule <= ImageSide) {
        ui->QrImage->setFixedSize(ImageSide, ImageSide);
        ui->QrImage->setPixmap(QPixmap::fromImage(
            _code.scaled(ImageSide, ImageSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        return;
    }
    // Whole pixels per module, sharp edges. The frame's white padding is quiet zone too: of the
    // code's own four modules, only what the padding does not already give is drawn.
    const int padding = ui->QrFrameLayout->contentsMargins().left();
    // trimOf gives how many quiet-zone pixels each side loses. With four quiet modules, 3 pixels
    // per module and a 16-pixel padding, that is min(12, 16) = 12.
    const auto trimOf = [&](int pixels) {
        return std::min(QrImageService::QuietZoneModules * pixels, padding);
    };
    const auto sideOf = [&](int pixels) { return modules * pixels - 2 * trimOf(pixels); };
    const int available = AvailableSide();
    // The loop grows the module size while the next size still fits, so pixels ends at the largest
    // size that fits and never goes below 1. With 100 modules and 316 available, 3 gives 300 - 24
    // = 276 and 4 gives 400 - 32 = 368, so pixels stays at 3.
    int pixels = 1;
    while (sideOf(pixels + 1) <= available) {
        ++pixels;
    }
    const int trim = trimOf(pixels);
    const int side = sideOf(pixels);
    QImage drawn(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y) {
        // Each target row maps to its module, counted from the untrimmed edge, and reads that
        // module's centre row in _code. With 3 pixels per module and trim 12, y = 0 gives module 4
        // and source row 4 × 10 + 5 = 45.
        const uchar* source =
            _code.constScanLine(((y + trim) / pixels) * PixelsPerModule + PixelsPerModule / 2);
        uchar* target = drawn.scanLine(y);
        for (int x = 0; x < side; ++x) {
            target[x] = source[((x + trim) / pixels) * PixelsPerModule + PixelsPerModule / 2];
        }
    }
    // The label is never smaller than the ImageSide square, whichever path drew the code.
    const int box = std::max(ImageSide, side);
    ui->QrImage->setFixedSize(box, box);
    ui->QrImage->setPixmap(QPixmap::fromImage(drawn));
}

QCoro::Task<> ContactQrPage::OnBackClicked() {
    co_await _actions.GoToAsync(Routes::Back);
}
