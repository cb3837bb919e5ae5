#include "toolkit/InSight.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace {
// The scroll areas whose content holds the widget, innermost first.
QList<QScrollArea*> ScrollAreasAround(QWidget* widget) {
    QList<QScrollArea*> areas;
    for (QWidget* parent = widget->parentWidget(); parent != nullptr && !parent->isWindow();
         parent = parent->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(parent);
        if (area != nullptr && area->widget() != nullptr && area->widget()->isAncestorOf(widget)) {
            areas.append(area);
        }
    }
    return areas;
}

QRect InContent(QScrollArea* area, QWidget* widget) {
    return QRect(widget->mapTo(area->widget(), QPoint(0, 0)), widget->size())
        .adjusted(-InSight::Room, -InSight::Room, InSight::Room, InSight::Room);
}

// The part of the content the area's view shows now.
QRect Visible(QScrollArea* area) {
    return QRect(-area->widget()->pos(), area->viewport()->size());
}

// The shift of one axis that brings [start, end] into [shownStart, shownEnd] by the least
// movement; a span longer than the view starts at the view's start.
int Shift(int start, int end, int shownStart, int shownEnd) {
    if (end - start > shownEnd - shownStart || start < shownStart) {
        return start - shownStart;
    }
    if (end > shownEnd) {
        return end - shownEnd;
    }
    return 0;
}

void ScrollToShow(QScrollArea* area, const QRect& rect) {
    const QRect visible = Visible(area);
    QScrollBar* vertical = area->verticalScrollBar();
    vertical->setValue(vertical->value() +
                       Shift(rect.top(), rect.bottom(), visible.top(), visible.bottom()));
    QScrollBar* horizontal = area->horizontalScrollBar();
    horizontal->setValue(horizontal->value() +
                         Shift(rect.left(), rect.right(), visible.left(), visible.right()));
}

// A status line that just changed, or a control just shown, has asked its layouts to run
// later, one level of nesting per turn; they run now, so that the places read are the final
// ones.
void SettleLayouts(QWidget* widget) {
    const auto state = [widget] {
        QList<QRect> rects{QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size())};
        for (QScrollArea* area : ScrollAreasAround(widget)) {
            rects.append(area->widget()->geometry());
        }
        return rects;
    };
    QList<QRect> before = state();
    for (int pass = 0; pass < 8; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QList<QRect> after = state();
        if (after == before) {
            return;
        }
        before = std::move(after);
    }
}

bool Shown(QWidget* widget) {
    return widget != nullptr && widget->isVisible() && !widget->window()->isMinimized();
}

bool HasKeyboard(QWidget* widget) {
    QWidget* focus = widget->window()->focusWidget();
    return focus != nullptr && (focus == widget || widget->isAncestorOf(focus));
}
} // namespace

namespace InSight {
void Reveal(QWidget* widget) {
    if (!Shown(widget)) {
        return;
    }
    SettleLayouts(widget);
    for (QScrollArea* area : ScrollAreasAround(widget)) {
        ScrollToShow(area, InContent(area, widget));
    }
}

void RevealOutcome(QWidget* status, QWidget* cause) {
    if (!Shown(status)) {
        return;
    }
    SettleLayouts(status);
    const QList<QScrollArea*> areas = ScrollAreasAround(status);
    if (areas.isEmpty()) {
        return;
    }
    QScrollArea* area = areas.first();
    if (Shown(cause) && area->widget()->isAncestorOf(cause)) {
        const QRect both = InContent(area, status).united(InContent(area, cause));
        if (both.height() <= area->viewport()->height() &&
            both.width() <= area->viewport()->width()) {
            ScrollToShow(area, both);
            for (QScrollArea* outer : areas.mid(1)) {
                ScrollToShow(outer, InContent(outer, status));
            }
            return;
        }
        if (HasKeyboard(cause)) {
            Reveal(cause);
            return;
        }
    }
    Reveal(status);
}
} // namespace InSight
