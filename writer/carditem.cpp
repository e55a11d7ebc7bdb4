#include "writer/carditem.h"

#include "writer/cardformat.h"
#include "writer/lvw.h"

#include <atomic>

namespace {

quint64 nextHandle()
{
    // Handles start at 1 and are never reused while the program runs; 0 names no item.
    static std::atomic<quint64> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool asciiDigits(QStringView s)
{
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

CardItem::CardItem(LvW *parent, const QString &pre, const QString &fld1, const QString &mid,
                   const QString &fld2, const QString &post)
    : QTreeWidgetItem(Type), h(nextHandle()), owner(parent)
{
    setPieces(pre, fld1, mid, fld2, post);
    if (owner) {
        owner->enter(this);
        // The texts are in place before the item joins the list, so the list sorts it in once.
        owner->addTopLevelItem(this);
    }
}

CardItem::CardItem(LvW *owner, const CardTexts &t)
    : QTreeWidgetItem(Type), h(nextHandle()), owner(owner)
{
    setPieces(t.pre, t.fld1, t.mid, t.fld2, t.post);
    if (owner)
        owner->enter(this);
}

CardItem::~CardItem()
{
    if (owner)
        owner->forget(h);
}

void CardItem::setPieces(const QString &pre, const QString &fld1, const QString &mid, const QString &fld2,
                         const QString &post)
{
    QString n;
    n.reserve(pre.size() + fld1.size() + mid.size() + fld2.size() + post.size());
    const QString *parts[4] = {&pre, &fld1, &mid, &fld2};
    for (int i = 0; i < 4; ++i) {
        n += *parts[i];
        ends[i] = quint32(n.size());
    }
    n += post;
    num = std::move(n);
    digitsOnly = asciiDigits(num);
}

QStringView CardItem::piece(Piece which) const
{
    const qsizetype from = which == Pre ? 0 : ends[which - 1];
    const qsizetype to = which == Post ? num.size() : ends[which];
    return QStringView(num).sliced(from, to - from);
}

QString CardItem::richText() const
{
    QString s;
    s.reserve(num.size() + 64);
    s += QLatin1String("<center>");
    s += piece(Pre);
    s += QLatin1String(" <font color=#0000FF><b>");
    s += piece(Fld1);
    s += QLatin1String("</b></font> ");
    s += piece(Mid);
    s += QLatin1String(" <b>");
    s += piece(Fld2);
    s += QLatin1String("</b> ");
    s += piece(Post);
    return s;
}

QTreeWidgetItem *CardItem::clone() const
{
    // The base class would make a plain item that claims to be a CardItem.
    auto *copy = new CardItem(owner, CardTexts{pre(), fld1(), mid(), fld2(), post()});
    copy->setText(1, text(1));
    copy->setIcon(1, icon(1));
    return copy;
}

QVariant CardItem::data(int column, int role) const
{
    // The number is column 0's text; it is not stored a second time in the base item.
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return num;
    QVariant v = QTreeWidgetItem::data(column, role);
    // Column 0's icon is the list's card picture, shared by all items rather than stored in each.
    if (column == 0 && role == Qt::DecorationRole && !v.isValid() && owner)
        return owner->cardIcon();
    return v;
}

void CardItem::setData(int column, int role, const QVariant &value)
{
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        // A new text for column 0 replaces the whole number; it has no pieces of its own.
        const QString text = value.toString();
        if (text == num)
            return;
        setPieces(text, QString(), QString(), QString(), QString());
        emitDataChanged();
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

bool CardItem::operator<(const QTreeWidgetItem &other) const
{
    if (owner && owner->keepOrder)
        return false;
    // An item that is about to join its list sorts by the list's column already.
    const QTreeWidget *view = treeWidget() ? treeWidget() : owner;
    const int column = view ? view->sortColumn() : 0;
    if (column == 0 && other.type() == Type) {
        const CardItem &o = static_cast<const CardItem &>(other);
        // Strings of plain digits sort the same in every locale as code by code; most of a list is
        // such numbers, and this keeps sorting several hundred thousand of them fast.
        if (digitsOnly && o.digitsOnly)
            return num < o.num;
        return LvW::compareTexts(owner, num, o.num) < 0;
    }
    return LvW::compareTexts(owner, text(column), other.text(column)) < 0;
}
