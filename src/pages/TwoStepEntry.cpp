#include "pages/TwoStepEntry.h"

#include "pages/PageActions.h"
#include "toolkit/ContentPage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <utility>

namespace {
// The text's UTF-16 code units, so that equal bytes mean equal texts, lone surrogates too.
SecretBytes CodeUnits(const QString& text) {
    return SecretBytes(reinterpret_cast<const unsigned char*>(text.constData()),
                       static_cast<std::size_t>(text.size()) * sizeof(QChar));
}

// The click that changed the step is not carried onto the new step: the shell drops the
// second click of a double-click, as after a click that opened a page.
void AnnounceStepChange(QWidget* view) {
    for (QWidget* widget = view; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* page = qobject_cast<ContentPage*>(widget)) {
            emit page->StepChanged();
            return;
        }
    }
}
} // namespace

TwoStepEntry::TwoStepEntry(Views views, TwoStepTexts texts, TwoStepErrorLine errorLine)
    : _views(views), _texts(std::move(texts)), _errorLine(std::move(errorLine)) {}

std::optional<QString> TwoStepEntry::Submit(SecretBytes& first, bool& confirming) {
    const QString secret = _views.Entry->text().trimmed();
    // Pressed from the keyboard, the button has the focus; what is typed next belongs in the
    // entry, whatever this step leads to.
    _views.Entry->setFocus(Qt::OtherFocusReason);
    if (secret.size() < _texts.MinimumLength || secret.size() > _texts.MaximumLength) {
        _errorLine.Show(_texts.LengthMessage);
        return std::nullopt;
    }
    if (!confirming) {
        first = CodeUnits(secret);
        confirming = true;
        _views.Prompt->setText(_texts.ConfirmPrompt);
        _views.Entry->clear();
        _views.Button->setText(_texts.ConfirmButton);
        _errorLine.Hide();
        AnnounceStepChange(_views.Button);
        return std::nullopt;
    }
    if (!(CodeUnits(secret) == first)) {
        _errorLine.Show(_texts.MismatchMessage);
        Reset(first, confirming);
        return std::nullopt;
    }
    return secret;
}

QCoro::Task<> TwoStepEntry::SubmitAsync(SecretBytes& first, bool& confirming, PageActions actions,
                                        std::function<QCoro::Task<>(const QString&)> store,
                                        QString address) {
    const std::optional<QString> secret = Submit(first, confirming);
    if (!secret) {
        co_return;
    }
    if (!co_await actions.TryAsync(store(*secret))) {
        if (actions.Page()) {
            Reset(first, confirming);
        }
        co_return;
    }
    if (!actions.Page()) {
        co_return;
    }
    // Served: wiped now; the step and the texts stay.
    first.Clear();
    if (!co_await actions.GoToAsync(address) && actions.Page()) {
        Reset(first, confirming);
    }
}

void TwoStepEntry::Reset(SecretBytes& first, bool& confirming) {
    const bool wasConfirming = std::exchange(confirming, false);
    first.Clear();
    _views.Prompt->setText(_texts.InitialPrompt);
    _views.Entry->clear();
    _views.Button->setText(_texts.InitialButton);
    if (wasConfirming) {
        AnnounceStepChange(_views.Button);
    }
}
