#pragma once

#include <QString>
#include <QStyledItemDelegate>

class ContactCollection;

// Draws one contact row: the name over its creation date, the symbol on the right. Rows are
// painted, not built as widgets, so that long lists stay quick.
class ContactRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct RowTexts {
        QString Name;
        QString Date;
        QString Symbol;
    };

    ContactRowDelegate(const ContactCollection* items, QString dateFormat, QString symbol,
                       QObject* parent = nullptr);

    // What the row at index shows.
    RowTexts TextsOf(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static QFont NameFont(const QFont& base);
    static QFont DateFont(const QFont& base);
    static QFont SymbolFont(const QFont& base);

    const ContactCollection* _items;
    QString _dateFormat;
    QString _symbol;
};
