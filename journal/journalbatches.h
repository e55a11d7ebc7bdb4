#pragma once
// The batches of a journal: Generate adds numbers to a batch (a new one, or the desk's current one), the
// list with each item's state is read back at the next start, batches are listed with their counts, and
// a list of numbers is checked against everything written before. Items deleted from the list are
// marked removed (state 'removed'): they leave the batch, their rows stay in the record.
//
//   JournalBatches batches(journal);                 // uses the journal's connection (same thread)
//   auto added = batches.add(currentId, range, numbers);   // currentId 0: a new batch
//   auto batch = batches.load(batches.current().id);       // list order, states, counts
//   auto dup = batches.written(numbers);                  // which were done already, and when first

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "journal/journal.h"
#include "journal/journaltypes.h"

class QSqlQuery;

class JournalBatches
{
    Q_DECLARE_TR_FUNCTIONS(JournalBatches)

public:
    // One Generate (the format and the four numbers it was given) or one import of a number list (the
    // file it read: no format, start, stop or step).
    struct Range
    {
        QString format;
        qint64 start = 0;
        qint64 stop = 0;
        qint64 step = 1;
        int version = 0;
        qint64 createdUtc = 0; // read back: when
        QString desk;          // read back: where
        int firstPos = 0;      // read back: the position of its first item
        int count = 0;         // read back: how many items it added
        QString source;        // an import: the file's name
        QString sourceSha256;  // an import: the SHA-256 of the file's bytes, in hex
        int sourceLines = 0;   // an import: the file's lines

        static Range imported(const QString &file, const QString &sha256, int lines)
        {
            Range r;
            r.source = file;
            r.sourceSha256 = sha256;
            r.sourceLines = lines;
            return r;
        }
        static Range make(const QString &format, qint64 start, qint64 stop, qint64 step, int version)
        {
            Range r;
            r.format = format;
            r.start = start;
            r.stop = stop;
            r.step = step;
            r.version = version;
            return r;
        }
    };

    struct Counts
    {
        int total = 0;
        int open = 0;
        int taken = 0;
        int done = 0;
        int error = 0;
        int skipped = 0;
        int refused = 0;
        int invalid = 0;
        int unsure = 0;
        int overwritten = 0;
        // Counts one more item that reads as `state`.
        void add(ItemState state);
    };

    struct Info
    {
        qint64 id = 0;
        qint64 createdUtc = 0;
        QString desk;   // the desk that started it
        QString format; // the format of its first range
        int total = 0;
        int done = 0;
        QString name;       // the customer's order reference; empty: none given
        QStringList desks;  // every desk that added numbers to it or wrote its cards, sorted
        qint64 lastUtc = 0; // its newest record row (0: none): its last activity
        // What its first range holds: a generated range, or the numbers read from a file.
        qint64 start = 0;
        qint64 stop = 0;
        qint64 step = 1;
        int version = 0;
        QString source; // the file of its first import; empty when it began with Generate
    };

    struct Item
    {
        qint64 id = 0;
        int pos = 0;
        QString number;
        ItemState state = ItemState::Open;
        QString desk;       // Taken: who holds its number; otherwise the desk of the row its state comes
                            // from: its own newest row, or the number's unsure or done row elsewhere
        quint32 serial = 0; // of that row (Done, Unsure, Error, ...)
        QString kind;
        bool locked = false; // its newest row's card was written locked
        qint64 timeUtc = 0;  // of its newest row
        bool mine = false;   // Taken by this session
        qint64 rowBatch = 0; // the batch of the row the state comes from (Done: where it was done)
    };

    struct Batch
    {
        JournalStatus status;
        Info info;
        QList<Range> ranges;
        QList<Item> items; // list order
        Counts counts;
    };

    struct Added
    {
        JournalStatus status;
        qint64 batchId = 0;
        QList<qint64> itemIds; // one per number, in the order given
    };

