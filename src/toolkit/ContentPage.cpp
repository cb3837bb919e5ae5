#include "toolkit/ContentPage.h"

#include "toolkit/AlertPresenter.h"
#include "toolkit/FocusRing.h"
#include "toolkit/InSight.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>

ContentPage::ContentPage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FollowFocus(now); });
}

void ContentPage::FollowFocus(QWidget* now) {
    if (now == nullptr || !isAncestorOf(now) || !FocusRing::Marks(now)) {
        return;
    }
    _lastControl = now;
    // A click gives the keyboard to what is under the pointer; scrolling it away between the
    // press and the release would lose the click.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        return;
    }
    // Once the focus has settled: a page that is hidden hands the keyboard to the next control
    // in the window for a moment, before the shell gives it to the page that appears.
    QTimer::singleShot(0, this, [control = QPointer<QWidget>(now)] {
        if (control && control->window()->focusWidget() == control) {
            InSight::Reveal(FocusRing::MarkedWidget(control));
        }
    });
}

void ContentPage::RevealStatus(QWidget* status) {
    if (_appearing || status == nullptr || !isAncestorOf(status)) {
        return;
    }
    QWidget* cause = _lastControl && _lastControl->isVisible() ? _lastControl.data() : nullptr;
    InSight::RevealOutcome(status, cause != nullptr ? FocusRing::MarkedWidget(cause) : nullptr);
}

void ContentPage::SetTitle(const QString& title) {
    _title = title;
    emit ChromeChanged();
}

void ContentPage::SetBackgroundColor(const QColor& colour) {
    // An object-name selector, so that the colour does not cascade to the page's children.
    if (objectName().isEmpty()) {
        setObjectName(QString::fromLatin1(metaObject()->className()));
    }
    setStyleSheet(QStringLiteral("#%1 { background-color: %2; }")
                      .arg(objectName(), colour.name(QColor::HexArgb)));
}

void ContentPage::SetCancelButton(QAbstractButton* button) {
    _cancelButton = button;
}

QAbstractButton* ContentPage::CancelButton() const {
    return _cancelButton;
}

void ContentPage::FocusFirstEntry() {
    for (QWidget* widget = nextInFocusChain(); widget != this && widget != nullptr;
         widget = widget->nextInFocusChain()) {
        auto* entry = qobject_cast<QLineEdit*>(widget);
        if (entry != nullptr && isAncestorOf(entry) && entry->isVisibleTo(this) &&
            entry->isEnabled() && !entry->isReadOnly() &&
            (entry->focusPolicy() & Qt::TabFocus) != 0) {
            entry->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

bool ContentPage::event(QEvent* event) {
    if (event->type() == QEvent::Show && !_appearing) {
        _appearing = true;
        QTimer::singleShot(0, this, [this] { _appearing = false; });
    }
    if (event->type() == QEvent::Polish) {
        // Tab moves between controls on a desktop: out of a multi-line editor too, and never
        // to a page's scroll view, which shows no focus (a click still gives it the keys).
        for (QScrollArea* scroll : findChildren<QScrollArea*>()) {
            scroll->setFocusPolicy(Qt::ClickFocus);
        }
        for (QPlainTextEdit* editor : findChildren<QPlainTextEdit*>()) {
            editor->setTabChangesFocus(true);
        }
        for (QTextEdit* editor : findChildren<QTextEdit*>()) {
            editor->setTabChangesFocus(true);
        }
    }
    return QWidget::event(event);
}

void ContentPage::SetNavBarIsVisible(bool visible) {
    _navBarIsVisible = visible;
    emit ChromeChanged();
}

QCoro::Task<bool> ContentPage::DisplayAlertAsync(QString title, QString message, QString accept,
                                                 QString cancel) {
    const Alert alert{title, message, accept, cancel};
    const bool accepted = co_await AlertPresenter::Default().ShowAsync(this, alert);
    co_return accepted;
}

QCoro::Task<bool> ContentPage::DisplayDestructiveAlertAsync(QString title, QString message,
                                                            QString accept, QString cancel) {
    const Alert alert{title, message, accept, cancel, AlertKind::Destructive};
    const bool accepted = co_await AlertPresenter::Default().ShowAsync(this, alert);
    co_return accepted;
}

QCoro::Task<> ContentPage::DisplayAlertAsync(QString title, QString message, QString cancel) {
    const Alert alert{title, message, QString(), cancel};
    co_await AlertPresenter::Default().ShowAsync(this, alert);
}
