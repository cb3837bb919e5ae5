#pragma once

#include "services/IContactExchange.h"

#include <QList>
#include <QString>
#include <optional>

// A transport a test drives: its two flags, the answer of a start, an error reported inside
// the start; it records every call and keeps the callbacks of the last start so that the test
// can deliver cards and errors (on the main thread, as a real transport must).
class FakeContactExchange : public IContactExchange {
public:
    bool Supported = true;
    bool Enabled = true;
    bool StartAnswer = true;
    std::optional<QString> StartError;

    int StartCount = 0;
    int StopReceivingCount = 0;
    int StopSendingCount = 0;
    QList<ContactCard> Sent;

    bool IsSupported() const override { return Supported; }
    bool IsEnabled() const override { return Enabled; }
    QString TransportName() const override { return QStringLiteral("Test transport"); }

    QCoro::Task<bool> StartReceivingAsync(CardCallback onCardReceived,
                                          ErrorCallback onError) override {
        ++StartCount;
        _onCard = std::move(onCardReceived);
        _onError = std::move(onError);
        if (StartError && _onError) {
            _onError(*StartError);
        }
        co_return StartAnswer;
    }
    void StopReceiving() override { ++StopReceivingCount; }
    QCoro::Task<> SendAsync(ContactCard card) override {
        Sent.append(card);
        co_return;
    }
    void StopSending() override { ++StopSendingCount; }

    // As the transport would from the last start; false when nothing was started.
    bool DeliverCard(const ContactCard& card) {
        if (!_onCard) {
            return false;
        }
        _onCard(card);
        return true;
    }
    bool ReportError(const QString& message) {
        if (!_onError) {
            return false;
        }
        _onError(message);
        return true;
    }

private:
    CardCallback _onCard;
    ErrorCallback _onError;
};
