#include "pages/SendContactPage/SendContactPage.h"

#include "model/ContactCard.h"
#include "pages/ExchangeStatus.h"
#include "pages/PageActions.h"
#include "pages/Routes.h"
#include "pages/ShareAddress.h"
#include "pages/SharedTexts.h"
#include "services/IContactExchange.h"
#include "ui_SendContactPage.h"

#include <QPointer>
#include <exception>
#include <optional>

const QString SendContactPage::TitleText = QStringLiteral("Send contact");
const QString SendContactPage::SymbolText = QStringLiteral("\U0001F4E1");
const QString SendContactPage::HeadingText = QStringLiteral("Send contact card");
const QString SendContactPage::InitialStatusText = QStringLiteral("Getting ready to send...");
const QString SendContactPage::ExplanationText =
    QStringLiteral("Keep this page open and hold the other device close. It receives the card "
                   "on its receive page.");
const QString SendContactPage::NotEnabledText =
    QStringLiteral("Switch the transport on to send contacts.");
const QString SendContactPage::SentText =
    QStringLiteral("Card offered. Waiting for the other device...");
const QString SendContactPage::MissingCardText =
    QStringLiteral("There is no card to send: the name or the key is missing.");

SendContactPage::SendContactPage(std::shared_ptr<IContactExchange> exchange)
    : ui(std::make_unique<Ui::SendContactPage>()) {
    ui->setupUi(this);
    SetTitle(TitleText);
    SetBackgroundColor(QColor(QStringLiteral("#0A1A0A")));
    ui->SymbolLabel->setText(SymbolText);
    ui->HeadingLabel->setText(HeadingText);
    ui->StatusLabel->setText(InitialStatusText);
    ui->ExplanationLabel->setText(ExplanationText);
    ui->CancelButton->setText(SharedTexts::CancelText);
    connect(ui->CancelButton, &QPushButton::clicked, this, &SendContactPage::OnCancelClicked);
    SetCancelButton(ui->CancelButton);
    _exchange = std::move(exchange);
}

SendContactPage::~SendContactPage() = default;

void SendContactPage::OnAppearing() {
    AppearingAsync();
}

void SendContactPage::OnDisappearing() {
    _exchange->StopSending();
}

void SendContactPage::OnCancelClicked() {
    CancelClickedAsync();
}

QCoro::Task<> SendContactPage::AppearingAsync() {
    QPointer<SendContactPage> self(this);
    const std::shared_ptr<IContactExchange> exchange = _exchange;
    if (const std::optional<QString> unavailable =
            ExchangeUnavailableText(*exchange, NotEnabledText)) {
        ShowError(*unavailable);
        co_return;
    }
    const QString name = SharedValue(_contactName);
    const QString key = SharedValue(_contactKey);
    if (name.isEmpty() || key.isEmpty()) {
        ShowError(MissingCardText);
        co_return;
    }
    ui->NameLabel->setText(SharedTexts::CardNamePrefix + name);
    QString failure;
    try {
        const ContactCard card{name, key};
        co_await exchange->SendAsync(card);
        if (!self) {
            co_return;
        }
        // The offer stays open: the colour and the running indicator stay as they are.
        ui->StatusLabel->setText(SentText);
        co_return;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (self) {
        ShowError(SharedTexts::FailurePrefix + failure);
    }
}

QCoro::Task<> SendContactPage::CancelClickedAsync() {
    QPointer<SendContactPage> self(this);
    _exchange->StopSending();
    const QString address = Routes::Back;
    const std::optional<QString> failure = co_await TryGoToAsync(address);
    if (failure && self) {
        ShowError(SharedTexts::FailurePrefix + *failure);
    }
}

void SendContactPage::ShowError(const QString& message) {
    ShowExchangeStatus(ui->StatusLabel, message, SharedTexts::ErrorColorText);
    ui->BusyIndicator->SetIsRunning(false);
}
