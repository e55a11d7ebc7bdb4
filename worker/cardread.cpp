// Thr: reading the number of the card on the reader, once per online cycle.

#include "worker/thr.h"

#include "worker/answers.h"
#include "worker/events.h"

int Thr::zeloRead(quint64 *number)
{
    *number = 0;
    // The number the last read gave in the first form: the log gets a number once two reads in a row
    // agree, so that an answer garbled into other hex digits never shows as a card.
    const std::optional<LastRead> before = lastRead;
    lastRead.reset();
    if (needLink) {
        const auto link = transact("CLINK 0x100");
        if (!running)
            return 0; // stopped: nothing was read, and nothing failed
        readUnanswered = !link;
        if (!link)
            return -1;
        if (!accepted(link)) {
            debugLine(QStringLiteral("Thr::zeloRead() ERR CLINK 0x100"));
            post(new MsgEvent(msgError, QStringLiteral("CLINK 0x100 ERROR")));
            return -1;
        }
        needLink = false;
    }
    const auto read = transact("CREAD h");
    if (!running)
        return 0;
    readUnanswered = !read;
    if (!read) {
        debugLine(QStringLiteral("Thr::zeloRead() ERR CREAD"));
        post(new MsgEvent(msgError, QStringLiteral("CREAD ERROR")));
        return -2;
    }
    const bool first = read->startsWith("99,00,41");
    const bool second = read->startsWith("99,00,42");
    if (!first && !second)
        return 0;
    quint64 n = 0;
    if (!hexAfter(*read, first ? "99,00,41," : "99,00,42,", 16, false, &n)) {
        debugLine(QStringLiteral("zeloRead() sscanf(%1) != 1").arg(shown(read)));
        return first ? -3 : -4;
    }
    if (first) {
        // A card that stays on the reader is read again in every cycle; the window hears that it is
        // the same card still (again), not a card laid anew.
        const bool agree = before && before->number == n;
        if (agree)
            post(new ReadEvent(n, before->shown));
        lastRead = LastRead{n, agree};
    }
    transact("LED 3C");
    if (first)
        transact("SOUND 4000, 5");
    transact("LED 3S");
    *number = n;
    return 0;
}
