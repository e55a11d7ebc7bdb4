#pragma once
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QTreeWidget>

#include "writer/cardindex.h"

class CardItem;
class CardCellDelegate;
struct CardTexts;

// The card list: column 0 "Card" with the card numbers, column 1 "Status". Sorted by the card
// number, ascending, at start; a header click sorts by that column, a second click reverses.
// Rows are painted by CardCellDelegate from what the items hand out (the card number as centred rich
// text).
//
// The list's CardIndex maps item handles to live items: an item enters it when it is made and leaves
// it when it is deleted, so card(handle) never hands out a deleted item.
class LvW : public QTreeWidget
{
    Q_OBJECT
public:
    explicit LvW(QWidget *parent = nullptr, const char *name = nullptr);
    ~LvW() override;

    // Sets the column titles again in the current language.
    void retranslate();

    // Appends one item per entry, in one step (much faster than one CardItem after the other); the
    // items take their places in the current sort order. Returns the new items, one per entry in order.
    QList<CardItem *> addCards(const QList<CardTexts> &cards);

    // The live item with this handle, or null when there is none (any more).
    CardItem *card(quint64 handle) const { return cards->find(handle); }
    // The number of live items.
    qsizetype cardCount() const { return cards->size(); }
    // What the list's items share; an item made for this list is given it.
    CardIndex *cardIndex() const { return cards.data(); }

public slots:
    // Repaints the visible rows so the rich-text cells are laid out for the new column widths.
    void headerSizeChange(int section, int oldSize, int newSize);

private:
    QExplicitlySharedDataPointer<CardIndex> cards;
    CardCellDelegate *delegate = nullptr;
};
