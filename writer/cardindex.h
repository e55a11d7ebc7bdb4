#pragma once
// What the items of one card list share, apart from the list widget: the map from handle to live
// item, the picture in front of every card number, the collation of column texts, and the switch
// that keeps the order while a batch of items is inserted.
//
// The list and each of its items hold it by a shared pointer. An item that outlives its list (taken
// out of it, or a copy) still leaves the map when it is deleted; nothing ever points to a list that is
// gone.

#include <QCollator>
#include <QHash>
#include <QIcon>
#include <QSharedData>
#include <QString>

class CardItem;

class CardIndex : public QSharedData
{
public:
    CardIndex();
    ~CardIndex();
    CardIndex(const CardIndex &) = delete;
    CardIndex &operator=(const CardIndex &) = delete;

    // An item enters when it is made and leaves when it is deleted.
    void enter(CardItem *item);
    void forget(quint64 handle);
    // The live item with this handle, or null when there is none (any more).
    CardItem *find(quint64 handle) const { return cards.value(handle, nullptr); }
    // The number of live items.
    qsizetype size() const { return cards.size(); }
    void reserve(qsizetype count) { cards.reserve(count); }
    // The list is going: its items are not to be found any more, and items made from now on do not
    // enter.
    void close();

    const QIcon &cardIcon() const { return icon; }
    // Compares two column texts by the rules of the current locale.
    int compare(const QString &a, const QString &b) const { return collator.compare(a, b); }

    // While set, every item compares equal, so a (stable) sort leaves the order as it is.
    bool keepOrder = false;

private:
    QHash<quint64, CardItem *> cards;
    QIcon icon;
    QCollator collator;
    bool closed = false;
};
