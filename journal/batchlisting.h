#pragma once
// The batches of a journal as the operator sees them listed: in the Open batch dialog and, as CSV, on the
// command line (--list-batches). One row per batch: its id, name, when it was made, the desks that worked
// on it, what it holds (its first range, or the file its numbers were read from), the version digit,
// how many of its numbers are done of how many, and its last activity.

#include <QCoreApplication>
#include <QList>
#include <QStringList>

#include "journal/journalbatches.h"

class QIODevice;

class BatchListing
{
    Q_DECLARE_TR_FUNCTIONS(BatchListing)

public:
    enum Column { Id, Name, Created, Desks, Holds, Version, Done, Total, LastActivity, ColumnCount };

    // The columns' titles, in the current language.
    static QStringList titles();
    // One batch's row: local times to the minute (empty for no activity), desks joined by ", ".
    static QStringList row(const JournalBatches::Info &batch);
    // "0000000ZZZZV 1–70" or "imported from order.csv" (empty for a batch that holds nothing yet).
    static QString holds(const JournalBatches::Info &batch);
    // The rows as CSV (UTF-8, CR LF, a header row of the column keys), the way the journal export writes
    // text fields from outside. False when the device does not take it all.
    static bool writeCsv(QIODevice *out, const QList<JournalBatches::Info> &batches);
};
