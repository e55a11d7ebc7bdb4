#pragma once
// What the journal knows of a card laid on the reader while no pass runs, in one line for the log (and
// the prompt, when the card must be looked at):
//   "0000000 0012 2 — batch Order 4711, done 2026-12-13 09:48 by desk1 on this card"
//   "not in the journal"
//   "the journal has this number on card 2000000F, this card is 20000010 — check it"
//   "the journal has this number on 2 cards: 2000000F, 20000010 — check them"
// The card is known by the number it holds and, where the reader told it, its serial: a card that holds
// a number the journal has on another card, or a number on two cards, is the fault to see.

#include <QCoreApplication>
#include <QString>

class Journal;

class CardLookup
{
    Q_DECLARE_TR_FUNCTIONS(CardLookup)
public:
    struct Said
    {
        QString text;         // empty: the journal could not be asked (its error is in `error`)
        bool trouble = false; // the card must be looked at
        QString error;
    };
    // The card holds `value` (the number read); `serial`: the card's serial, 0 when not known.
    static Said describe(Journal &journal, quint64 value, quint32 serial);
};
