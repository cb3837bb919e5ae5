#pragma once

#include <QComboBox>

// A drop-down with a flat face in its background colour that cuts a current text wider than
// its field with an ellipsis instead of at the edge and holds the whole text in its tooltip; its
// list opens no wider than itself and cuts each item the same way, the current one with its check
// mark included. A small minimum contents length keeps a long item from widening it. The mouse
// wheel changes the item only once the user has given the drop-down the focus; until then it
// scrolls what holds it.
class ElidingComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ElidingComboBox(QWidget* parent = nullptr);

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};
