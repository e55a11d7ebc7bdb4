// Thr: reading the number of the card on the reader, once per online cycle.

#include "worker/thr.h"

#include "worker/answers.h"
#include "worker/cardkinds.h"
#include "worker/events.h"

using Outcome = ReaderCommands::Outcome;

int Thr::zeloRead(quint64 *number)
{
    *number = 0;
    // The number the last read gave in the first form: the log gets a number once two reads in a row
    // agree, so that an answer garbled into other hex digits never shows as a card.
    const std::optional<LastRead> before = lastRead;
    lastRead.reset();
    if (needLink) {
        const auto link = reader.link(ReaderCommands::LinkMode::ReadNumber);
        if (!running)
            return 0; // stopped: nothing was read, and nothing failed
        readUnanswered = link.outcome == Outcome::NoAnswer;
        if (readUnanswered)
            return -1;
        if (!link.ok()) {
            debugLine(QStringLiteral("Thr::zeloRead() ERR CLINK 0x100"));
            post(new MsgEvent(msgError, QStringLiteral("CLINK 0x100 ERROR")));
            return -1;
        }
        needLink = false;
    }
    const auto read = reader.readNumber();
    if (!running)
        return 0;
    readUnanswered = read.outcome == Outcome::NoAnswer;
    if (readUnanswered) {
        debugLine(QStringLiteral("Thr::zeloRead() ERR CREAD"));
        post(new MsgEvent(msgError, QStringLiteral("CREAD ERROR")));
        return -2;
    }
    // Any other answer than a number's: no card on the reader.
    if (read.outcome == Outcome::NoCard || read.outcome == Outcome::Refused)
        return 0;
    const bool first = read.form == ReaderCommands::NumberForm::First;
    if (read.outcome == Outcome::Malformed) {
        debugLine(QStringLiteral("zeloRead() sscanf(%1) != 1").arg(shown(read.answer)));
        return first ? -3 : -4;
    }
    const quint64 n = read.number;
    if (first) {
        // A card that stays on the reader is read again in every cycle; the window hears that it is
        // the same card still (again), not a card laid anew.
        const bool agree = before && before->number == n;
        if (agree) {
            const quint32 serial = !before->shown && serialWhenIdle ? idleSerial() : 0;
            if (!running)
                return 0;
            post(new ReadEvent(n, before->shown, serial));
        }
        lastRead = LastRead{n, agree};
    }
    reader.lampReadingOff();
    if (first)
        reader.beep();
    reader.lampReadingOn();
    *number = n;
    return 0;
}

quint32 Thr::idleSerial()
{
    needLink = true;
    for (const CardKindInfo &kind : cardKinds()) {
        if (!running || !reader.link(kind.link).ok())
            continue;
        const ReaderCommands::CardReply card = find(kind);
        if (card.ok())
            return card.serial;
    }
    return 0;
}
