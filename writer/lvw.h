#pragma once
#include <QCollator>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QTreeWidget>

class CardItem;
class CardCellDelegate;
struct CardTexts;

// The card list: column 0 "Card" with the card numbers, column 1 "Status". Sorted by the card
// number, ascending, at start; a header click sorts by that column, a second click reverses.
// Rows are painted by CardCellDelegate (the card number as centred rich text).
//
// The list keeps a map from item handle to live item: an item enters it when it is made and leaves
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
    // items take their places in the current sort order.
    void addCards(const QList<CardTexts> &cards);

    // The live item with this handle, or null when there is none (any more).
    CardItem *card(quint64 handle) const { return cards.value(handle, nullptr); }
    // The number of live items.
    qsizetype cardCount() const { return cards.size(); }
    // The item shown at `index`, or null when that is no card item.
    CardItem *cardAt(const QModelIndex &index) const;

    // The picture in front of every card number.
    const QIcon &cardIcon() const { return icon; }

    // Compares two column texts by the rules of `list`'s locale (any locale's when null).
    static int compareTexts(const LvW *list, const QString &a, const QString &b);

public slots:
    // Repaints the visible rows so the rich-text cells are laid out for the new column widths.
    void headerSizeChange(int section, int oldSize, int newSize);

private:
    friend class CardItem;
    void enter(CardItem *item);
    void forget(quint64 handle);

    QHash<quint64, CardItem *> cards;
    QIcon icon;
    QCollator collator;
    // While set, every item compares equal, so a (stable) sort leaves the order as it is.
    bool keepOrder = false;
    CardCellDelegate *delegate = nullptr;
};
