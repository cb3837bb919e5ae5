#include "toolkit/PlainToolTips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace {
// A zero-width space after this many characters without a space lets a tooltip wrap inside a
// word that no line holds; it shows nothing.
constexpr int LongestUnbrokenRun = 24;
const QChar BreakOpportunity(0x200B);
} // namespace

PlainToolTips::PlainToolTips(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("PlainToolTips"));
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

QString PlainToolTips::Markup(const QString& text) {
    QString breakable;
    breakable.reserve(text.size() + text.size() / LongestUnbrokenRun);
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (run >= LongestUnbrokenRun && !c.isLowSurrogate() && !c.isMark()) {
            breakable.append(BreakOpportunity);
            run = 0;
        }
        breakable.append(c);
        if (!c.isSpace()) {
            ++run;
        }
    }
    // Rich text is what the tooltip wraps; escaped, it shows every character as typed.
    return QStringLiteral("<p style=\"white-space: pre-wrap\">") + breakable.toHtmlEscaped() +
           QStringLiteral("</p>");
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
    QToolTip::showText(help->globalPos(), Markup(text), widget, area, widget->toolTipDuration());
    return true;
}
