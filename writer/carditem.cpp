#include "writer/carditem.h"

#include "orders/cardformat.h"
#include "writer/lvw.h"

#include <QCoreApplication>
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
    : CardItem(parent ? parent->cardIndex() : nullptr, CardTexts{pre, fld1, mid, fld2, post})
{
    // The texts are in place before the item joins the list, so the list sorts it in once.
    if (parent)
        parent->addTopLevelItem(this);
}

CardItem::CardItem(CardIndex *index, const CardTexts &t)
    : QTreeWidgetItem(Type), h(nextHandle()), index(index)
{
    setPieces(CardPieces(t));
    if (index)
        index->enter(this);
}

CardItem::~CardItem()
{
    if (index)
        index->forget(h);
}

void CardItem::setPieces(CardPieces pieces)
{
    pcs = std::move(pieces);
    digitsOnly = asciiDigits(pcs.number());
}

void CardItem::setWritten(CardKind k, quint32 s, bool l)
{
    kind = quint8(k);
    serial = s;
    locked = l;
    written = true;
}

void CardItem::clearWritten()
{
    setWritten(CardKind::Unknown, 0, false);
    written = false;
}

QString CardItem::writtenText() const
{
    if (!written)
        return QString();
    QStringList parts;
    const QString name = cardKindName(CardKind(kind));
    if (!name.isEmpty())
        parts << name;
    if (serial != 0)
        parts << serialText(serial);
    if (locked)
        parts << QCoreApplication::translate("LvW", "locked");
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString CardItem::serialText(quint32 serial)
{
    return QCoreApplication::translate("LvW", "serial %1").arg(QString::asprintf("%08X", serial));
}

QTreeWidgetItem *CardItem::clone() const
{
    // The base class would make a plain item that claims to be a CardItem.
    auto *copy = new CardItem(index.data(), CardTexts{pre(), fld1(), mid(), fld2(), post()});
    copy->setText(1, text(1));
    copy->setIcon(1, icon(1));
    copy->st = st;
    copy->detail = detail;
    if (written)
        copy->setWritten(CardKind(kind), serial, locked);
    return copy;
}

QVariant CardItem::data(int column, int role) const
{
    if (role == CardPieces::Role)
        return column == 0 ? QVariant::fromValue(pcs) : QVariant();
    // The number is column 0's text; it is not stored a second time in the base item.
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return pcs.number();
    if (column == 1 && role == Qt::ToolTipRole && written)
        return writtenText();
    QVariant v = QTreeWidgetItem::data(column, role);
    // Column 0's icon is the list's card picture, shared by all items rather than stored in each.
    if (column == 0 && role == Qt::DecorationRole && !v.isValid() && index)
        return index->cardIcon();
    return v;
}

void CardItem::setData(int column, int role, const QVariant &value)
{
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        // A new text for column 0 replaces the whole number; it has no pieces of its own.
        const QString text = value.toString();
        if (text == pcs.number())
            return;
        setPieces(CardPieces(text, QString(), QString(), QString(), QString()));
        emitDataChanged();
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

bool CardItem::operator<(const QTreeWidgetItem &other) const
{
    if (index && index->keepOrder)
        return false;
    auto compare = [this](const QString &a, const QString &b) {
        return index ? index->compare(a, b) : QString::localeAwareCompare(a, b);
    };
    // An item that is about to join its list sorts by the list's column already.
    const QTreeWidget *view = treeWidget();
    const int column = view ? view->sortColumn() : 0;
    if (column == 0 && other.type() == Type) {
        const CardItem &o = static_cast<const CardItem &>(other);
        // Strings of plain digits sort the same in every locale as code by code; most of a list is
        // such numbers, and this keeps sorting several hundred thousand of them fast.
        if (digitsOnly && o.digitsOnly)
            return pcs.number() < o.pcs.number();
        return compare(pcs.number(), o.pcs.number()) < 0;
    }
    return compare(text(column), other.text(column)) < 0;
}
