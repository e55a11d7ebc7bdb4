#pragma once
#include <QString>
#include <QStringView>
#include <QTreeWidgetItem>

class LvW;
struct CardTexts;

// One card number in the card list. Column 0 shows the number, column 1 its status (text and icon,
// set by the window). The number is kept once, with the borders of its five pieces pre, fld1, mid,
// fld2 and post, so that a list of several hundred thousand items stays small; the pieces are painted
// by the list's cell delegate.
//
// Every item carries a handle that no other item of the program ever gets; the list maps handles to
// its live items (LvW::card), so that a handle can name an item safely after it was deleted.
class CardItem : public QTreeWidgetItem
{
public:
    enum { Type = QTreeWidgetItem::UserType + 1 };
    enum Piece { Pre, Fld1, Mid, Fld2, Post };

    // Creates the item inside `parent` (at its place in the list's sort order).
    CardItem(LvW *parent, const QString &pre, const QString &fld1, const QString &mid, const QString &fld2,
             const QString &post);
    ~CardItem() override;

    quint64 handle() const { return h; }
    // The card number: the five pieces one after the other (the text of column 0).
    const QString &number() const { return num; }
    QStringView piece(Piece which) const;
    QString pre() const { return piece(Pre).toString(); }
    QString fld1() const { return piece(Fld1).toString(); }
    QString mid() const { return piece(Mid).toString(); }
    QString fld2() const { return piece(Fld2).toString(); }
    QString post() const { return piece(Post).toString(); }

    // The markup the card cell stands for: centred, fld1 bold blue, fld2 bold. The delegate paints
    // the same from the pieces without building a rich-text document per cell.
    QString richText() const;

    // A copy with the same pieces, status text and status icon, and a handle of its own; it is not in
    // any list yet.
    QTreeWidgetItem *clone() const override;
    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant &value) override;
    // Column texts compared by the rules of the current locale.
    bool operator<(const QTreeWidgetItem &other) const override;

private:
    friend class LvW;
    // An item for `owner` that is not yet in the list; LvW inserts a batch of them at once.
    CardItem(LvW *owner, const CardTexts &texts);
    void setPieces(const QString &pre, const QString &fld1, const QString &mid, const QString &fld2,
                   const QString &post);

    QString num;
    quint32 ends[4] = {};   // where pre, fld1, mid and fld2 end in num
    quint64 h;
    LvW *owner;             // null once the list is gone
    bool digitsOnly = true; // num holds ASCII digits only
};
