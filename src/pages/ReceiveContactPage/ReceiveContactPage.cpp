/*
 * Runs the receive page. Appearing starts the exchange's receiving in a detached coroutine and
 * hands it callbacks that hold only a QPointer to the page; disappearing and Cancel stop the
 * receiving. Each card that arrives replaces _receivedCard and fills the result panel and the name
 * entry. Save hands the held card and whatever name is in the entry to SaveReceivedCardAsync. An
 * unavailable transport, a start that answers false and a start that throws each stop the busy
 * indicator.
 */
#include "pages/ReceiveContactPage/ReceiveContactPage.h"

#include "pages/ExchangeUnavailableText.h"
#include "pages/PageColors.h"
#include "pages/Routes.h"
#include "pages/SaveReceivedCardAsync.h"
#include "pages/SharedTexts.h"
#include "services/IContactExchange.h"
#include "services/VaultService.h"
#include "toolkit/ConnectHandler.h"
#include "toolkit/StartDetached.h"
#include "ui_ReceiveContactPage.h"

#include <QPointer>
#include <exception>
#include <optional>

const QString ReceiveContactPage::TitleText = QStringLiteral("Receive contact");
const QString ReceiveContactPage::SymbolText = QStringLiteral("\U0001F4E5");
const QString ReceiveContactPage::HeadingText = QStringLiteral("Receive contact card");
const QString ReceiveContactPage::InitialStatusText =
    QStringLiteral("Waiting for a contact card...");
const QString ReceiveContactPage::ExplanationText =
    QStringLiteral("Keep this page open and hold the other device close while it sends a card "
                   "from its send page.");
const QString ReceiveContactPage::NotEnabledText =
    QStringLiteral("Switch the transport on to receive contacts.");
const QString ReceiveContactPage::CardReceivedText = QStringLiteral("Card received.");
const QString ReceiveContactPage::LockedMessage =
    QStringLiteral("Unlock the vault before saving a received contact.");
const QString ReceiveContactPage::NotePrefix = QStringLiteral("Received on ");

ReceiveContactPage::ReceiveContactPage(std::shared_ptr<IContactExchange> exchange,
                                       std::shared_ptr<VaultService> vault)
    : ui(std::make_unique<Ui::ReceiveContactPage>()) {
    ui->setupUi(this);
    // Made only after setupUi, because it needs ui->StatusLabel.
    _actions = PageActions(this, ui->StatusLabel);
    SetTitle(TitleText);
    SetBackgroundColor(QColor(PageColors::Background));
    ui->SymbolLabel->setText(SymbolText);
    ui->HeadingLabel->setText(HeadingText);
    // Shown in the normal tone, unlike the later messages, which use the success or error tone.
    _actions.ShowStatus(InitialStatusText);
    ui->ExplanationLabel->setText(ExplanationText);
    ui->CardHeadingLabel->setText(SharedTexts::ReceivedCardHeading);
    ui->NameCaptionLabel->setText(SharedTexts::NameCaption);
    ui->SaveButton->setText(SharedTexts::SaveCardText);
    ui->CancelButton->setText(SharedTexts::CancelText);
    ConnectHandler(ui->SaveButton, &QPushButton::clicked, this, &ReceiveContactPage::OnSaveClicked);
    ConnectHandler(ui->CancelButton, &QPushButton::clicked, this,
                   &ReceiveContactPage::OnCancelClicked);
    SetCancelButton(ui->CancelButton);
    _exchange = std::move(exchange);
    _vault = std::move(vault);
}

ReceiveContactPage::~ReceiveContactPage() = default;

void ReceiveContactPage::OnAppearing() {
    // The hook itself cannot await, so the start runs detached under this label.
    StartDetached(AppearingAsync(), QStringLiteral("Showing the receive page"));
}

void ReceiveContactPage::OnDisappearing() {
    // Runs on every hide, so leaving the page in any way, after a save or by going back, stops the
    // receiving.
    _exchange->StopReceiving();
}

QCoro::Task<> ReceiveContactPage::AppearingAsync() {
    QPointer<ReceiveContactPage> self(this);
    // The local shared_ptr keeps the exchange alive across the await, whatever happens to the
    // page.
    const std::shared_ptr<IContactExchange> exchange = _exchange;
    // When the transport cannot be used, the reason is shown as an error and receiving is never
    // started.
    if (const std::optional<QString> unavailable =
            ExchangeUnavailableText(*exchange, NotEnabledText)) {
        ShowStatus(*unavailable, true);
        ui->BusyIndicator->SetIsRunning(false);
        co_return;
    }
    // A transport may call back after the page is gone; the callbacks then do nothing.
    IContactExchange::CardCallback onCard = [self](const ContactCard& card) {
        if (self) {
            self->OnCardReceived(card);
        }
    };
    IContactExchange::ErrorCallback onError = [self](const QString& message) {
        if (self) {
            self->OnReceiveError(message);
        }
    };
    QString failure;
    try {
        const bool started = co_await exchange->StartReceivingAsync(onCard, onError);
        // The page closed while receiving was starting: nothing of it is touched.
        if (!self) {
            co_return;
        }
        if (!started) {
            // The reason has come through the error callback.
            ui->BusyIndicator->SetIsRunning(false);
        }
        co_return;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // The failure is shown after the catch and only while the page lives; ShowFailure puts the
    // failure prefix in front of it.
    if (self) {
        _actions.ShowFailure(failure);
        ui->BusyIndicator->SetIsRunning(false);
    }
}

void ReceiveContactPage::OnCardReceived(const ContactCard& card) {
    // Receiving goes on: a later card replaces this one, an edited name included.
    _receivedCard = card;
    ShowStatus(CardReceivedText, false);
    // The label keeps the name as received, while the entry below it can be edited before saving.
    ui->CardNameLabel->setText(SharedTexts::ReceivedCardNamePrefix + card.Name);
    ui->NameEntry->setText(card.Name);
    // Once a card has arrived, the panel stays visible for the later ones.
    ui->ResultPanel->show();
    ui->BusyIndicator->SetIsRunning(false);
}

void ReceiveContactPage::OnReceiveError(const QString& message) {
    ShowStatus(message, true);
}

QCoro::Task<> ReceiveContactPage::OnSaveClicked() {
    // A save before any card has arrived does nothing and shows nothing.
    if (!_receivedCard) {
        co_return;
    }
    // The entry text is passed untrimmed; SaveReceivedCardAsync trims it and rejects an empty
    // name.
    co_await SaveReceivedCardAsync(_actions, _vault, *_receivedCard, ui->NameEntry->text(),
                                   NotePrefix, LockedMessage);
}

QCoro::Task<> ReceiveContactPage::OnCancelClicked() {
    // Stopped at once, before the navigation is awaited.
    _exchange->StopReceiving();
    co_await _actions.GoToAsync(Routes::Back);
}

void ReceiveContactPage::ShowStatus(const QString& message, bool isError) {
    _actions.ShowStatus(message, isError ? StatusTone::Error : StatusTone::Success);
}
