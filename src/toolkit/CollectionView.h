#pragma once

#include <QListView>

// A list whose rows are selected as items are opened on a desktop: by a click or a tap on a
// row, or by Enter on the current row. Moving with the keyboard (arrows, pages, typing a
// name) only moves the current row, and nothing the view does on its own (rows removed under
// the current one, focus coming back) selects a row.
class CollectionView : public QListView {
    Q_OBJECT
public:
    explicit CollectionView(QWidget* parent = nullptr);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void keyPressEvent(QKeyEvent* event) override;
};
