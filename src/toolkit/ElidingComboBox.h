#pragma once

#include <QComboBox>

// A drop-down that cuts a current text wider than its field with an ellipsis instead of at the
// edge, and holds the whole text in its tooltip; its list opens no wider than itself, its
// items elided. Give it a small minimum contents length so that a long item does not widen
// it.
class ElidingComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ElidingComboBox(QWidget* parent = nullptr);

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
