#pragma once
// The batches of the journal to choose from (object name "dlgBatch"): one row per batch (BatchListing's
// columns: id, name, created, desks, what it holds, version, done, total, last activity), newest first,
// sortable by any column; the filter field (ledFilter) shows only the rows that hold its text. The current
// batch is selected. OK (or a double click) chooses the selected batch.

#include <QDialog>
#include <QList>

#include "journal/journalbatches.h"

class QLineEdit;
class QTreeWidget;

class BatchDialog : public QDialog
{
    Q_OBJECT
public:
    BatchDialog(QWidget *parent, const QList<JournalBatches::Info> &batches, qint64 current);
    ~BatchDialog() override;

    // The batch chosen (after OK); 0: none.
    qint64 chosen() const;

    QLineEdit *ledFilter = nullptr;
    QTreeWidget *twBatches = nullptr;

private:
    void filter(const QString &text);
};
