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
//  - remaining: not taken up yet, or still at hand.

#include <QDateTime>
#include <QHash>
#include <QList>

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
    qsizetype remaining() const { return total() - done() - errors() - skipped(); }

private:
    enum Outcome { Open, Done, Error, Skipped };
    struct Seen
    {
        Outcome outcome = Open;
        bool failed = false; // an error was reported while the card was at hand
    };
    // Ends the card with this outcome unless it has ended already.
    void end(Seen &card, quint64 handle, Outcome outcome);
    // Whether the card is in the list; moves `next` behind it.
    bool inList(quint64 handle);

    QList<Thr::Card> list;
    QDateTime started;
    // The cards the worker has taken up in this pass; the others are remaining.
    QHash<quint64, Seen> seen;
    qsizetype counts[Skipped + 1] = {};
    qsizetype next = 0; // where in the list the next card taken up is looked for first
    quint64 at = 0;
    bool on = false;
};
