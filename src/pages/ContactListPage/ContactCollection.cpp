/*
 * A flat list model over shared contact records. It answers only the contact's name, for both the
 * display and tooltip roles, and raises the reset and insert signals that attached views follow.
 */
#include "pages/ContactListPage/ContactCollection.h"

int ContactCollection::rowCount(const QModelIndex& parent) const {
    // A list has no children, so any valid parent has zero rows.
    return parent.isValid() ? 0 : static_cast<int>(_contacts.size());
}

QVariant ContactCollection::data(const QModelIndex& index, int role) const {
    // An invalid index maps to row -1, which At answers with null.
    const std::shared_ptr<Contact> contact = At(index.isValid() ? index.row() : -1);
    // The tooltip holds the whole name, which a narrow row cuts.
    if (!contact || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return QVariant();
    }
    return contact->Name;
}

std::shared_ptr<Contact> ContactCollection::At(qsizetype row) const {
    return row >= 0 && row < _contacts.size() ? _contacts[row] : nullptr;
}

void ContactCollection::Clear() {
    // Clearing an empty list raises no reset signal at all.
    if (_contacts.isEmpty()) {
        return;
    }
    beginResetModel();
    _contacts.clear();
    endResetModel();
}

void ContactCollection::Add(std::shared_ptr<Contact> contact) {
    // New rows always go at the end: with three rows, the new one becomes row 3.
    const int row = static_cast<int>(_contacts.size());
    beginInsertRows(QModelIndex(), row, row);
    _contacts.append(std::move(contact));
    endInsertRows();
}
