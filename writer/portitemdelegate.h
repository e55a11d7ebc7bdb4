#pragma once
#include <QStyledItemDelegate>

// Paints the entries of the port chooser's open list: the port's name, then what describes it (the
// entry's tool tip), so that the operator sees which adapter a long by-id name stands for. The entry's
// text, which the box takes when the entry is picked, stays the name alone.
class PortItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // What the list shows for the entry at index.
    static QString shownText(const QModelIndex &index);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
