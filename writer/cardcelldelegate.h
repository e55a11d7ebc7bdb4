#pragma once
#include <QStyledItemDelegate>

// Paints the cells of the card list from what the model holds. Each cell gets a solid background
// (the highlight colour when the row is selected, else the list's base colour), the cell's icon
// (Qt::DecorationRole) unscaled at the left, and the text in the normal text colour, also when
// selected. A cell that holds card pieces (CardPieces::Role) shows them centred as CardPieces renders
// them for a cell (fld1 bold blue, fld2 bold); any other cell shows its Qt::DisplayRole text, left
// and top aligned. Texts wrap at word boundaries like rich text. In a disabled list (while a pass
// runs) only the card numbers take the disabled colours: the selected row keeps its highlight and the
// statuses their normal text colour, and icons are never greyed.
//
// The text is laid out with a QTextLayout for each painted cell; no rich-text document is built or
// kept per item.
class CardCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CardCellDelegate(QObject *parent = nullptr);
    ~CardCellDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
