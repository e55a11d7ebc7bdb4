#pragma once
#include <QList>
#include <QStyledItemDelegate>
#include <QTextLayout>

class CardItem;
class LvW;

// Paints the cells of the card list. Each cell gets a solid background (the highlight colour when the
// row is selected, else the list's base colour), the item's icon of that column unscaled at the
// left, and the text in the normal text colour, also when selected. A card number cell shows its
// pieces centred with fld1 bold blue and fld2 bold, as CardItem::richText() describes; other cells
// show their plain text, left and top aligned. Texts wrap at word boundaries like rich text.
//
// The text is laid out straight from the pieces with a QTextLayout for each painted cell; no
// rich-text document is built or kept per item.
class CardCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CardCellDelegate(LvW *list);
    ~CardCellDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The visible text of a card number cell and its bold and blue stretches: the non-empty pieces
    // joined by single blanks, as the markup's blanks collapse when it is rendered.
    static QString cardLine(const CardItem &item, QList<QTextLayout::FormatRange> *formats);

private:
    LvW *list;
};
