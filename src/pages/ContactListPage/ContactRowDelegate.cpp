/*
 * Paints each row of the contact list from the collection it is given, and tells the view how tall
 * a row must be. TextsOf turns the row's contact into three strings: the name, the creation date
 * rendered in UTC with the configured format, and the fixed symbol. paint lays these out inside
 * the padded row, with the symbol right-aligned at its measured width, the name over the date in
 * what remains, and a rounded outline on the focused row. sizeHint measures with the same three
 * font helpers, so the height it asks for fits what paint draws.
 */
#include "pages/ContactListPage/ContactRowDelegate.h"

#include "pages/ContactListPage/ContactCollection.h"
#include "pages/PageColors.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QStyle>

namespace {
const QColor RowBackground(PageColors::Background);
const QColor NameColour(PageColors::Text);
const QColor DateColour(PageColors::Muted);
// The implicit label colour.
const QColor SymbolColour(PageColors::Text);
constexpr int CurrentRowInset = 3;
constexpr int PaddingX = 15;
constexpr int PaddingY = 12;
constexpr int LineSpacing = 2;
constexpr int ColumnGap = 10;
} // namespace

ContactRowDelegate::ContactRowDelegate(const ContactCollection* items, QString dateFormat,
                                       QString symbol, QObject* parent)
    : QStyledItemDelegate(parent), _items(items), _dateFormat(std::move(dateFormat)),
      _symbol(std::move(symbol)) {}

ContactRowDelegate::RowTexts ContactRowDelegate::TextsOf(const QModelIndex& index) const {
    // An invalid index asks for row -1. Whenever no contact comes back, the row gets empty texts
    // and paint draws only the background.
    const std::shared_ptr<Contact> contact = _items->At(index.isValid() ? index.row() : -1);
    if (!contact) {
        return {};
    }
    // Stored UTC, shown as stored: no conversion to local time in the list.
    return {contact->Name, contact->CreatedAt.ToUtcText(_dateFormat), _symbol};
}

QFont ContactRowDelegate::NameFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(17);
    font.setBold(true);
    return font;
}

QFont ContactRowDelegate::DateFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(12);
    font.setBold(false);
    return font;
}

QFont ContactRowDelegate::SymbolFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(20);
    font.setBold(false);
    return font;
}

void ContactRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const RowTexts texts = TextsOf(index);
    // Saved here and restored at the end so that the fonts, pens, brush and antialiasing set below
    // do not carry into the next row painted.
    painter->save();
    // No colour marks a selected row.
    painter->fillRect(option.rect, RowBackground);
    // A 300 by 70 row at the origin leaves content at (15, 12), 270 by 46.
    const QRect content = option.rect.adjusted(PaddingX, PaddingY, -PaddingX, -PaddingY);

    const QFont symbolFont = SymbolFont(option.font);
    const int symbolWidth = QFontMetrics(symbolFont).horizontalAdvance(texts.Symbol);
    // right() is left + width - 1, so the +1 puts the symbol's right edge on the content's right
    // edge. With content from x 15 to 284 and a 20-pixel symbol, the symbol spans 265 to 284.
    const QRect symbolRect(content.right() - symbolWidth + 1, content.top(), symbolWidth,
                           content.height());
    painter->setFont(symbolFont);
    painter->setPen(SymbolColour);
    painter->drawText(symbolRect, Qt::AlignVCenter | Qt::AlignRight, texts.Symbol);

    // In that example the name and date get 270 - 20 - 10 = 240 pixels. qMax keeps the width at
    // zero rather than negative on very narrow rows.
    const int textWidth = qMax(0, content.width() - symbolWidth - ColumnGap);
    const QFont nameFont = NameFont(option.font);
    const QFontMetrics nameMetrics(nameFont);
    const QRect nameRect(content.left(), content.top(), textWidth, nameMetrics.height());
    painter->setFont(nameFont);
    painter->setPen(NameColour);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(texts.Name, Qt::ElideRight, textWidth));

    const QFont dateFont = DateFont(option.font);
    // The date starts LineSpacing pixels below the name's last pixel row, since bottom() is top +
    // height - 1.
    const QRect dateRect(content.left(), nameRect.bottom() + 1 + LineSpacing, textWidth,
                         QFontMetrics(dateFont).height());
    painter->setFont(dateFont);
    painter->setPen(DateColour);
    painter->drawText(dateRect, Qt::AlignLeft | Qt::AlignVCenter, texts.Date);
    if ((option.state & QStyle::State_HasFocus) != 0) {
        // The row the keyboard stands on, outlined in the success green (about 8:1 on the row).
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(PageColors::Success(), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(
            QRectF(option.rect)
                .adjusted(CurrentRowInset, CurrentRowInset, -CurrentRowInset, -CurrentRowInset),
            6, 6);
    }
    painter->restore();
}

QSize ContactRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& /*index*/) const {
    // The height is the name over the date plus spacing, or the symbol if that is taller, plus
    // padding top and bottom. With heights 22, 15 and 26 that gives max(39, 26) + 24 = 63.
    const int textHeight = QFontMetrics(NameFont(option.font)).height() + LineSpacing +
                           QFontMetrics(DateFont(option.font)).height();
    const int height = qMax(textHeight, QFontMetrics(SymbolFont(option.font)).height());
    return {option.rect.width(), height + 2 * PaddingY};
}
