#pragma once

#include "toolkit/AlertPresenter.h"
#include "toolkit/StatusTone.h"

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <exception>
#include <optional>

class ContentPage;
class VaultService;

// What every page does the same way: shows its status line, navigates, copies, and shows a
// failure (after the failure prefix on the status line, or in a one-button alert on a page
// without one) only while the page still exists. A small value: each coroutine keeps its own
// copy, so it outlives the page that made it.
class PageActions {
public:
    // Does nothing until a page's own replaces it (pages make theirs after their form).
    PageActions() = default;
    // A page without a status line: failures are shown in an alert.
    explicit PageActions(ContentPage* page);
    PageActions(ContentPage* page, QLabel* statusLabel);

    void ShowStatus(const QString& text, StatusTone tone = StatusTone::Normal) const;
    // The failure prefix (or this copy's own) and the message, in the error tone.
    void ShowFailure(const QString& message) const;
    void HideStatus() const;

    // Each answers whether it went through; a failure has then been shown, if the page lives.
    QCoro::Task<bool> GoToAsync(QString address) const;
    // Awaits the task, then navigates: the "call the vault, then go on" of several pages. Its
    // result, if any, is not read.
    template <typename T>
    QCoro::Task<bool> RunThenGoToAsync(QCoro::Task<T> task, QString address) const {
        const PageActions actions = *this;
        const bool done = static_cast<bool>(co_await actions.TryAsync(std::move(task)));
        if (!done || !actions._page) {
            co_return false;
        }
        co_return co_await actions.GoToAsync(address);
    }
    QCoro::Task<bool> CopyAsync(QString text) const;
    // An alert over the page: true when the user accepts while the page lives. An alert that
    // cannot be shown is a failure like any other, shown as above, and answers false, as
    // cancel does: nothing that accepting would do happens.
    QCoro::Task<bool> AskAsync(Alert alert) const;

    // The task's result, or none when it failed (shown as above).
    template <typename T> QCoro::Task<std::optional<T>> TryAsync(QCoro::Task<T> task) const {
        const PageActions actions = *this;
        std::optional<T> result;
        QString failure;
        try {
            result = co_await std::move(task);
            co_return result;
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        actions.ReportFailure(failure);
        co_return result;
    }
    QCoro::Task<bool> TryAsync(QCoro::Task<> task) const;

    // A copy whose failures are shown after the given prefix instead of the failure prefix.
    PageActions WithFailurePrefix(QString prefix) const;

    ContentPage* Page() const { return _page; }

private:
    void ReportFailure(const QString& message) const;

    QPointer<ContentPage> _page;
    QPointer<QLabel> _statusLabel;
    std::optional<QString> _failurePrefix;
};

// The vault gate of the pages that need an open vault: the route to go to first, or none
// when the vault is open.
std::optional<QString> VaultGateRoute(const VaultService& vault);
