#pragma once

#include "pages/SharedTexts.h"
#include "services/IContactExchange.h"

#include <QString>
#include <optional>

// What the send and receive pages show instead of starting when the transport cannot be used:
// the shared text when the device lacks it, the page's own text when it is switched off.
inline std::optional<QString> ExchangeUnavailableText(const IContactExchange& exchange,
                                                      const QString& notEnabledText) {
    if (!exchange.IsSupported()) {
        return SharedTexts::NotSupportedText;
    }
    if (!exchange.IsEnabled()) {
        return notEnabledText;
    }
    return std::nullopt;
}
