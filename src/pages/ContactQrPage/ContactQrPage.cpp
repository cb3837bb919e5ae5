#include "pages/ContactQrPage/ContactQrPage.h"

#include "model/ContactCard.h"
#include "pages/PageColors.h"
#include "pages/Routes.h"
#include "pages/ShareAddress.h"
#include "pages/SharedTexts.h"
#include "services/QrImageService.h"
#include "ui_ContactQrPage.h"

#include <QPixmap>
#include <QPointer>
#include <exception>
#include <optional>

const QString ContactQrPage::TitleText = QStringLiteral("Contact QR code");
const QString ContactQrPage::HeadingText = QStringLiteral("Contact card");
const QString ContactQrPage::HintText =
    QStringLiteral("Let the other device scan this code. Anyone who sees it can read the key.");
const QString ContactQrPage::MissingCardText =
    QStringLiteral("There is no card to show: the name or the key is missing.");
const QString ContactQrPage::ErrorPrefix = QStringLiteral("The QR code could not be made: ");

ContactQrPage::ContactQrPage() : ui(std::make_unique<Ui::ContactQrPage>()) {
    ui->setupUi(this);
    _actions = PageActions(this, ui->StatusLabel, StatusLook::FromForm());
    SetTitle(TitleText);
    SetBackgroundColor(QColor(PageColors::Background));
    ui->HeadingLabel->setText(HeadingText);
    ui->HintLabel->setText(HintText);
    ui->BackButton->setText(SharedTexts::BackText);
    connect(ui->BackButton, &QPushButton::clicked, this, &ContactQrPage::OnBackClicked);
    SetCancelButton(ui->BackButton);
}

ContactQrPage::~ContactQrPage() = default;

void ContactQrPage::OnAppearing() {
    try {
        const QString name = SharedValue(ContactName);
        const QString key = SharedValue(ContactKey);
        if (name.isEmpty() || key.isEmpty()) {
            ShowError(MissingCardText);
            return;
        }
        ui->NameLabel->setText(SharedTexts::CardNamePrefix + name);
        const QString text = ContactCard::ToText({name, key});
        const QImage image = QrImageService::ToImageSource(text, PixelsPerModule).LoadImage();
        ui->QrImage->setPixmap(QPixmap::fromImage(
            image.scaled(ImageSide, ImageSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } catch (const std::exception& error) {
        ShowError(ErrorPrefix + QString::fromUtf8(error.what()));
    }
}

void ContactQrPage::ShowError(const QString& message) {
    _actions.ShowStatus(message, StatusTone::Error);
}

QCoro::Task<> ContactQrPage::OnBackClicked() {
    co_await _actions.GoToAsync(Routes::Back);
}
