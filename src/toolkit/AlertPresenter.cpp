#include "toolkit/AlertPresenter.h"

#include "device/TaskCompletionSource.h"
#include "toolkit/BreakableText.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
std::shared_ptr<AlertPresenter>& Slot() {
    static std::shared_ptr<AlertPresenter> instance = std::make_shared<AlertPresenter>();
    return instance;
}

void TakeKeyboard(QMessageBox* box) {
    if (box->isVisible()) {
        box->raise();
        box->activateWindow();
    }
}

// A message box sizes itself against the screen and may stand wider than the window it belongs
// to; this one narrows to the window, its text wrapping, whenever it sizes itself again.
class FittedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && _fitted) {
            // Narrowed once: sizing against the screen again would widen the box for a moment,
            // and a window manager may keep part of that width.
            const bool result = QDialog::event(event);
            FitWindow();
            return result;
        }
        const bool result = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest) {
            FitWindow();
        }
        return result;
    }
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        FitWindow();
    }

private:
    static constexpr int WindowMargin = 10;

    void FitWindow() {
        QWidget* owner = parentWidget();
        if (owner == nullptr || _fitting) {
            return;
        }
        const int limit = owner->window()->width() - 2 * WindowMargin;
        if (width() <= limit && !_fitted) {
            return;
        }
        _fitting = true;
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            label->setWordWrap(true);
        }
        layout()->activate();
        const int fitted = std::max(limit, layout()->totalMinimumSize().width());
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(fitted)
                                                         : layout()->totalMinimumSize().height();
        if (size() != QSize(fitted, height)) {
            setFixedSize(fitted, height);
            if (!testAttribute(Qt::WA_Moved)) {
                const QRect frame = owner->window()->geometry();
                move(frame.center() - QPoint(fitted / 2, height / 2));
            }
        }
        _fitted = true;
        _fitting = false;
    }

    bool _fitting = false;
    bool _fitted = false;
};
} // namespace

AlertPresenter& AlertPresenter::Default() {
    return *Slot();
}

void AlertPresenter::SetDefault(std::shared_ptr<AlertPresenter> presenter) {
    Slot() = presenter ? std::move(presenter) : std::make_shared<AlertPresenter>();
}

QCoro::Task<bool> AlertPresenter::ShowAsync(QPointer<QWidget> page, Alert alert) {
    // Parented to the window rather than the page, so that a page removed meanwhile does not
    // take the open box with it; the box dies with the window at the latest.
    QWidget* parent = page ? page->window() : nullptr;
    auto* box = new FittedMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(alert.Title);
    // Plain text throughout: titles and messages may hold contact names.
    box->setText(BreakableText(alert.Message.isEmpty() ? alert.Title
                                                       : alert.Title + u"\n\n"_qs + alert.Message));
    const bool destructive = alert.Kind == AlertKind::Destructive;
    QPushButton* accept = nullptr;
    if (!alert.Accept.isEmpty()) {
        accept = new QPushButton(alert.Accept);
        // Set before the button is first polished, so that the sheet's rule for it applies.
        accept->setProperty(DestructiveProperty, destructive);
        box->addButton(accept, QMessageBox::AcceptRole);
    }
    QPushButton* cancel = box->addButton(alert.Cancel, QMessageBox::RejectRole);
    // Enter must not destroy anything: where accepting would, Enter answers cancel, and the
    // accept button says what it does by its colour.
    box->setDefaultButton(accept != nullptr && !destructive ? accept : cancel);
    box->setEscapeButton(cancel);

    // Where the keyboard goes back to when the alert closes.
    const QPointer<QWidget> focused = parent != nullptr ? parent->focusWidget() : nullptr;
    TaskCompletionSource<bool> answer;
    QObject::connect(box, &QMessageBox::finished, box, [box, accept, answer, parent, focused](int) {
        // Without a window manager nothing gives the window the keyboard back.
        if (parent != nullptr) {
            parent->activateWindow();
        }
        if (focused && focused->isVisible() && focused->isEnabled()) {
            focused->setFocus(Qt::OtherFocusReason);
        }
        answer.SetResult(accept != nullptr && box->clickedButton() == accept);
    });
    QObject::connect(box, &QObject::destroyed, [answer] { answer.SetResult(false); });
    // The window under the alert takes the activation when it is clicked (the second click of
    // a double-click that opened the alert, say), though it takes no input: the alert takes
    // the keyboard back.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, box, [box, parent](QWindow* now) {
        if (parent != nullptr && now != nullptr && now == parent->windowHandle() &&
            box->isVisible()) {
            QMetaObject::invokeMethod(
                box, [box] { TakeKeyboard(box); }, Qt::QueuedConnection);
        }
    });
    // Window-modal over the page, and never a nested event loop.
    box->open();
    TakeKeyboard(box);
    const bool accepted = co_await answer.Task();
    co_return accepted;
}
