// Thr: writing one card of a pass, and one page of a card.

#include "worker/thr.h"

#include <span>

#include "worker/answers.h"
#include "worker/cardkinds.h"
#include "worker/emcode.h"
#include "worker/events.h"

using Outcome = ReaderCommands::Outcome;

namespace {

// The card number of a list item: decimal digits only, at most the 40 data bits of the code.
bool cardNumber(const QString &text, quint64 *number)
{
    constexpr quint64 maxNumber = 0xFFFFFFFFFFull; // 1099511627775
    if (text.isEmpty())
        return false;
    quint64 v = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + quint64(c.unicode() - u'0');
        if (v > maxNumber)
            return false;
    }
    *number = v;
    return true;
}

// A card event that names the card in the field by its serial.
CardEvent *cardEvent(int status, quint64 item, quint32 serial, int page = 0)
{
    auto *event = new CardEvent(status, item, page);
    event->serial = serial;
    return event;
}

} // namespace

int Thr::ht2Write(int page, const QByteArray &value)
{
    if (!confirmWrite())
        return -13;
    const auto written = reader.writePage(page, value);
    if (written.outcome == Outcome::NoAnswer) {
        if (running)
            debugLine(QStringLiteral("ERR Thr::ht2Write() b==0"));
        return -11;
    }
    if (!written.ok()) {
        post(new MsgEvent(msgError, QStringLiteral("write page error")));
        return -1;
    }
    const auto back = reader.readPage(page);
    if (back.outcome == Outcome::NoAnswer) {
        if (running)
            debugLine(QStringLiteral("ERR Thr::ht2Write() b==0"));
        return -12;
    }
    if (back.outcome == Outcome::Refused)
        return -2;
    // Whatever stands where the data belongs, it must be what was written.
    return back.data == value ? 0 : -3;
}

int Thr::writeCard(const Card &card)
{
    post(new CardEvent(cardStarted, card.handle));
    quint64 number = 0;
    if (!cardNumber(card.number, &number)) {
        // Written as anything else, the card would hold a different number than the list shows.
        debugLine(QStringLiteral("Thr::writeCard() ERR card number %1").arg(card.number));
        post(new CardEvent(cardBadNumber, card.handle));
        recordInvalid(card);
        endItem(card.handle, false);
        return 0;
    }
    const EmCode code(number);
    CardTry t{card.handle, code.pageHex(0), code.pageHex(1)};
    // Another desk's item, an unsure number, or a record that fails, leaves the card untouched.
    if (!recordClaim(t, card.number)) {
        endItem(card.handle, false);
        return 0;
    }
    current = &t;
    const std::span<const CardKindInfo> kinds = cardKinds();
    bool written = false;
    // A number whose earlier attempt may be on a card goes nowhere before that card has been checked.
    const CheckEnd checked = t.check ? checkCard(t) : CheckEnd::Write;
    written = checked == CheckEnd::Held;

    while (checked == CheckEnd::Write && !written && !skip && writing && running && confirmClaim(t)) {
        // One attempt; `continue` ends it.
        const CardKindInfo &kind = kinds[t.kind];
        const Probe found = probe(t, kind);
        if (found == Probe::NoCard) {
            noCard(t);
            t.kind = (t.kind + 1) % qsizetype(kinds.size());
        }
        if (found == Probe::Found)
            t.cardKind = kind.kind;
        if (found != Probe::Found || refuseLastCard(t))
            continue;
        debugLine(QString::asprintf("writeCard() %s card: %08X", kind.name, t.uid));
        // Nothing goes onto a card that the record does not know of first.
        const Begun begun = recordBegin(t);
        if (begun == Begun::Stop)
            break;
        if (begun == Begun::Refused)
            continue;
        const bool locked = lock;
        const int failed = writeCode(t, kind, locked);
        if (t.stopped)
            break;
        if (failed > 0)
            countedFailure(t, failed);
        if (failed != 0) {
            if (!recordOutcome(t, CardRecorder::Outcome::Error, false))
                break;
            continue;
        }
        // The card is shown done only once the record says so.
        if (!recordOutcome(t, CardRecorder::Outcome::Done, locked))
            break;
        cardWritten(t, kind.kind, locked);
        written = true;
    }
    current = nullptr;
    recordLeft(t, written);
    endItem(card.handle, written);
    return 0;
}

void Thr::cardWritten(CardTry &t, CardKind kind, bool locked)
{
    reader.beep();
    lastUid = t.uid;
    CardEvent *done = cardEvent(cardDone, t.handle, t.uid);
    done->kind = kind;
    done->locked = locked;
    post(done);
}

bool Thr::confirmWrite()
{
    return !current || confirmClaim(*current, true);
}

