/*
 * Implements PageActions around one wrapper, TryAsync, on which GoToAsync, CopyAsync and AskAsync
 * are built. TryAsync awaits a task and answers whether it went through. A std::exception is
 * turned into its message and handed to ReportFailure, which writes it on the status line when
 * there is one and otherwise starts a detached alert. Each coroutine first copies *this, so its
 * QPointers still hold after the page that made it is gone. VaultGateRoute picks the first page
 * for a missing or locked vault.
 */
#include "pages/PageActions.h"

#include "device/Clipboard.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/VaultService.h"
#include "toolkit/ContentPage.h"
#include "toolkit/Shell.h"
#include "toolkit/StartDetached.h"

#include <QStyle>
#include <utility>

namespace {
// Shown in an alert, detached: the coroutine that failed has ended.
QCoro::Task<> ShowFailureAlertAsync(QPointer<ContentPage> page, QString message) {
    // The page may be destroyed between StartDetached and this coroutine running.
    if (!page) {
        co_return;
    }
    co_await page->DisplayAlertAsync(SharedTexts::FailureAlertTitle, message,
                                     SharedTexts::FailureAlertButtonText);
}

QCoro::Task<> GoToOnCurrentShellAsync(QString address) {
    // Without a shell (a page on its own) there is nowhere to go, and nothing failed.
    if (Shell* shell = Shell::Current()) {
        co_await shell->GoToAsync(address);
    }
}

QCoro::Task<bool> ShowAlertAsync(QPointer<QWidget> page, Alert alert) {
    const bool accepted = co_await AlertPresenter::Default().ShowAsync(page, alert);
    co_return accepted;
}

// Inside a coroutine of our own, so that a clipboard that throws before it suspends fails
// the task instead of the caller.
QCoro::Task<> CopyToClipboardAsync(QString text) {
    co_await Clipboard::Default().SetTextAsync(text);
}
} // namespace

PageActions::PageActions(ContentPage* page) : _page(page) {}

PageActions::PageActions(ContentPage* page, QLabel* statusLabel)
    : _page(page), _statusLabel(statusLabel) {}

void PageActions::ShowStatus(const QString& text, StatusTone tone) const {
    if (!_statusLabel) {
        return;
    }
    const QLatin1String name = StatusTones::Name(tone);
    // The style is polished again only when the tone changes; the same tone twice only sets the
    // text.
    if (_statusLabel->property(StatusTones::ToneProperty).toString() != name) {
        _statusLabel->setProperty(StatusTones::ToneProperty, name);
        // A style sheet reads a property only when the widget is polished again.
        _statusLabel->style()->unpolish(_statusLabel);
        _statusLabel->style()->polish(_statusLabel);
    }
    _statusLabel->setText(text);
    _statusLabel->show();
    // Empty text still shows the label, but the page is not asked to reveal it.
    if (_page && !text.isEmpty()) {
        _page->RevealStatus(_statusLabel);
    }
}

void PageActions::ShowFailure(const QString& message) const {
    // A copy from WithFailurePrefix uses its own prefix: with the prefix "Save failed: " and the
    // message "disk full", the line reads "Save failed: disk full".
    ShowStatus(_failurePrefix.value_or(SharedTexts::FailurePrefix) + message, StatusTone::Error);
}

PageActions PageActions::WithFailurePrefix(QString prefix) const {
    PageActions actions = *this;
    actions._failurePrefix = std::move(prefix);
    return actions;
}

void PageActions::HideStatus() const {
    if (_statusLabel) {
        _statusLabel->hide();
    }
}

void PageActions::ReportFailure(const QString& message) const {
    // With the page gone, nothing is shown at all, neither on the label nor in an alert.
    if (!_page) {
        return;
    }
    if (_statusLabel) {
        ShowFailure(message);
    } else {
        // Detached, so ReportFailure returns at once while the alert runs on its own.
        StartDetached(ShowFailureAlertAsync(_page, message), QStringLiteral("Showing a failure"));
    }
}

QCoro::Task<bool> PageActions::TryAsync(QCoro::Task<> task) const {
    const PageActions actions = *this;
    QString failure;
    try {
        co_await std::move(task);
        co_return true;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    actions.ReportFailure(failure);
    co_return false;
}

QCoro::Task<bool> PageActions::GoToAsync(QString address) const {
    return TryAsync(GoToOnCurrentShellAsync(std::move(address)));
}

QCoro::Task<bool> PageActions::CopyAsync(QString text) const {
    return TryAsync(CopyToClipboardAsync(std::move(text)));
}

QCoro::Task<bool> PageActions::AskAsync(Alert alert) const {
    const PageActions actions = *this;
    // Without a page, no alert is shown and the answer is false.
    if (!actions._page) {
        co_return false;
    }
    const std::optional<bool> accepted =
        co_await actions.TryAsync(ShowAlertAsync(actions._page.data(), std::move(alert)));
    // An accept that arrives after the page closed still answers false.
    co_return accepted.value_or(false) && actions._page;
}

std::optional<QString> VaultGateRoute(const VaultService& vault) {
    // The missing vault is checked first, because a vault that does not exist is also not
    // unlocked, and it needs creating rather than unlocking.
    if (!vault.VaultExists()) {
        return Routes::CreateVault;
    }
    if (!vault.IsUnlocked()) {
        return Routes::VaultUnlock;
    }
    return std::nullopt;
}
