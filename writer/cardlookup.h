#pragma once
// What the journal knows of a card laid on the reader while no pass runs, in one line for the log (and
// the prompt, when the card must be looked at):
//   "0000000 0012 2 — batch Order 4711, done 2026-12-13 09:48 by desk1 on card 2000000F"
//   "not in the journal"
//   "the journal has this number on 2 cards: 2000000F, 20000010 — check them"
// The card is known by the number it holds; two cards recorded with one number are the fault to see.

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
    // The card holds `value` (the number read).
    static Said describe(Journal &journal, quint64 value);
};
