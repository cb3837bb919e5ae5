/*
 * Offers one contact's card over the contact exchange on each appearing and stops offering on
 * disappearing and on cancel. AppearingAsync checks that the exchange can be used, then that the
 * route gave both a name and a key, and only then sends. A failed check or send shows an error and
 * stops the busy indicator, while a send that succeeds leaves it running because the offer stays
 * open. The exchange pointer is copied into the coroutine so that it lives across the await.
 */
#include "pages/SendContactPage/SendContactPage.h"

#include "model/ContactCard.h"
#include "pages/ExchangeUnavailableText.h"
#include "pages/PageColors.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/IContactExchange.h"
#include "toolkit/ConnectHandler.h"
#include "toolkit/StartDetached.h"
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
    _actions = PageActions(this, ui->StatusLabel);
    SetTitle(TitleText);
    SetBackgroundColor(QColor(PageColors::Background));
    ui->SymbolLabel->setText(SymbolText);
    ui->HeadingLabel->setText(HeadingText);
    _actions.ShowStatus(InitialStatusText);
    ui->ExplanationLabel->setText(ExplanationText);
    ui->CancelButton->setText(SharedTexts::CancelText);
    ConnectHandler(ui->CancelButton, &QPushButton::clicked, this,
                   &SendContactPage::OnCancelClicked);
    SetCancelButton(ui->CancelButton);
    _exchange = std::move(exchange);
}

SendContactPage::~SendContactPage() = default;

void SendContactPage::OnAppearing() {
    StartDetached(AppearingAsync(), QStringLiteral("Showing the send page"));
}

void SendContactPage::OnDisappearing() {
    // This runs whether the send succeeded, failed or never started.
    _exchange->StopSending();
}

QCoro::Task<> SendContactPage::AppearingAsync() {
    QPointer<SendContactPage> self(this);
    // The copy keeps the exchange alive across the await even if the page is destroyed meanwhile.
    const std::shared_ptr<IContactExchange> exchange = _exchange;
    // An answer means the exchange cannot be used now. Its text is shown as an error, and nothing
    // is sent.
    if (const std::optional<QString> unavailable =
            ExchangeUnavailableText(*exchange, NotEnabledText)) {
        _actions.ShowStatus(*unavailable, StatusTone::Error);
        ui->BusyIndicator->SetIsRunning(false);
        co_return;
    }
    // The properties hold the values as the route gave them, so they are read through
    // Routes::QueryValue.
    const QString name = Routes::QueryValue(_contactName);
    const QString key = Routes::QueryValue(_contactKey);
    // A card needs both parts. An empty name or key stops here.
    if (name.isEmpty() || key.isEmpty()) {
        _actions.ShowStatus(MissingCardText, StatusTone::Error);
        ui->BusyIndicator->SetIsRunning(false);
        co_return;
    }
    ui->NameLabel->setText(SharedTexts::CardNamePrefix + name);
    QString failure;
    // An exception from building the card or from the send lands in the catch. Its text is kept
    // and shown only if the page still exists.
    try {
        const ContactCard card{name, key};
        co_await exchange->SendAsync(card);
        // The send may finish after the page is gone.
        if (!self) {
            co_return;
        }
        // The offer stays open: the running indicator stays as it is.
        self->_actions.ShowStatus(SentText);
        co_return;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (self) {
        _actions.ShowFailure(failure);
        ui->BusyIndicator->SetIsRunning(false);
    }
}

QCoro::Task<> SendContactPage::OnCancelClicked() {
    QPointer<SendContactPage> self(this);
    _exchange->StopSending();
    // When navigation back fails, the page stays, but the offer was already stopped above, so the
    // indicator is stopped to match.
    if (!co_await _actions.GoToAsync(Routes::Back) && self) {
        ui->BusyIndicator->SetIsRunning(false);
    }
}
