#include "toolkit/ElidingComboBox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyleOptionMenuItem>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>

namespace {
// Draws each item of the list in one layout: a column for the current item's check mark, then
// the text, cut with an ellipsis where the list ends. The style's own items shift the current
// one by its check mark and then cut it at the edge.
class ElidingItemDelegate : public QStyledItemDelegate {
public:
    explicit ElidingItemDelegate(QComboBox* combo) : QStyledItemDelegate(combo), _combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const bool selected = (item.state & QStyle::State_Selected) != 0;
        const QBrush& ink = selected ? item.palette.highlightedText() : item.palette.text();
        if (selected) {
            painter->fillRect(item.rect, item.palette.highlight());
        }
        const QRect mark = MarkRect(item.rect);
        if (index.row() == _combo->currentIndex()) {
            QStyleOptionMenuItem check;
            check.initFrom(_combo->view());
            check.rect = mark.marginsRemoved(QMargins(MarkInset, MarkInset, MarkInset, MarkInset));
            check.state = QStyle::State_Enabled | QStyle::State_On;
            check.palette = item.palette;
            for (const QPalette::ColorRole role :
                 {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
                check.palette.setBrush(role, ink);
            }
            _combo->style()->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &check, painter,
                                           _combo);
        }
        const QRect text(mark.right() + 1, item.rect.top(),
                         std::max(0, item.rect.right() - mark.right() - Padding),
                         item.rect.height());
        painter->save();
        painter->setFont(item.font);
        painter->setPen(ink.color());
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          item.fontMetrics.elidedText(item.text, Qt::ElideRight, text.width()));
        painter->restore();
    }

    // As narrow as an item cut to its ellipsis: the list's rows are as wide as their widest
    // hint, which the list would otherwise scroll sideways to.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const int height = item.fontMetrics.height() + 2 * VerticalPadding;
        const int ellipsis = item.fontMetrics.horizontalAdvance(QChar(0x2026));
        return QSize(MarkRect(QRect(0, 0, 0, height)).right() + 1 + ellipsis + Padding, height);
    }

private:
    static constexpr int Padding = 8;
    static constexpr int VerticalPadding = 5;
    static constexpr int MarkInset = 4;

    // A square as high as the row, after the padding.
    static QRect MarkRect(const QRect& row) {
        return QRect(row.left() + Padding / 2, row.top(), row.height(), row.height());
    }

    QComboBox* _combo;
};
} // namespace

ElidingComboBox::ElidingComboBox(QWidget* parent) : QComboBox(parent) {
    // A drop-down takes the focus by default when the wheel turns over it.
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new ElidingItemDelegate(this));
    connect(this, &QComboBox::currentTextChanged, this, &QWidget::setToolTip);
}

void ElidingComboBox::showPopup() {
    QComboBox::showPopup();
    // The list widens itself to its longest item, past the window; it keeps the field's width.
    QWidget* popup = view()->window();
    if (popup != this->window() && popup->width() > width()) {
        popup->setGeometry(mapToGlobal(QPoint(0, 0)).x(), popup->y(), width(), popup->height());
    }
}

void ElidingComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        // Ignored, the wheel goes on to the parents, and a scroll area among them scrolls.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void ElidingComboBox::paintEvent(QPaintEvent*) {
    // As QComboBox draws itself, on a flat face in its background colour (the platform's
    // face is a gradient of lighter shades) and with the text elided to the field.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.fillRect(rect(), palette().button());
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight,
                                                  std::max(0, field.width() - 2));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
