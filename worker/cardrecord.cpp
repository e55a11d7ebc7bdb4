// Thr: what a writing pass tells the production record (CardRecorder), and what the worker does when
// the record says no. Without a recorder every call here succeeds at once and records nothing.

#include "worker/thr.h"

#include "worker/answers.h"
#include "worker/events.h"

namespace {

// A claim not renewed for its lease (60 s) may be taken over by another desk: renew well before.
constexpr qint64 renewEveryMs = 20000;

} // namespace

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

void Thr::recordLost(CardTry &t, const QString &desk)
{
    debugLine(QStringLiteral("Thr::writeCard() claim lost to %1").arg(desk));
    t.claimed = false;
    auto *e = new JournalEvent(JournalEvent::Taken, t.handle);
    e->desk = desk;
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
        t.renewed.start();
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
        post(e);
        return false;
    }
    case CardRecorder::Claim::Failed:
        break;
    }
    recordFailed(t, c.error, false);
    return false;
}

bool Thr::renewClaim(CardTry &t)
{
    if (!recorder || !t.claimed || t.renewed.elapsed() < renewEveryMs)
        return true;
    const CardRecorder::Result r = recorder->renewClaim(t.handle);
    if (r.ok) {
        t.renewed.start();
        return true;
    }
    if (r.lost)
        recordLost(t, r.desk);
    else
        recordFailed(t, r.error, false);
    return false;
}

bool Thr::recordBegin(CardTry &t)
{
    if (!recorder)
        return true;
    const CardRecorder::Begin b = recorder->beginWrite(t.handle, t.uid, cardKindName(t.cardKind));
    if (!b.result.ok) {
        if (b.result.lost)
            recordLost(t, b.result.desk);
        else
            recordFailed(t, b.result.error, false);
        return false;
    }
    t.renewed.start();
    if (b.previous.held) {
        auto *e = new JournalEvent(JournalEvent::Overwrote, t.handle);
        e->serial = t.uid;
        e->number = b.previous.number;
        e->format = b.previous.format;
        e->written = b.previous.written;
        e->previousItem = b.previous.handle;
        post(e);
    }
    return true;
}

bool Thr::recordOutcome(CardTry &t, CardRecorder::Outcome outcome, bool locked)
{
    if (!recorder || !t.claimed)
        return true;
    const CardRecorder::Result r =
        recorder->finish(t.handle, outcome, {t.uid, cardKindName(t.cardKind), locked});
    if (!r.ok) {
        // After a "writing" row (done or error) the card may hold the number now.
        recordFailed(t, r.error, outcome != CardRecorder::Outcome::Refused);
        return false;
    }
    if (outcome == CardRecorder::Outcome::Done)
        t.claimed = false;
    else
        t.renewed.start();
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
