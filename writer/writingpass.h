#pragma once
// One writing pass as the window sees it: the card list handed to the worker, the start time, the
// card at hand and the outcome of every card so far. No widgets: the window feeds it the worker's
// card events and reads it (progress, records, questions at closing).
//
// A pass begins when writing is switched on (begin) and is over when it is switched off (finish);
// its counts stay readable afterwards, until the next begin. Events for cards that the worker took up
// before it stopped still count after finish. Cards are named by their handle; an event for a card
// that is not in the list, or that the worker has not taken up in this pass (a late report of an
// earlier pass), counts for nothing.
//
// Each card of the pass ends up in exactly one of the counts:
//  - done: the card was written and verified (cardDone); a later evtSkip for it changes nothing, the
//    card holds its number;
//  - error: the card was left unwritten after an error was reported for it (cardLinkErr,
//    cardSelectErr, cardPageErr), or its number cannot be written (cardBadNumber, which ends the card
//    at once);
//  - skipped: the card was left unwritten (evtSkip) without an error;
//  - elsewhere: the number is on a card already, or being written, by another desk (or by this desk
//    before this pass): the journal said so when the card was taken up (cardElsewhere), or the list
//    shows it so (recount). Counted by desk, never as skipped;
//  - remaining: not taken up yet, or still at hand.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <functional>
#include <optional>

#include "worker/thr.h"

class CardEvent;

class WritingPass
{
public:
    // Starts a pass over `cards` (handles and number texts, in display order) at `started`. Forgets
    // everything of the pass before.
    void begin(const QList<Thr::Card> &cards, const QDateTime &started);
    // Writing has been switched off.
    void finish();

    // The worker's reports: an evtCard, and an evtSkip for the card with that handle.
    void cardEvent(const CardEvent &e);
    void cardSkipped(quint64 handle);
    // The journal says that the card taken up is done or being written by `desk` (empty: by this desk,
    // before this pass); it ends counted for that desk when it is skipped.
    void cardElsewhere(quint64 handle, const QString &desk);
    // Counts again which cards not written or failed in this pass are done or being written elsewhere,
    // as `elsewhereOf` says of each card by its handle (a desk; empty: this desk before; nothing: not
    // elsewhere). Not for the card at hand.
    void recount(const std::function<std::optional<QString>(quint64 handle)> &elsewhereOf);

    // Between begin and finish.
    bool running() const { return on; }
    // The list handed to the worker.
    const QList<Thr::Card> &cards() const { return list; }
    QDateTime startedAt() const { return started; }
    // The card the worker has taken up and not finished yet; 0 when none.
    quint64 current() const { return at; }

    qsizetype total() const { return list.size(); }
    qsizetype done() const { return counts[Done]; }
    qsizetype errors() const { return counts[Error]; }
    qsizetype skipped() const { return counts[Skipped]; }
    // The cards elsewhere, by desk (the empty name: this desk before this pass).
    const QMap<QString, qsizetype> &elsewhere() const { return byDesk; }
    qsizetype remaining() const { return total() - done() - errors() - skipped() - counts[Elsewhere]; }

private:
    enum Outcome { Open, Done, Error, Skipped, Elsewhere };
    struct Seen
    {
        Outcome outcome = Open;
        bool failed = false;       // an error was reported while the card was at hand
        bool takenUp = false;      // the worker took the card up in this pass
        std::optional<QString> by; // the desk the journal named for it
    };
    // Moves an ended card between skipped (or remaining) and elsewhere.
    void setElsewhere(quint64 handle, Seen &card, const std::optional<QString> &desk);
    // Takes an elsewhere card out of its desk's count (its outcome is set by the caller).
    void leaveElsewhere(const Seen &card);
    // Ends the card with this outcome unless it has ended already.
    void end(Seen &card, quint64 handle, Outcome outcome);
    // Whether the card is in the list; moves `next` behind it.
    bool inList(quint64 handle);

    QList<Thr::Card> list;
    QDateTime started;
    // The cards the worker has taken up in this pass; the others are remaining.
    QHash<quint64, Seen> seen;
    qsizetype counts[Elsewhere + 1] = {};
    QMap<QString, qsizetype> byDesk;
    qsizetype next = 0; // where in the list the next card taken up is looked for first
    quint64 at = 0;
    bool on = false;
};
