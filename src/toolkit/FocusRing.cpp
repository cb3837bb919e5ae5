#include "toolkit/FocusRing.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QTextEdit>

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

namespace {
// An entry drawn inside a frame of its own (the frame is what the user sees as the field)
// is marked around that frame, where a ring around the bare entry would cut its text.
QWidget* MarkedWidgetFor(QWidget* control) {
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
} // namespace

void FocusRing::Follow(QWidget* now) {
    if (!Marks(now)) {
        if (_frame) {
            _frame->setWidget(nullptr);
        }
        return;
    }
    // The frame lives in the control's parent and goes when that goes.
    if (!_frame) {
        _frame = new QFocusFrame(now->parentWidget());
        _frame->setObjectName(QStringLiteral("FocusRing"));
        // The application's sheet still draws it: the style is wrapped in the sheet's.
        _frame->setStyle(_frameStyle);
    }
    _frame->setWidget(MarkedWidgetFor(now));
}
