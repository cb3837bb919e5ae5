#pragma once

#include "services/IContactExchange.h"

// The transport of a device that has none: not supported, not enabled; receiving reports
// ErrorText and does not start, sending completes at once without effect.
class NullContactExchange : public IContactExchange {
public:
    static constexpr QStringView TransportNameText = u"None";
    static constexpr QStringView ErrorText =
        u"Exchanging contacts without a QR code is not available on this device.";

    NullContactExchange() = default;

    bool IsSupported() const override { return false; }
    bool IsEnabled() const override { return false; }
    QString TransportName() const override;
    // Calls onError (when given) once, before the task is returned, and answers false.
    QCoro::Task<bool> StartReceivingAsync(CardCallback onCardReceived,
                                          ErrorCallback onError) override;
    void StopReceiving() override {}
    QCoro::Task<> SendAsync(ContactCard card) override;
    void StopSending() override {}
};
