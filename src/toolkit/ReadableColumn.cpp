#include "toolkit/ReadableColumn.h"

#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>

void ReadableColumn::Apply(QWidget* page) {
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("ContentScroll"));
    if (scroll != nullptr && scroll->widget() != nullptr) {
        // The scroll area hands its content at most this width and centres what is left.
        scroll->widget()->setMaximumWidth(MaximumWidth);
        scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        return;
    }
    if (page->layout() != nullptr) {
        new ReadableColumn(page, page->layout()->contentsMargins());
    }
}

ReadableColumn::ReadableColumn(QWidget* page, const QMargins& margins)
    : QObject(page), _page(page), _margins(margins) {
    page->installEventFilter(this);
    Fit();
}

bool ReadableColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _page && event->type() == QEvent::Resize) {
        Fit();
    }
    return QObject::eventFilter(watched, event);
}

void ReadableColumn::Fit() {
    // The column, its own margins included, is as wide as a scrolling page's content.
    const int extra = std::max(0, _page->width() - MaximumWidth);
    const int left = extra / 2;
    const QMargins margins(_margins.left() + left, _margins.top(), _margins.right() + extra - left,
                           _margins.bottom());
    if (_page->layout()->contentsMargins() != margins) {
        _page->layout()->setContentsMargins(margins);
    }
}
