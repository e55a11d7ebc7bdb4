#pragma once
// What the worker tells the production record during a writing pass. The worker sees only this
// interface; the journal implements it (journal/journalrecorder.h) and the window hands the worker an
// implementation together with the card list. Every call but interrupt() runs in the worker thread and
// may block for the time of one short database transaction.
//
// Order for one item of the list (named by its handle, as in the card events):
//   claim(handle, number)          before anything touches a card; anything but Claimed: leave the item
//   beginWrite(handle, serial, kind)  before the first page write of a card; not ok: stop the pass
//   renewClaim(handle)             while the item is being worked on (also while waiting for a card),
//                                  every renewEveryMs(): a claim not renewed for its lease (60 s
//                                  unless the recorder was given another) may be taken over by
//                                  another desk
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
            Claimed, // this desk may write the number now
            TakenBy, // another desk (or program instance) is writing it: desk names it
            DoneBy,  // already written and verified by desk
            Failed,  // the journal failed: error
        };
        Status status = Failed;
        QString desk;
        QString error;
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
    // Commits the "writing" row of a card before its first page write. previous tells which number the
    // card held (its record is marked overwritten now).
    virtual Begin beginWrite(quint64 handle, quint32 serial, const QString &kind) = 0;
    virtual Result renewClaim(quint64 handle) = 0;
    // How often a claim is renewed: well within the lease, so that a late renewal never loses it.
    virtual qint64 renewEveryMs() const { return 20000; }
    // The outcome of the current attempt. Without a beginWrite before it (a skipped, refused or invalid
    // card), a row of its own is recorded with what `card` says.
    virtual Result finish(quint64 handle, Outcome outcome, const Card &card) = 0;
    virtual void endPass() = 0;
    // May be called from any thread; makes a call in flight return at once, failed, and so every
    // later call until endPass(). Thr::stop() calls it when the run does not end by itself soon: a
    // record that does not answer must not hold the worker.
    virtual void interrupt() {}
};
