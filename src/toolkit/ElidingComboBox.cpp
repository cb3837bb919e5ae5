#include "toolkit/ElidingComboBox.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

ElidingComboBox::ElidingComboBox(QWidget* parent) : QComboBox(parent) {
    // A drop-down takes the focus by default when the wheel turns over it.
    setFocusPolicy(Qt::StrongFocus);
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
    // As QComboBox draws itself, with the text elided to the field.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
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
