// Thr: what a writing pass tells the production record (CardRecorder), and what the worker does when
// the record says no. Without a recorder every call here succeeds at once and records nothing.

#include "worker/thr.h"

#include "worker/answers.h"
#include "worker/events.h"

void Thr::beginRecording()
{
    if (recorder)
        recorder->setReader(portName(), readerVersion);
}

void Thr::endRecording()
{
    if (!recorder)
        return;
    recorder->endPass();
    recorder.reset();
}

void Thr::recordFailed(CardTry &t, const QString &error, bool unsure)
{
    t.claimed = false;
    debugLine(QStringLiteral("Thr::writeCard() ERR journal: %1").arg(error));
    auto *e = new JournalEvent(JournalEvent::Stopped, t.handle);
    e->text = error;
    e->unsure = unsure;
    post(e);
    // Nothing more is written in this pass: the record could not say so.
    writing = false;
}

void Thr::recordLost(CardTry &t, const QString &desk, bool unsure)
{
    debugLine(QStringLiteral("Thr::writeCard() claim lost to %1").arg(desk));
    t.claimed = false;
    auto *e = new JournalEvent(JournalEvent::Taken, t.handle);
    e->desk = desk;
    // The card was written all the same: the record keeps it unsure, to be checked.
    e->unsure = unsure;
    e->serial = unsure ? t.uid : 0;
    post(e);
}

bool Thr::recordClaim(CardTry &t, const QString &number)
{
    if (!recorder)
        return true;
    const CardRecorder::Claim c = recorder->claim(t.handle, number);
    switch (c.status) {
    case CardRecorder::Claim::Claimed:
        t.claimed = true;
        t.check = c.serial;
        return true;
    case CardRecorder::Claim::TakenBy:
    case CardRecorder::Claim::DoneBy: {
        debugLine(QStringLiteral("Thr::writeCard() %1 by %2")
                      .arg(c.status == CardRecorder::Claim::TakenBy ? QStringLiteral("taken")
                                                                    : QStringLiteral("done"),
                           c.desk));
        auto *e = new JournalEvent(c.status == CardRecorder::Claim::TakenBy ? JournalEvent::Taken
                                                                            : JournalEvent::DoneElsewhere,
                                   t.handle);
        e->desk = c.desk;
        e->batch = c.batch;
        post(e);
        return false;
    }
    case CardRecorder::Claim::Unsure: {
        debugLine(QString::asprintf("Thr::writeCard() unsure: card %08X", c.serial));
        auto *e = new JournalEvent(JournalEvent::Unsure, t.handle);
        e->serial = c.serial;
        e->desk = c.desk;
        post(e);
        return false;
    }
    case CardRecorder::Claim::Failed:
        break;
    }
    recordFailed(t, c.error, false);
    return false;
}

// The claim must hold for every turn of the item and right before every page write; the record
// decides when to ask the journal (see CardRecorder::confirm).
bool Thr::confirmClaim(CardTry &t, bool beforeWrite)
{
    if (!recorder || !t.claimed)
        return !t.stopped;
    const CardRecorder::Result r = recorder->confirm(t.handle);
    if (r.ok)
        return true;
    t.stopped = true;
    if (r.lost)
        recordLost(t, r.desk);
    else
        recordFailed(t, r.error, beforeWrite); // in the middle of a card: it may hold part of the number
    return false;
}

Thr::Begun Thr::recordBegin(CardTry &t)
{
    if (!recorder)
        return Begun::Go;
    const CardRecorder::Begin b =
        recorder->beginWrite(t.handle, t.uid, cardKindName(t.cardKind), antiRepeatOn.load());
    if (!b.result.ok) {
        if (b.result.lost)
            recordLost(t, b.result.desk);
        else
            recordFailed(t, b.result.error, false);
        return Begun::Stop;
    }
    if (b.refused) {
        // A good card of this batch laid again: refused like the card written last.
        t.keptUid = t.uid;
        if (!t.chgRep) {
            t.chgRep = true;
            debugLine(QStringLiteral("Thr::writeCard() card holds %1 of the batch").arg(b.previous.number));
            auto *e = new JournalEvent(JournalEvent::HoldsDone, t.handle);
            e->serial = t.uid;
            e->number = b.previous.number;
            e->format = b.previous.format;
            post(e);
            auto *change = new CardEvent(cardChange, t.handle);
            change->serial = t.uid;
            post(change);
            if (!recordOutcome(t, CardRecorder::Outcome::Refused, false))
                return Begun::Stop;
        }
        pause(300);
        return Begun::Refused;
    }
    if (b.previous.held) {
        auto *e = new JournalEvent(JournalEvent::Overwrote, t.handle);
        e->serial = t.uid;
        e->number = b.previous.number;
        e->format = b.previous.format;
        e->written = b.previous.written;
        e->previousItem = b.previous.handle;
        post(e);
    }
    return Begun::Go;
}

bool Thr::recordOutcome(CardTry &t, CardRecorder::Outcome outcome, bool locked)
{
    if (!recorder || !t.claimed)
        return true;
    const CardRecorder::Result r =
        recorder->finish(t.handle, outcome, {t.uid, cardKindName(t.cardKind), locked});
    if (!r.ok) {
        t.stopped = true;
        // After a "writing" row (done or error) the card may hold the number now.
        if (r.lost)
            recordLost(t, r.desk, outcome == CardRecorder::Outcome::Done);
        else
            recordFailed(t, r.error, outcome != CardRecorder::Outcome::Refused);
        return false;
    }
    if (outcome == CardRecorder::Outcome::Done)
        t.claimed = false;
    return true;
}

bool Thr::recordVerdict(CardTry &t, CardRecorder::Verdict verdict, bool locked)
{
    if (!recorder || !t.claimed)
        return false;
    const CardRecorder::Result r =
        recorder->settle(t.handle, verdict, {t.uid, cardKindName(t.cardKind), locked});
    if (!r.ok) {
        t.stopped = true;
        // Unrecorded, the number stays unsure in the record, and the card may hold it.
        if (r.lost)
            recordLost(t, r.desk);
        else
            recordFailed(t, r.error, true);
        return false;
    }
    auto *e = new JournalEvent(JournalEvent::Checked, t.handle);
    e->serial = t.check;
    e->verdict = int(verdict);
    post(e);
    if (verdict == CardRecorder::Verdict::Held)
        t.claimed = false;
    return true;
}

void Thr::recordInvalid(const Card &card)
{
    if (!recorder)
        return;
    CardTry t{card.handle, QByteArray(), QByteArray()};
    if (recordClaim(t, card.number)) {
        const CardRecorder::Result r = recorder->finish(t.handle, CardRecorder::Outcome::Invalid, {});
        if (!r.ok)
            recordFailed(t, r.error, false);
    }
}

void Thr::recordLeft(CardTry &t, bool written)
{
    if (!recorder || !t.claimed || written)
        return;
    t.claimed = false;
    const CardRecorder::Result r =
        recorder->finish(t.handle, CardRecorder::Outcome::Skipped, {t.uid, cardKindName(t.cardKind), false});
    if (!r.ok)
        recordFailed(t, r.error, false);
}
