#pragma once

#include "model/ContactCard.h"

#include <QCoroTask>
#include <QString>
#include <functional>

// A transport that hands contact cards to another device without a QR code. Implementations
// invoke both callbacks on the main thread; the stops must be harmless when nothing runs.
class IContactExchange {
public:
    using CardCallback = std::function<void(const ContactCard&)>;
    using ErrorCallback = std::function<void(const QString&)>;

    virtual ~IContactExchange() = default;

    // The device can use this transport at all.
    virtual bool IsSupported() const = 0;
    // The transport is switched on and usable now.
    virtual bool IsEnabled() const = 0;
    virtual QString TransportName() const = 0;
    // Answers whether receiving has started; a failed start is reported through onError
    // as well, so that the receiver can show the reason.
    virtual QCoro::Task<bool> StartReceivingAsync(CardCallback onCardReceived,
                                                  ErrorCallback onError) = 0;
    virtual void StopReceiving() = 0;
    virtual QCoro::Task<> SendAsync(ContactCard card) = 0;
    virtual void StopSending() = 0;
};
