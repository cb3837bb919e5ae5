#pragma once

#include "model/Contact.h"

#include <QAbstractListModel>
#include <QList>
#include <memory>

// The rows of the contact list: the vault's own records, emptied and refilled by the page.
// The list view follows every clear and every add.
class ContactCollection : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The display text of a row is the contact's name.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    qsizetype Count() const { return _contacts.size(); }
    // The record of a row; null outside the rows.
    std::shared_ptr<Contact> At(qsizetype row) const;

    void Clear();
    void Add(std::shared_ptr<Contact> contact);

private:
    QList<std::shared_ptr<Contact>> _contacts;
};
