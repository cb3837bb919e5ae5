/*
 * Selects rows only on purpose: a mouse press passes to the list's own selection logic, and Enter
 * on the current row selects it.
 */
#include "toolkit/CollectionView.h"

#include <QKeyEvent>

CollectionView::CollectionView(QWidget* parent) : QListView(parent) {}

QItemSelectionModel::SelectionFlags CollectionView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    // A null event (a change the view makes itself) and every key or focus event leave the
    // selection alone.
    if (event == nullptr || event->type() != QEvent::MouseButtonPress) {
        return QItemSelectionModel::NoUpdate;
    }
    return QListView::selectionCommand(index, event);
}

void CollectionView::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad flag is masked off so that the keypad's Enter counts; any other modifier falls
    // through to the list.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        currentIndex().isValid() && selectionMode() != QAbstractItemView::NoSelection) {
        selectionModel()->select(currentIndex(),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
