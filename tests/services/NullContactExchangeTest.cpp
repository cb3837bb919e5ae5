/*
 * Checks the do-nothing contact exchange both through its interface and as a concrete object. It
 * reports itself as unsupported and disabled. Each receive start calls the error callback once
 * with its fixed text and returns an already finished task that yields false. Sends also complete
 * at once, whatever order the stop calls come in.
 */
#include "services/NullContactExchange.h"
#include "TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Records every callback in the order it arrives.
struct Recorder {
    QStringList Events;
    // The lambdas capture this, so the recorder must outlive every call that can still invoke
    // them; here each task is already finished before the test returns.
    IContactExchange::CardCallback OnCard() {
        return
            [this](const ContactCard& card) { Events.append(QStringLiteral("card:") + card.Name); };
    }
    IContactExchange::ErrorCallback OnError() {
        return [this](const QString& text) { Events.append(QStringLiteral("error:") + text); };
    }
};

} // namespace

TEST(NullContactExchangeTest, IsNeitherSupportedNorEnabled) {
    const std::shared_ptr<IContactExchange> exchange = std::make_shared<NullContactExchange>();
    EXPECT_FALSE(exchange->IsSupported());
    EXPECT_FALSE(exchange->IsEnabled());
    EXPECT_FALSE(exchange->TransportName().trimmed().isEmpty());
}

TEST(NullContactExchangeTest, ReportsItsErrorOnceBeforeTheTaskIsReturned) {
    const std::shared_ptr<IContactExchange> exchange = std::make_shared<NullContactExchange>();
    Recorder recorder;
    auto task = exchange->StartReceivingAsync(recorder.OnCard(), recorder.OnError());
    const QString error = QStringLiteral("error:") + NullContactExchange::ErrorText.toString();
    // The error arrives during StartReceivingAsync itself, before the task is awaited, so running
    // the task afterwards must add no second event.
    EXPECT_EQ(recorder.Events, QStringList{error});
    EXPECT_TRUE(task.isReady());
    EXPECT_FALSE(RunSync(std::move(task)));
    EXPECT_EQ(recorder.Events, QStringList{error});
    EXPECT_GT(NullContactExchange::ErrorText.size(), 0);

    // A second start reports again, once more.
    EXPECT_FALSE(RunSync(exchange->StartReceivingAsync(recorder.OnCard(), recorder.OnError())));
    EXPECT_EQ(recorder.Events, (QStringList{error, error}));
}

TEST(NullContactExchangeTest, WithoutAnErrorCallbackOnlyAnswersNo) {
    NullContactExchange exchange;
    Recorder recorder;
    // A null error callback is accepted: the start still yields false, and the card callback is
    // never called.
    auto task = exchange.StartReceivingAsync(recorder.OnCard(), nullptr);
    EXPECT_TRUE(task.isReady());
    EXPECT_FALSE(RunSync(std::move(task)));
    EXPECT_TRUE(recorder.Events.isEmpty());
    EXPECT_FALSE(RunSync(exchange.StartReceivingAsync(nullptr, nullptr)));
}

TEST(NullContactExchangeTest, SendingAndStoppingCompleteAtOnceInAnyOrder) {
    NullContactExchange exchange;
    exchange.StopSending();
    exchange.StopReceiving();
    for (int i = 0; i < 3; ++i) {
        auto task = exchange.SendAsync({QStringLiteral("Ann"), QStringLiteral("k3y")});
        EXPECT_TRUE(task.isReady());
        EXPECT_NO_THROW(RunSync(std::move(task)));
        exchange.StopReceiving();
        exchange.StopSending();
        exchange.StopSending();
    }
    EXPECT_TRUE(exchange.SendAsync({}).isReady());
}
