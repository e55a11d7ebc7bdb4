/*
 * Builds the dialog for choosing a batch from the list given. Each row shows BatchListing's
 * columns for one batch and keeps the batch's id in column 0's user data. Rows sort by value or by
 * text through BatchRow and start sorted by id, highest first. The filter field hides rows as it
 * is typed in. chosen() reads the id back from the current row after exec(), and gives 0 when that
 * row is missing or hidden.
 */
#include "writer/batchdialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "journal/batchlisting.h"

namespace {

// A row that sorts its number columns by value, the others by text (times sort as their text does).
class BatchRow : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem &other) const override
    {
        // A row that is not in a tree compares by column 0. In the number columns "9" sorts before
        // "10", where text order would put "10" first; a text that does not parse counts as 0.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        switch (column) {
        case BatchListing::Id:
        case BatchListing::Version:
        case BatchListing::Done:
        case BatchListing::Total:
            return text(column).toLongLong() < other.text(column).toLongLong();
        default:
            return text(column).localeAwareCompare(other.text(column)) < 0;
        }
    }
};

} // namespace

BatchDialog::BatchDialog(QWidget *parent, const QList<JournalBatches::Info> &batches, qint64 current)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgBatch"));
    setWindowTitle(tr("Open batch"));
    ledFilter = new QLineEdit(this);
    ledFilter->setObjectName(QStringLiteral("ledFilter"));
    ledFilter->setPlaceholderText(tr("Filter: any text of a row"));
    ledFilter->setClearButtonEnabled(true);
    twBatches = new QTreeWidget(this);
    twBatches->setObjectName(QStringLiteral("twBatches"));
    twBatches->setRootIsDecorated(false);
    twBatches->setHeaderLabels(BatchListing::titles());
    for (const JournalBatches::Info &b : batches) {
        auto *row = new BatchRow(twBatches, BatchListing::row(b));
        row->setData(0, Qt::UserRole, b.id);
        if (b.id == current)
            twBatches->setCurrentItem(row);
    }
    twBatches->setSortingEnabled(true);
    twBatches->sortByColumn(BatchListing::Id, Qt::DescendingOrder);
    // When no row has the current batch's id, the first row after sorting is selected, which is
    // the highest id; with no batches nothing is selected.
    if (!twBatches->currentItem() && twBatches->topLevelItemCount() > 0)
        twBatches->setCurrentItem(twBatches->topLevelItem(0));
    twBatches->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(ledFilter, &QLineEdit::textChanged, this, &BatchDialog::filter);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("bbBatch"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(twBatches, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ledFilter);
    layout->addWidget(twBatches);
    layout->addWidget(buttons);
    resize(760, 360);
}

BatchDialog::~BatchDialog() = default;

void BatchDialog::filter(const QString &text)
{
    const QString wanted = text.trimmed();
    for (int i = 0; i < twBatches->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = twBatches->topLevelItem(i);
        // An empty or all-blank filter shows every row. Otherwise a row stays shown when any of
        // its columns contains the trimmed text, case ignored, so " 12 " matches "A12b".
        bool match = wanted.isEmpty();
        for (int c = 0; !match && c < twBatches->columnCount(); ++c)
            match = row->text(c).contains(wanted, Qt::CaseInsensitive);
        row->setHidden(!match);
    }
    // The batch chosen is one that is shown.
    if (twBatches->currentItem() && twBatches->currentItem()->isHidden()) {
        // The hidden current row is dropped first, so when every row is hidden nothing stays
        // selected and chosen() gives 0.
        twBatches->setCurrentItem(nullptr);
        for (int i = 0; i < twBatches->topLevelItemCount(); ++i) {
            if (!twBatches->topLevelItem(i)->isHidden()) {
                twBatches->setCurrentItem(twBatches->topLevelItem(i));
                break;
            }
        }
    }
}

qint64 BatchDialog::chosen() const
{
    const QTreeWidgetItem *row = twBatches->currentItem();
    // A row hidden by the filter is never returned, even if it is still current.
    return row && !row->isHidden() ? row->data(0, Qt::UserRole).toLongLong() : 0;
}
