/*
 * Changes only the painted text of each list entry to name plus description, leaving the item's
 * data and its picked text untouched.
 */
#include "writer/portitemdelegate.h"

QString PortItemDelegate::shownText(const QModelIndex &index)
{
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString description = index.data(Qt::ToolTipRole).toString();
    return description.isEmpty() ? name : name + QStringLiteral("  \u2014  ") + description;
}

void PortItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Set after the base call, which fills the text from the display role.
    option->text = shownText(index);
}
