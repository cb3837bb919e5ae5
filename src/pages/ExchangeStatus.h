#pragma once

#include "pages/SharedTexts.h"
#include "services/IContactExchange.h"
#include "toolkit/Color.h"

#include <QLabel>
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

// The status line of the send and receive pages, in bold in the given colour.
inline void ShowExchangeStatus(QLabel* label, const QString& text, const QString& colorText) {
    label->setText(text);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(Color::FromHex(colorText).ToCss()));
}
