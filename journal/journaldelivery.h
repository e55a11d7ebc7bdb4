#pragma once
// What a batch's delivery report reads from the journal: the batch itself (its info, its ranges and how
// many of its cards were written over later), and its items in list order, each either delivered (the
// card that holds its number) or with the state the card list shows for it.
//
//   JournalDelivery delivery(journal);                 // the journal's connection (same thread)
//   const JournalDelivery::Batch batch = delivery.batch(batchId);
//   delivery.items(batch, JournalDelivery::Which::Delivered, [&](const JournalDelivery::Item &item) {
//       ...;                                          // one call per item, never all of them at once
//       return true;                                  // false: stop here
//   });
//
// An item is delivered when a done row of its own (or the done row its list entry points to, when a check
// of an unsure card settled it) has not been written over since: that card holds its number. Its newest
// such row gives the card. Every other item reads as JournalBatches::load() would show it: unsure, error,
// skipped, refused, invalid, open, taken by a desk, written over, or done elsewhere (the number's card
// belongs to another item, in this batch or another).
//
// Only reads: works on a journal opened with Journal::OpenMode::Read. The items are read in pages of a
// few thousand, so memory stays small for a batch of any size.

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>

#include "journal/journalbatches.h"
#include "journal/journaltypes.h"

class Journal;

class JournalDelivery
{
    Q_DECLARE_TR_FUNCTIONS(JournalDelivery)

public:
    struct Batch
    {
        JournalStatus status;
        JournalBatches::Info info;
        QList<JournalBatches::Range> ranges; // in list order (by their first position)
        int overwritten = 0; // rows of the batch whose card was written again with another number later
    };

    struct Item
    {
        int pos = 0;
        QString number;
        QString format;                    // the format of the range it came from (empty: read from a file)
        bool delivered = false;            // the card below holds its number
        ItemState state = ItemState::Open; // delivered: Done
        // Delivered: its card; otherwise the row its state comes from (its own newest row, the number's
        // unsure attempt or its done row elsewhere), all empty when there is none.
        quint32 serial = 0;
        QString kind;
        bool locked = false;
        qint64 timeUtc = 0;
        QString desk;        // Taken: the desk that holds the number now
        qint64 rowBatch = 0; // the batch of that row (Done without delivery: where the number was done)
    };

    enum class Which { All, Delivered, LeftOut };

    // One view of the journal for several reads: a read transaction on the journal's connection, so that
    // what was counted first agrees with the rows listed after it while desks go on writing. Ends when
    // destroyed. Not inside a write transaction of the same connection.
    class Snapshot
    {
    public:
        explicit Snapshot(Journal &journal);
        ~Snapshot();
        Snapshot(const Snapshot &) = delete;
        Snapshot &operator=(const Snapshot &) = delete;
        const JournalStatus &status() const { return m_status; }

    private:
        Journal &m_journal;
        JournalStatus m_status;
    };

    explicit JournalDelivery(Journal &journal) : m_journal(journal) {}

    // The batch's info (as JournalBatches::list() gives it), its ranges and the count of its cards written
    // over later. A batch that is not in the journal fails.
    Batch batch(qint64 batchId);
    // Calls `each` for the items of `batch` that `which` names, in list order. `each` returns false to
    // stop early; the status is then ok.
    JournalStatus items(const Batch &batch, Which which, const std::function<bool(const Item &)> &each);

private:
    JournalStatus readRanges(qint64 batchId, QList<JournalBatches::Range> *ranges);

    Journal &m_journal;
};
