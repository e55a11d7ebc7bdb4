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
        // A card taken up a second time keeps the outcome it had.
        if (!seen.contains(e.item))
            seen.insert(e.item, Seen());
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
    return from(next, list.size()) || from(0, next);
}

void WritingPass::cardSkipped(quint64 handle)
{
    const auto it = seen.find(handle);
    if (it != seen.end())
        end(*it, handle, it->failed ? Error : Skipped);
}

void WritingPass::end(Seen &card, quint64 handle, Outcome outcome)
{
    if (at == handle)
        at = 0;
    if (card.outcome != Open)
        return;
    card.outcome = outcome;
    ++counts[outcome];
}
