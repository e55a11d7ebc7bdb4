#pragma once
// What reached the cards: the simulator's dump checked against the numbers the program was to write.
//
//   click(disconnect);
//   QCOMPARE(stopAndCheckCards(sim, {{0xA01, 12}, {0xA02, 22}}, CardLock::Open, 2), QString());

#include <QList>
#include <QString>
#include <QtGlobal>

class SimProcess;

// A card the program wrote: the card's serial and the number written onto it.
struct WrittenCard
{
    quint64 serial = 0;
    quint64 number = 0;
};

// The configuration expected on the written cards.
enum class CardLock {
    Any,    // not checked
    Open,   // sends its code, not locked
    Locked, // sends its code, locked against further writing
};

// Stops the simulator (a clean exit expected), reads its dump and checks that each expected card is
// there and holds its number's EM4100 code in pages 4 and 5 and, unless `lock` is Any, the
// configuration the program writes. With `count` >= 0 the dump must hold exactly that many cards.
// Returns the first thing that differs, empty when all is as expected.
QString stopAndCheckCards(SimProcess &sim, const QList<WrittenCard> &expected, CardLock lock = CardLock::Any,
                          qsizetype count = -1);