// Looks for a card of one kind: links the reader to the kind, asks for a card and takes its serial.
Thr::Probe Thr::probe(CardTry &t, const CardKindInfo &kind)
{
    // After each exchange: a stopped run reads nothing into a missing answer, and ends the attempt.
    const auto link = reader.link(kind.link);
    if (!running)
        return Probe::Failed;
    if (link.outcome == Outcome::Refused) {
        debugLine(QString::fromLatin1(kind.linkRefused) + shown(link.answer));
        post(new CardEvent(cardLinkErr, t.handle));
        return Probe::Failed;
    }
    // A missing answer is not "no card": it goes on as an answer that does not parse.
    const auto found = find(kind);
    if (!running)
        return Probe::Failed;
    if (found.outcome == Outcome::NoCard || found.outcome == Outcome::Refused) {
        // The card that answered before has left only when the probe of its own kind says so plainly
        // (a bare status), in the link mode of that kind. A card's answer garbled on the line, the
        // probe of the other kind (which that card never answers), or a probe after a link command
        // whose answer was lost (the reader may still be in the other kind's mode) would otherwise let
        // the card written last be written again with the next number.
        t.left = link.ok() && t.kind == t.uidKind && found.outcome == Outcome::NoCard;
        return Probe::NoCard;
    }
    t.outRep = false;
    if (!found.ok()) {
        debugLine(QStringLiteral("cardWrite() ERR scanf(%1)!=1").arg(shown(found.answer)));
        return Probe::Failed;
    }
    const quint32 serial = found.serial;
    if (!kind.selectBySerial) {
        // The serial decides whether this is the card written last, and it is reported with the card
        // done: a read garbled into other digits would let the card just written be written again
        // with the next number. Without a selection by serial to confirm it, the card is asked again,
        // and the serial is taken once both answers are the same text: two answers garbled in
        // different places can still give the same number (a last digit garbled into a letter cuts
        // the serial short the same way twice).
        const auto again = find(kind);
        if (!running)
            return Probe::Failed;
        if (again.answer != found.answer) {
            debugLine(QString::asprintf("cardWrite() ERR serial %08X, then ", unsigned(serial))
                      + shown(again.answer));
            return Probe::Failed;
        }
    }
    if (t.uid != serial)
        t.refusedInRow = 0;
    t.uid = serial;
    t.uidKind = t.kind;
    if (kind.selectBySerial) {
        const auto selected = reader.select(t.uid);
        if (!running)
            return Probe::Failed;
        if (!selected.ok()) {
            debugLine(QString::asprintf("writeCard() ERR CSELECT %08X -> ", t.uid) + shown(selected.answer));
            // The selection confirms the serial read: without its answer (already reported as a
            // time-out) the serial may be a garbled one, and the card selected before still the one
            // written, reported and refused next time under the wrong serial.
            if (selected.outcome == Outcome::NoAnswer)
                return Probe::Failed;
            post(new CardEvent(cardSelectErr, t.handle));
            reader.buzz();
            return Probe::Failed;
        }
    }
    return Probe::Found;
}

// Asks the reader for a card of the kind, in the kind's way.
ReaderCommands::CardReply Thr::find(const CardKindInfo &kind)
{
    return kind.password ? reader.selectByPassword(*kind.password) : reader.findCard();
}

// No card answered this attempt: reports the spell once, forgets the card written last once it has
// left the field (unless Anti-Repeat is on), beeps and waits a little.
void Thr::noCard(CardTry &t)
{
    if (t.uid != 0 && t.left) {
        if (!t.outRep) {
            t.outRep = true;
            debugLine(QStringLiteral("Thr::writeCard() card out of the field"));
            t.waitRep = false;
            t.chgRep = false;
            post(new CardEvent(cardOut, t.handle));
        }
        if (!antiRepeatOn)
            lastUid = 0;
    }
    if (!t.waitRep) {
        debugLine(QStringLiteral("Thr::writeCard() card wait"));
        t.waitRep = true;
        post(new CardEvent(cardWait, t.handle));
    }
    reader.tick();
    pause(300);
}

// The card in the field is the one written last: refused, reported once per spell.
bool Thr::refuseLastCard(CardTry &t)
{
    // Also a card the record found holding a done number of the batch, while Anti-Repeat is on.
    const bool kept = t.keptUid != 0 && t.uid == t.keptUid && antiRepeatOn;
    if (t.uid != lastUid && !kept)
        return false;
    if (!t.chgRep) {
        t.chgRep = true;
        debugLine(QStringLiteral("Thr::writeCard() change card"));
        post(cardEvent(cardChange, t.handle, t.uid));
        if (!recordOutcome(t, CardRecorder::Outcome::Refused, false))
            return true;
    }
    pause(300);
    return true;
}

// Writes the code into pages 4 and 5, then the kind's configuration. Returns 0, the page of a counted
// failure, or configFailed (a stop of the run included: it is no failure of the card).
// A write of page 4 or 5 that the card refuses counts towards taking it for write-protected; any other
// failure of the card says it is not.
int Thr::writeCode(CardTry &t, const CardKindInfo &kind, bool locked)
{
    const int pages[] = {4, 5};
    for (int page : pages) {
        const int result = ht2Write(page, page == 4 ? t.page4 : t.page5);
        if (!running || t.stopped)
            return configFailed;
        if (result != 0) {
            t.refusedInRow = result == -1 ? t.refusedInRow + 1 : 0;
            return page;
        }
    }
    // A card checked complete stays done even when the stop came during its last exchange.
    const int configured = kind.configure(*this, locked);
    if (t.stopped)
        return configFailed;
    if (configured != 0)
        t.refusedInRow = 0;
    return configured == 0 || running ? configured : configFailed;
}

// A page write or its check failed: every third one is reported.
void Thr::countedFailure(CardTry &t, int page)
{
    ++t.failures;
    if (t.failures % 3 == 0) {
        CardEvent *failed = cardEvent(cardPageErr, t.handle, t.uid, page);
        failed->refusesWrites = t.refusedInRow >= 3;
        post(failed);
        reader.buzz();
    }
}

// The end of an item is always announced: a card left unwritten gets evtSkip, and so does a card just
// written when the user skipped it or writing or the worker was stopped at that moment. A Skip request
// is used up here whatever the end, so that it never carries over to the next item.
void Thr::endItem(quint64 handle, bool written)
{
    const bool skipped = skip.exchange(false);
    if (skipped || !written || !(writing && running))
        post(new ValEvent(evtSkip, handle));
}
