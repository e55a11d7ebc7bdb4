#pragma once
// The card number format and the generator behind Generate, free of widgets.
//
// A format holds fixed digits, one block of Z that receives the running number (zero padded to the
// number of Z, never cut) and at most one V that receives the version digit. A card number is kept as
// five texts: pre, fld1, mid, fld2, post; fld1 is the variable field that comes first in the format,
// fld2 the second one.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <limits>

struct CardTexts
{
    QString pre;
    QString fld1;
    QString mid;
    QString fld2;
    QString post;

    // The card number: the five texts one after the other.
    QString number() const { return pre + fld1 + mid + fld2 + post; }
    bool operator==(const CardTexts &) const = default;
};

// The five texts for the running number `number` and the version digit `version`.
CardTexts formatCard(const QString &format, qint64 number, int version);

// The five texts of a card number that `format` made (the inverse of formatCard): the running number
// takes whatever width the number leaves it. A number the format cannot have made is one piece, pre.
CardTexts splitCard(const QString &format, const QString &number);

// True when the format holds a Z block (without one, every card would carry the same number).
bool formatHasZBlock(const QString &format);

// How many items one Generate adds for `start` to `stop` inclusive by `step`: 0 when stop < start,
// when step < 1 or when the format has no Z block. Counted in 64 bits.
qint64 generateCount(const QString &format, int start, int stop, int step);

// Above this count, the window asks before generating.
inline constexpr qint64 generateConfirmCount = 100000;
// Above this count, one Generate adds nothing: a range of hundreds of millions of numbers would
// exhaust the memory (about half a kilobyte per list item) and end the program.
inline constexpr qint64 generateMaxCount = 2000000;

struct Generated
{
    QList<CardTexts> cards;
    QString log; // a log line for the operator when nothing could be generated, else empty
};

// The items of one Generate, in generation order. A format without a Z block, or a Stop below Start,
// generates nothing and says why in `log` ("format needs a Z block", "Stop is below Start, nothing
// generated", translated in the context "Main").
Generated generateCards(const QString &format, int start, int stop, int step, int version);

// The largest Start and Stop for the format: as many nines as it has Z (0 without Z). Ten or more
// nines do not fit a spin box; they give `largest`, which is also the bound for any other result.
int formatLimit(const QString &format, int largest = std::numeric_limits<int>::max());
