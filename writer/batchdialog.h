#pragma once
// The batches of the journal to choose from (object name "dlgBatch"): one row per batch, newest first,
// with its date, desk, format and how many of its numbers are done; the current batch is selected.
// OK (or a double click) chooses the selected batch.

#include <QDialog>
#include <QList>

#include "journal/journalbatches.h"

class QTreeWidget;

class BatchDialog : public QDialog
{
    Q_OBJECT
public:
    BatchDialog(QWidget *parent, const QList<JournalBatches::Info> &batches, qint64 current);
    ~BatchDialog() override;

    // The batch chosen (after OK); 0: none.
    qint64 chosen() const;

    QTreeWidget *twBatches = nullptr;
};
