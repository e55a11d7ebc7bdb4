#include "writer/lvw.h"

#include "images/images.h"
#include "writer/cardcelldelegate.h"
#include "orders/cardformat.h"
#include "writer/carditem.h"

#include <QHeaderView>

LvW::LvW(QWidget *parent, const char *name) : QTreeWidget(parent), cards(new CardIndex)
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
    // Items deleted from here on (with the list, or later when taken out of it) just leave.
    cards->close();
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

QList<CardItem *> LvW::addCards(const QList<CardTexts> &list)
{
    QList<CardItem *> made;
    if (list.isEmpty())
        return made;
    cards->reserve(cards->size() + list.size());
    QList<QTreeWidgetItem *> items;
    items.reserve(list.size());
    made.reserve(list.size());
    for (const CardTexts &t : list) {
        made.append(new CardItem(cards.data(), t));
        items.append(made.constLast());
    }

    // Generate mostly appends numbers that already follow the list's order by number. Then the new
    // rows only need appending, and the full sort that comes with switching sorting back on is
    // skipped. (Items outside the list compare by their numbers, so this holds for column 0 only.)
    const int before = topLevelItemCount();
    const QTreeWidgetItem *prev = before > 0 ? topLevelItem(before - 1) : nullptr; // runs a pending sort
    const bool ascending = header()->sortIndicatorOrder() == Qt::AscendingOrder;
    bool inOrder = sortColumn() == 0;
    for (qsizetype i = 0; inOrder && i < items.size(); ++i) {
        const QTreeWidgetItem *item = items.at(i);
        inOrder = !prev || !(ascending ? *item < *prev : *prev < *item);
        prev = item;
    }

    // With sorting on, the view would insert the rows one at a time; off, it takes them in one block.
    setSortingEnabled(false);
    insertTopLevelItems(before, items);
    cards->keepOrder = inOrder;
    setSortingEnabled(true); // sorts the list, or with keepOrder leaves it as it is
    cards->keepOrder = false;
    return made;
}

void LvW::headerSizeChange(int, int, int)
{
    viewport()->update();
}
