#pragma once
#include <QExplicitlySharedDataPointer>
#include <QString>
#include <QTreeWidgetItem>

#include "worker/cardkinds.h"
#include "writer/cardindex.h"
#include "writer/cardpieces.h"

class LvW;
struct CardTexts;

// One card number in the card list. Column 0 shows the number, column 1 its status (text and icon,
// set by the window). The number is kept in its five pieces (CardPieces), which the item hands out
// under CardPieces::Role for the list's cell delegate to paint.
//
// Every item carries a handle that no other item of the program ever gets; the list's CardIndex maps
// handles to live items (LvW::card), so that a handle can name an item safely after it was deleted.
//
// Once the worker has written a card for the item, the item keeps what the worker said of that card
// (its kind, serial and lock); the status cell shows it as its tool tip.
class CardItem : public QTreeWidgetItem
{
public:
    enum { Type = QTreeWidgetItem::UserType + 1 };

    // Creates the item inside `parent` (at its place in the list's sort order).
    CardItem(LvW *parent, const QString &pre, const QString &fld1, const QString &mid, const QString &fld2,
             const QString &post);
    // An item of the list that owns `index`, not inserted in it yet (LvW::addCards inserts a batch of
    // them at once). A null index: an item of no list.
    CardItem(CardIndex *index, const CardTexts &texts);
    ~CardItem() override;

    quint64 handle() const { return h; }
    const CardPieces &pieces() const { return pcs; }
    // The card number: the five pieces one after the other (the text of column 0).
    const QString &number() const { return pcs.number(); }
    QString pre() const { return pcs.piece(CardPieces::Pre).toString(); }
    QString fld1() const { return pcs.piece(CardPieces::Fld1).toString(); }
    QString mid() const { return pcs.piece(CardPieces::Mid).toString(); }
    QString fld2() const { return pcs.piece(CardPieces::Fld2).toString(); }
    QString post() const { return pcs.piece(CardPieces::Post).toString(); }

    // What the worker said of the card it wrote for this item: kind, serial (0: not known), locked.
    void setWritten(CardKind kind, quint32 serial, bool locked);
    // The item is being written again: what was said of an earlier card no longer holds.
    void clearWritten();
    // A card holds the item's number (written in this program or, as the record says, elsewhere).
    bool isWritten() const { return written; }
    // The status its status column shows (painted by ItemStatus, which sets it).
    enum class Status : quint8 {
        Open,
        Writing,
        Waiting,
        Change,
        CardOut,
        Done,
        DoneBy,
        DoneInBatch,
        Error,
        InvalidNumber,
        Skipped,
        Refused,
        Taken,
        Unsure,
        Overwritten,
    };
    Status status() const { return st; }
    void setStatus(Status s) { st = s; }
    // What the status names (a desk, a batch), as an entry of the status painter's table of names
    // (ItemStatus::detail); 0: nothing.
    quint16 detailId() const { return detail; }
    void setDetailId(quint16 id) { detail = id; }
    // "HITAG 2 · serial 20000001 · locked" (what is known of it; "locked" only when locked); empty
    // while nothing was written.
    QString writtenText() const;
    // "serial 20000001", as the tool tips name a card.
    static QString serialText(quint32 serial);

    // A copy with the same pieces, status text, status icon and written card, and a handle of its
    // own; it is not in any list yet.
    QTreeWidgetItem *clone() const override;
    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant &value) override;
    // Column texts compared by the rules of the current locale.
    bool operator<(const QTreeWidgetItem &other) const override;

private:
    void setPieces(CardPieces pieces);

    CardPieces pcs;
    quint64 h;
    QExplicitlySharedDataPointer<CardIndex> index; // null for an item of no list
    quint32 serial = 0;
    quint8 kind = 0; // a CardKind
    bool locked = false;
    bool written = false;
    Status st = Status::Open;
    bool digitsOnly = true; // the number holds ASCII digits only
    quint16 detail = 0;
};
