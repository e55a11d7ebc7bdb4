/*
 * Stops the simulator, reads its card dump and compares it with what the program was meant to
 * write, returning a text that names the first difference, or an empty string when there is none.
 * stopAndCheckCards checks the exit code, then the dump, then the card count, and then hands each
 * expected card to checkCard in turn.
 */
#include "tests/support/cardcheck.h"

#include "sim/simcard.h"
#include "tests/support/simprocess.h"
#include "worker/emcode.h"

namespace {

QByteArray hex8(quint32 v)
{
    // Eight upper-case hex digits, zero-padded on the left, e.g. 0xA01 gives "00000A01", which is
    // the form compared with EmCode::pageHex.
    return QByteArray::number(v, 16).toUpper().rightJustified(8, '0');
}

bool configured(const SimProcess::Card &card, bool locked)
{
    // Any type other than "hitag2" is taken as HitagS; both the configuration page and its
    // expected value depend on type and lock.
    const SimCard::Type type = card.type == "hitag2" ? SimCard::Hitag2 : SimCard::HitagS;
    return card.pages.at(SimCard::em4100ConfigPage(type)) == SimCard::em4100Config(type, locked);
}

QString checkCard(const QList<SimProcess::Card> &cards, const WrittenCard &want, CardLock lock)
{
    const QString name =
        QStringLiteral("card %1").arg(QString::number(want.serial, 16).toUpper().rightJustified(8, u'0'));
    for (const SimProcess::Card &card : cards) {
        // Only the first card with a matching serial is judged; later duplicates are never looked
        // at.
        if (card.serial != want.serial)
            continue;
        // Pages 4 and 5 are read below, so a shorter page list is reported instead of read out of
        // range.
        if (card.pages.size() < 6)
            return name + QStringLiteral(": no pages");
        const EmCode code(want.number);
        if (hex8(card.pages.at(4)) != code.pageHex(0) || hex8(card.pages.at(5)) != code.pageHex(1))
            return name + QStringLiteral(": not the code of %1").arg(want.number);
        if (lock != CardLock::Any && !configured(card, lock == CardLock::Locked))
            return name
                   + (lock == CardLock::Locked ? QStringLiteral(": not configured locked")
                                               : QStringLiteral(": not configured open"));
        return QString();
    }
    return name + QStringLiteral(": not in the dump");
}

} // namespace

QString stopAndCheckCards(SimProcess &sim, const QList<WrittenCard> &expected, CardLock lock, qsizetype count)
{
    const int exit = sim.stop();
    // A nonzero exit ends the check before the dump is read, quoting only the last 2000 characters
    // of the simulator's errors.
    if (exit != 0)
        return QStringLiteral("the simulator ended with %1: %2")
            .arg(exit)
            .arg(QString::fromLocal8Bit(sim.errors().right(2000)));
    bool ok = false;
    const QList<SimProcess::Card> cards = sim.dump(&ok);
    if (!ok)
        return QStringLiteral("the dump cannot be read");
    // A negative count skips this, so cards beyond `expected` then go unnoticed.
    if (count >= 0 && cards.size() != count)
        return QStringLiteral("%1 cards in the dump, not %2").arg(cards.size()).arg(count);
    // The check stops at the first failing card, in the order given.
    for (const WrittenCard &want : expected) {
        const QString wrong = checkCard(cards, want, lock);
        if (!wrong.isEmpty())
            return wrong;
    }
    return QString();
}
