/*
 * Tracks the outcome of each card in one pass from the worker's reports and the journal's word on
 * other desks. A card gets an entry in `seen` only when taken up, or when recount finds it
 * elsewhere. From Open it ends once as Done, Error or Skipped, while Skipped and Elsewhere can
 * still trade places through setElsewhere, which keeps `counts` and `byDesk` in step.
 */
#include "writer/writingpass.h"

#include "worker/events.h"

void WritingPass::begin(const QList<Thr::Card> &cards, const QDateTime &when)
{
    *this = WritingPass();
    list = cards;
    started = when;
    on = true;
}

void WritingPass::finish()
{
    on = false;
}

void WritingPass::cardEvent(const CardEvent &e)
{
    if (e.status == cardStarted) {
        if (!inList(e.item))
            return;
        // A card taken up a second time keeps the outcome it had; one that was counted elsewhere
        // (another desk failed or let it go) is open again.
        Seen &card = seen[e.item];
        if (card.outcome == Elsewhere) {
            leaveElsewhere(card);
            card.outcome = Open;
        }
        card.takenUp = true;
        // The journal is asked again for this take-up; an older desk name left here would send a
        // clean skip to Elsewhere.
        card.by.reset();
        at = e.item;
        return;
    }
    const auto it = seen.find(e.item);
    if (it == seen.end())
        return;
    switch (e.status) {
    case cardDone:
        end(*it, e.item, Done);
        break;
    case cardBadNumber:
        end(*it, e.item, Error);
        break;
    case cardLinkErr:
    case cardSelectErr:
    case cardPageErr:
        // An error alone does not end the card: it stays Open until cardDone ends it as Done or a
        // skip ends it as Error.
        it->failed = true;
        break;
    default:
        break;
    }
}

bool WritingPass::inList(quint64 handle)
{
    // The worker takes the cards up in list order: the card wanted is almost always the next one.
    auto from = [&](qsizetype first, qsizetype last) {
        for (qsizetype i = first; i < last; ++i) {
            if (list.at(i).handle == handle) {
                next = i + 1;
                return true;
            }
        }
        return false;
    };
    // Example: five cards with next at 3 try indices 3 and 4, then 0 to 2; a match at 3 sets next
    // to 4.
    return from(next, list.size()) || from(0, next);
}

void WritingPass::cardSkipped(quint64 handle)
{
    const auto it = seen.find(handle);
    if (it == seen.end())
        return;
    // Only a card still Open, with no error and a desk named, goes elsewhere; a Done card passes
    // to end, which leaves it as it is.
    if (it->by && !it->failed && it->outcome == Open) {
        if (at == handle)
            at = 0;
        setElsewhere(handle, *it, it->by);
        return;
    }
    end(*it, handle, it->failed ? Error : Skipped);
}

void WritingPass::cardElsewhere(quint64 handle, const QString &desk)
{
    const auto it = seen.find(handle);
    if (it == seen.end())
        return;
    it->by = desk;
    if (it->outcome == Skipped || it->outcome == Elsewhere)
        setElsewhere(handle, *it, desk);
}

void WritingPass::recount(const std::function<std::optional<QString>(quint64 handle)> &elsewhereOf)
{
    for (const Thr::Card &c : list) {
        if (on && c.handle == at)
            continue;
        const std::optional<QString> desk = elsewhereOf(c.handle);
        auto it = seen.find(c.handle);
        if (it == seen.end()) {
            if (!desk)
                continue;
            it = seen.insert(c.handle, Seen());
        }
        if (it->outcome == Done || it->outcome == Error)
            continue;
        // After finish, such a card is left to setElsewhere, which moves it only if a desk is
        // named.
        if (on && it->outcome == Open && it->takenUp)
            continue; // its end is not reported yet
        setElsewhere(c.handle, *it, desk);
    }
}

void WritingPass::setElsewhere(quint64 handle, Seen &card, const std::optional<QString> &desk)
{
    // Open is not counted anywhere, so leaving it needs no decrement; Elsewhere by the same desk,
    // or a non-Elsewhere card with no desk, changes nothing.
    if (card.outcome == Elsewhere ? desk && card.by == desk : !desk)
        return; // nothing moves
    if (card.outcome == Elsewhere) {
        leaveElsewhere(card);
    } else if (card.outcome == Skipped) {
        --counts[Skipped];
    }
    if (desk) {
        card.outcome = Elsewhere;
        card.by = desk;
        ++byDesk[*desk];
        ++counts[Elsewhere];
    } else if (card.takenUp) {
        card.outcome = Skipped;
        ++counts[Skipped];
    } else {
        // Never taken up and not elsewhere now: dropping its entry counts it as remaining again.
        seen.remove(handle);
    }
}

void WritingPass::end(Seen &card, quint64 handle, Outcome outcome)
{
    // `at` is cleared even for a card already ended, so a late report cannot leave it at hand.
    if (at == handle)
        at = 0;
    if (card.outcome != Open)
        return;
    card.outcome = outcome;
    ++counts[outcome];
}

void WritingPass::leaveElsewhere(const Seen &card)
{
    // A desk whose count falls to zero is dropped, so elsewhere() lists only desks that have
    // cards.
    if (--byDesk[*card.by] == 0)
        byDesk.remove(*card.by);
    --counts[Elsewhere];
}
