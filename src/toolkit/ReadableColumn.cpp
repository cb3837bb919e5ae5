#include "toolkit/ReadableColumn.h"

#include <QLayout>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>

namespace {
// Holds one item and gives it the full height and at most the column's width, centred. The
// column's width is no part of the minimum, so the page can always narrow again.
class CentredColumnLayout : public QLayout {
public:
    explicit CentredColumnLayout(QWidget* parent) : QLayout(parent) {
        setContentsMargins(0, 0, 0, 0);
    }
    ~CentredColumnLayout() override { delete _item; }

    void addItem(QLayoutItem* item) override {
        delete _item;
        _item = item;
    }
    int count() const override { return _item != nullptr ? 1 : 0; }
    QLayoutItem* itemAt(int index) const override { return index == 0 ? _item : nullptr; }
    QLayoutItem* takeAt(int index) override {
        QLayoutItem* item = index == 0 ? _item : nullptr;
        if (item != nullptr) {
            _item = nullptr;
        }
        return item;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    QSize sizeHint() const override { return _item != nullptr ? _item->sizeHint() : QSize(); }
    QSize minimumSize() const override { return _item != nullptr ? _item->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override {
        return _item != nullptr && _item->hasHeightForWidth();
    }
    int heightForWidth(int width) const override {
        return _item->heightForWidth(std::min(width, ReadableColumn::MaximumWidth));
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        if (_item == nullptr) {
            return;
        }
        const int width = std::min(rect.width(), ReadableColumn::MaximumWidth);
        _item->setGeometry(
            QRect(rect.x() + (rect.width() - width) / 2, rect.y(), width, rect.height()));
    }

private:
    QLayoutItem* _item = nullptr;
};
} // namespace

void ReadableColumn::Apply(QWidget* page) {
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("ContentScroll"));
    if (scroll != nullptr && scroll->widget() != nullptr) {
        // The scroll area hands its content at most this width and centres what is left.
        scroll->widget()->setMaximumWidth(MaximumWidth);
        scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        return;
    }
    QLayout* form = page->layout();
    if (form == nullptr) {
        return;
    }
    auto* column = new QWidget(page);
    column->setObjectName(QStringLiteral("ReadableColumn"));
    // Takes the form's layout from the page, and with it every widget it arranges.
    column->setLayout(form);
    auto* centred = new CentredColumnLayout(page);
    centred->addWidget(column);
}