    struct Duplicate
    {
        // Why the number is taken: done on a card, being written by a live claim, or unsure.
        enum Kind { Done, Claimed, Unsure };
        int index = 0; // in the list given
        QString number;
        qint64 firstUtc = 0; // Done: when it was first written; Unsure: when its attempt began
        Kind kind = Done;
    };

    struct Duplicates
    {
        JournalStatus status;
        QList<Duplicate> found; // in list order
    };

    explicit JournalBatches(Journal &journal) : m_journal(journal) {}

    // A new, empty batch named `name`, now the desk's current one.
    Added create(const QString &name = QString());
    // Appends the numbers (in list order) of one Generate or import to batch `batchId`; 0: to a new batch
    // named `name`. The batch becomes the desk's current one.
    Added add(qint64 batchId, const Range &range, const QStringList &numbers,
              const QString &name = QString());
    // Names batch `batchId` anew.
    JournalStatus rename(qint64 batchId, const QString &name);
    // The desk's current batch (the one it generated into or opened last); id 0: none yet.
    Info current(JournalStatus *status = nullptr);
    JournalStatus setCurrent(qint64 batchId);
    // Every batch, newest first, with its counts.
    QList<Info> list(JournalStatus *status = nullptr);
    // One batch with its items in list order (without the removed ones).
    Batch load(qint64 batchId);
    // The items of batch `batchId` that may read otherwise since `sinceUtc` (journal time, now()):
    // those with a record row since then, and those claimed (whose lease may have run out), in list
    // order. A desk that shows the batch refreshes it with these, a little before its last look.
    QList<Item> changed(qint64 batchId, qint64 sinceUtc, JournalStatus *status = nullptr);
    // Takes items out of their batch (the operator deleted them from the list): they are no longer
    // loaded or counted; what was recorded of them stays in the record. An item that another session
    // holds in a live claim stays.
    JournalStatus remove(const QList<qint64> &itemIds);
    // How many record rows of batch `batchId` have each outcome ("done", "error", "skipped", "writing",
    // ...): every attempt, not only each item's last.
    QHash<QString, int> outcomes(qint64 batchId, JournalStatus *status = nullptr);
    // Which of these numbers are taken in any batch: done on a card, claimed by a live claim, or unsure.
    Duplicates written(const QStringList &numbers);

    // What an item reads as, from its own state and its number's standing in the whole journal: a live
    // claim on the number, an unsure "writing" row of it, a done row of it.
    static ItemState itemState(const QString &state, bool claimLive, bool unsureRow, bool doneRow);

private:
    // The SELECT of items (alias i, joined from `from`) with what load() and changed() read of them, for
    // the rows `where` names.
    static QString itemQuery(const QString &from, const QString &where);
    static Item readItem(const QSqlQuery &query, qint64 now, const QString &session);
    JournalStatus insertNumbers(qint64 batchId, int firstPos, const QStringList &numbers);
    // Steps of add() and setCurrent(), inside their write transaction.
    JournalStatus lockBatch(Journal::Cached &query, qint64 batchId);
    JournalStatus newBatch(Journal::Cached &query, qint64 t, const QString &format, const QString &name,
                           qint64 *batchId);
    JournalStatus appendRange(Journal::Cached &query, qint64 batchId, qint64 t, const Range &range,
                              const QStringList &numbers, QList<qint64> *itemIds);
    JournalStatus makeCurrent(Journal::Cached &query, qint64 batchId, qint64 t);
    // The desks that added numbers to or wrote cards of batch `batchId` (0: of every batch), by batch.
    JournalStatus readDesks(QSqlQuery &query, qint64 batchId, QHash<qint64, QStringList> *desks);
    // Steps of load().
    JournalStatus loadInfo(QSqlQuery &query, qint64 batchId, Info *info);
    JournalStatus loadRanges(QSqlQuery &query, qint64 batchId, QList<Range> *ranges);

    Journal &m_journal;
};
