#include "toolkit/FocusRing.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusFrame>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QTextEdit>
#include <algorithm>

namespace {
// Puts the ring above the control's siblings, in the nearest window or scroll view, where
// the control's own parent would clip it to the control's edges.
class AboveWidgetStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_FocusFrame_AboveWidget) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Qt's frame decides whether to show itself only when it takes a control: one taken below the
// fold stays hidden after the page scrolls to it. This one decides again whenever the control
// or what holds it moves.
class RingFrame : public QFocusFrame {
public:
    using QFocusFrame::QFocusFrame;

    // Qt's frame masks all but its outer band, where the ring of a control as wide as what
    // holds it would be cut off: the ring is drawn where paintEvent puts it, unmasked.
    void Unmask() {
        if (!mask().isEmpty()) {
            clearMask();
        }
    }

protected:
    bool event(QEvent* event) override {
        const bool handled = QFocusFrame::event(event);
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            Unmask();
        }
        return handled;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool handled = QFocusFrame::eventFilter(watched, event);
        Unmask();
        const QEvent::Type type = event->type();
        if ((type == QEvent::Move || type == QEvent::Resize) && widget() != nullptr &&
            widget()->isVisible() && parentWidget() != nullptr) {
            const bool inView = parentWidget()->rect().intersects(geometry());
            if (inView && !isVisible()) {
                raise();
                show();
            }
        }
        return handled;
    }

    // A control as wide as what holds the ring would have the ring's sides cut at its edges;
    // there the ring is drawn just inside them.
    void paintEvent(QPaintEvent*) override {
        if (widget() == nullptr || parentWidget() == nullptr) {
            return;
        }
        QStyleOption option;
        option.initFrom(this);
        const QRect bounds = parentWidget()->rect().translated(-pos());
        option.rect.setLeft(std::max(option.rect.left(), bounds.left()));
        option.rect.setRight(std::min(option.rect.right(), bounds.right()));
        QStylePainter painter(this);
        painter.drawControl(QStyle::CE_FocusFrame, option);
    }
};
} // namespace

FocusRing::FocusRing(QObject* parent) : QObject(parent), _frameStyle(new AboveWidgetStyle) {
    _frameStyle->setParent(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { Follow(now); });
    Follow(QApplication::focusWidget());
}

FocusRing::~FocusRing() {
    delete _frame.data();
}

QWidget* FocusRing::Widget() const {
    return _frame ? _frame->widget() : nullptr;
}

bool FocusRing::Marks(const QWidget* widget) {
    if (widget == nullptr || widget->isWindow()) {
        return false;
    }
    // The list of an open drop-down is a popup of its own; its current row shows where
    // the keyboard is.
    if (widget->window()->windowType() == Qt::Popup) {
        return false;
    }
    return qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(widget) != nullptr;
}

// An entry drawn inside a frame of its own (the frame is what the user sees as the field)
// is marked around that frame, where a ring around the bare entry would cut its text.
QWidget* FocusRing::MarkedWidget(QWidget* control) {
    const bool entry = qobject_cast<QLineEdit*>(control) != nullptr ||
                       qobject_cast<QPlainTextEdit*>(control) != nullptr ||
                       qobject_cast<QTextEdit*>(control) != nullptr;
    auto* frame = qobject_cast<QFrame*>(control->parentWidget());
    if (!entry || frame == nullptr || qobject_cast<QAbstractScrollArea*>(frame) != nullptr ||
        frame->isWindow()) {
        return control;
    }
    for (QWidget* sibling : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (sibling != control && (sibling->focusPolicy() & Qt::TabFocus) != 0) {
            return control;
        }
    }
    return frame;
}

void FocusRing::Follow(QWidget* now) {
    if (!Marks(now)) {
        if (_frame) {
            _frame->setWidget(nullptr);
        }
        return;
    }
    // The frame lives in the control's parent and goes when that goes.
    if (!_frame) {
        _frame = new RingFrame(now->parentWidget());
        _frame->setObjectName(QStringLiteral("FocusRing"));
        // The application's sheet still draws it: the style is wrapped in the sheet's.
        _frame->setStyle(_frameStyle);
    }
    _frame->setWidget(MarkedWidget(now));
    static_cast<RingFrame*>(_frame.data())->Unmask();
}
