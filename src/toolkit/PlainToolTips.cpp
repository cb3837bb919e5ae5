#include "toolkit/PlainToolTips.h"

#include "toolkit/BreakableText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

namespace {
// The platform gives a tip that may wrap a narrow column of a fraction of a line's length; it
// takes the width of its longest line here, wrapping only where the screen ends.
void FitToText(const QPoint& at) {
    QLabel* tip = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowType() == Qt::ToolTip && top->isVisible()) {
            tip = qobject_cast<QLabel*>(top);
        }
    }
    if (tip == nullptr) {
        return;
    }
    const QScreen* screen = QApplication::screenAt(at);
    const QRect area = (screen != nullptr ? screen : tip->screen())->availableGeometry();
    tip->setWordWrap(false);
    // One pixel more, as the platform gives, so that rounding breaks no line.
    const int width = std::min(tip->sizeHint().width() + 1, area.width());
    tip->setWordWrap(true);
    QRect geometry(tip->pos(), QSize(width, tip->heightForWidth(width)));
    // Still on the screen, now that it is wider.
    geometry.moveRight(std::min(geometry.right(), area.right()));
    geometry.moveLeft(std::max(geometry.left(), area.left()));
    geometry.moveBottom(std::min(geometry.bottom(), area.bottom()));
    geometry.moveTop(std::max(geometry.top(), area.top()));
    tip->setGeometry(geometry);
}
} // namespace

PlainToolTips::PlainToolTips(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("PlainToolTips"));
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

QString PlainToolTips::Markup(const QString& text) {
    // Rich text is what the tooltip wraps; escaped, it shows every character as typed.
    return QStringLiteral("<p style=\"white-space: pre-wrap\">") +
           BreakableText(text).toHtmlEscaped() + QStringLiteral("</p>");
}

bool PlainToolTips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    auto* help = static_cast<QHelpEvent*>(event);
    QString text;
    QRect area;
    auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget());
    if (view != nullptr && view->viewport() == widget) {
        const QModelIndex index = view->indexAt(help->pos());
        if (!index.isValid()) {
            return false;
        }
        text = index.data(Qt::ToolTipRole).toString();
        area = view->visualRect(index);
    } else {
        text = widget->toolTip();
    }
    if (text.isEmpty()) {
        // The event goes on to the widget, which passes it to its parent.
        return false;
    }
    // The tip takes the style sheets of the widget it is shown for and of that widget's
    // parents, as a child would, and a control's sheet would dress it in the control's colours
    // and size. Shown for the window, which has none, it keeps the application's tooltip style.
    QWidget* window = widget->window();
    if (!area.isNull()) {
        area.translate(widget->mapTo(window, QPoint(0, 0)));
    }
    QToolTip::showText(help->globalPos(), Markup(text), window, area, widget->toolTipDuration());
    FitToText(help->globalPos());
    return true;
}
