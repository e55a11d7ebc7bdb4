#include "writer/lvw.h"

#include "images/images.h"
#include "writer/cardcelldelegate.h"
#include "writer/cardformat.h"
#include "writer/carditem.h"

#include <QHeaderView>

LvW::LvW(QWidget *parent, const char *name)
    : QTreeWidget(parent), icon(findPixmap(QStringLiteral("CardRF_16x16.png")))
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setColumnCount(2);
    QTreeWidgetItem *head = headerItem();
    head->setIcon(0, QIcon(findPixmap(QStringLiteral("CardRF_16x16.png"))));
    head->setIcon(1, QIcon(findPixmap(QStringLiteral("If_16x16.png"))));
    // A column clicked for the first time sorts ascending; a second click reverses.
    head->setData(0, Qt::InitialSortOrderRole, int(Qt::AscendingOrder));
    head->setData(1, Qt::InitialSortOrderRole, int(Qt::AscendingOrder));
    retranslate();
    setColumnWidth(0, 150);
    header()->setStretchLastSection(true);

    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    sortByColumn(0, Qt::AscendingOrder);
    setSortingEnabled(true);

    delegate = new CardCellDelegate(this);
    setItemDelegate(delegate);
    connect(header(), &QHeaderView::sectionResized, this, &LvW::headerSizeChange);
}

LvW::~LvW()
{
    // Items that are deleted after this list must not report back to it.
    for (CardItem *item : std::as_const(cards))
        item->owner = nullptr;
    cards.clear();
    clear();
    setItemDelegate(nullptr);
    delete delegate;
    delegate = nullptr;
}

void LvW::retranslate()
{
    headerItem()->setText(0, tr("Card"));
    headerItem()->setText(1, tr("Status"));
}

void LvW::addCards(const QList<CardTexts> &list)
{
    if (list.isEmpty())
        return;
    cards.reserve(cards.size() + list.size());
    QList<QTreeWidgetItem *> items;
    items.reserve(list.size());
    for (const CardTexts &t : list)
        items.append(new CardItem(this, t));

    // Generate mostly appends numbers that already follow the list's order. Then the new rows only
    // need appending, and the full sort that comes with switching sorting back on is skipped.
    const int before = topLevelItemCount();
    const QTreeWidgetItem *prev = before > 0 ? topLevelItem(before - 1) : nullptr; // runs a pending sort
    const bool ascending = header()->sortIndicatorOrder() == Qt::AscendingOrder;
    bool inOrder = true;
    for (const QTreeWidgetItem *item : std::as_const(items)) {
        if (prev && (ascending ? *item < *prev : *prev < *item)) {
            inOrder = false;
            break;
        }
        prev = item;
    }

    // With sorting on, the view would insert the rows one at a time; off, it takes them in one block.
    setSortingEnabled(false);
    insertTopLevelItems(before, items);
    keepOrder = inOrder;
    setSortingEnabled(true);    // sorts the list, or with keepOrder leaves it as it is
    keepOrder = false;
}

CardItem *LvW::cardAt(const QModelIndex &index) const
{
    QTreeWidgetItem *item = itemFromIndex(index);
    return item && item->type() == CardItem::Type ? static_cast<CardItem *>(item) : nullptr;
}

int LvW::compareTexts(const LvW *list, const QString &a, const QString &b)
{
    return list ? list->collator.compare(a, b) : QString::localeAwareCompare(a, b);
}

void LvW::headerSizeChange(int, int, int)
{
    viewport()->update();
}

void LvW::enter(CardItem *item)
{
    cards.insert(item->handle(), item);
}

void LvW::forget(quint64 handle)
{
    cards.remove(handle);
}
