#pragma once
// What the worker tells the production record during a writing pass. The worker sees only this
// interface; the journal's adapter implements it (writer/journalrecorder.h) and the window hands the
// worker an implementation together with the card list. Every call but interrupt() runs in the worker
// thread and may block for the time of one short database transaction.
//
// Order for one item of the list (named by its handle, as in the card events):
//   claim(handle, number)          before anything touches a card; Claimed with a serial: check that
//                                  card first (settle()); anything else: leave the item
//   confirm(handle)                at every turn of the item's loop (also while waiting for a card) and
//                                  right before every page write: not ok, leave the item unwritten
//   settle(handle, verdict, card)  after the card of an unsure attempt was checked (or the operator
//                                  answered without it)
//   beginWrite(handle, serial, kind, keep)  before the first page write of a card; not ok: stop the pass
//   finish(handle, outcome, card)  after the read-back check, before the window shows the card done;
//                                  Error and Refused end the attempt on that card only (the item stays
//                                  claimed for the next card), Done, Skipped and Invalid end the item
//   endPass()                      once at the end of the pass, in the worker thread
// A result that is not ok carries `error`, the whole text for the log ("journal error: ...",
// "journal unreachable: ..."). With `lost` set, another desk took the item over after its claim ran
// out (`desk` names it, when anyone holds it): leave the item as taken by that desk. Otherwise the
// journal failed: stop the pass.

#include <QDateTime>
#include <QString>

class CardRecorder
{
public:
    enum class Outcome {
        Done,    // written and verified
        Error,   // the attempt on this card failed after writing began; its content is not known
        Skipped, // left unwritten (the user skipped, or writing was stopped)
        Refused, // the card on the reader was not taken (for example the card written last)
        Invalid, // the item's number cannot be written; no card was touched
    };

    struct Result
    {
        bool ok = true;
        QString error;
        bool lost = false; // the claim is no longer this desk's
        QString desk;      // lost: who has the item now
    };

    struct Claim
    {
        enum Status {
            Claimed, // this desk may write the number now (with serial: once that card was checked)
            TakenBy, // another desk (or program instance) is writing it: desk names it
            DoneBy,  // already written and verified by desk (in batch `batch`, when another one)
            Failed,  // the journal failed: error
            Unsure,  // an earlier attempt may have left it on card `serial` (by desk): not written
                     // until that card is checked or the operator answers
        };
        Status status = Failed;
        QString desk;
        QString error;
        quint32 serial = 0; // Unsure, Claimed: the card of the unsure attempt (0: none, or unknown)
        qint64 batch = 0;   // DoneBy: the batch it was done in, when not this item's own; 0: this one
    };

    // What the card of an unsure attempt holds (settle()).
    enum class Verdict {
        Held,      // the number, configured: the item is done with that card
        Free,      // nothing or another number: write the number as usual
        NotAtHand, // not checked: the operator chose to write the number again
    };

    // The number a card held before it was written again, as far as the journal knows it.
    struct Previous
    {
        bool held = false;  // the card's serial holds a done number in the journal
        QString number;     // its number text
        QString format;     // the format of that number's batch (to show it as the list does)
        QDateTime written;  // when it was written (UTC)
        quint64 handle = 0; // the card list item it was written for, when it is in the list; 0: not
    };

    struct Begin
    {
        Result result{false, QString(), false, QString()};
        Previous previous;
        // Asked to keep the batch's cards (Anti-Repeat): the card holds `previous`, a done number of
        // this item's batch; nothing was recorded, the card is not to be written.
        bool refused = false;
    };

    // What the worker knows of the card at the end of an attempt.
    struct Card
    {
        quint32 serial = 0;  // 0: not known
        QString kind;        // "HITAG S", "HITAG 2", "" when not known
        bool locked = false; // the configuration was written locked
    };

    virtual ~CardRecorder() = default;

    // The reader the pass runs on (port name and the version it answered).
    virtual void setReader(const QString &port, const QString &version) = 0;
    virtual Claim claim(quint64 handle, const QString &number) = 0;
    // Whether the item's claim still holds, against a steady clock: renewed once a third of the lease
    // has passed since it was last confirmed. Not ok: the claim is lost (or cannot be confirmed) and no
    // page may be written for the item any more.
    virtual Result confirm(quint64 handle) = 0;
    // Records what the card of the item's unsure attempt was found to hold (after a Claimed with a
    // serial). Held ends the item done; Free and NotAtHand leave it claimed for writing.
    virtual Result settle(quint64 handle, Verdict verdict, const Card &card) = 0;
    // Commits the "writing" row of a card before its first page write. previous tells which number the
    // card held (its record is marked overwritten now). keepBatchCards: refuse a card that holds a done
    // number of the item's batch instead (Begin::refused).
    virtual Begin beginWrite(quint64 handle, quint32 serial, const QString &kind, bool keepBatchCards) = 0;
    // The outcome of the current attempt. Without a beginWrite before it (a skipped, refused or invalid
    // card), a row of its own is recorded with what `card` says.
    virtual Result finish(quint64 handle, Outcome outcome, const Card &card) = 0;
    virtual void endPass() = 0;
    // May be called from any thread; makes a call in flight return at once, failed, and so every
    // later call until endPass(). Thr::stop() calls it when the run does not end by itself soon: a
    // record that does not answer must not hold the worker.
    virtual void interrupt() {}
};
