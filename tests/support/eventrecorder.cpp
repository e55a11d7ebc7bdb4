/*
 * Turns the worker's custom events into short text lines so tests can compare what a receiver got.
 * Qt delivers each event to event(), which asks describe() for its text; a non-empty text means a
 * worker event, which is appended to lines, and an evtCard is also passed to describeCard() for
 * the cards list. describe() is static and does no recording, so it can also be used on events
 * that never reach a recorder. Events that describe() does not know stay with QObject's own
 * handling.
 */
#include "tests/support/eventrecorder.h"

#include "worker/events.h"

EventRecorder::EventRecorder(QObject *parent) : QObject(parent)
{
}

// Keeps the order of lines, so the result reads in delivery order; an empty prefix returns every
// line.
QStringList EventRecorder::starting(const QString &prefix) const
{
    QStringList out;
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            out.append(line);
    }
    return out;
}

QString EventRecorder::describe(const QEvent *e)
{
    // The switch is on int(type) because the worker's event types are custom values outside the
    // QEvent::Type enum.
    switch (int(e->type())) {
    case evtEnd:
        return QStringLiteral("End");
    case evtListDone:
        return QStringLiteral("ListDone");
    case evtMsg: {
        auto m = static_cast<const MsgEvent *>(e);
        return QStringLiteral("Msg %1 %2").arg(m->code).arg(m->text);
    }
    case evtCardRead:
        // The number is written in upper-case hex without padding, so 0xA1B2C3 gives "Read
        // A1B2C3".
        return QStringLiteral("Read ")
               + QString::number(static_cast<const ReadEvent *>(e)->number, 16).toUpper();
    case evtPortErr:
        return QStringLiteral("PortErr");
    case evtPortOpenErr:
        return QStringLiteral("PortOpenErr");
    case evtPortSpeedErr:
        return QStringLiteral("PortSpeedErr");
    case evtDevWait:
        return QStringLiteral("DevWait");
    case evtDevOnline:
        return QStringLiteral("DevOnline %1").arg(static_cast<const ValEvent *>(e)->text);
    case evtCard: {
        auto c = static_cast<const CardEvent *>(e);
        QString s = QStringLiteral("Card %1 #%2").arg(c->status).arg(c->item);
        // Page 0 adds nothing, so "Card 5 #7" has no page and page 4 gives "Card 8 #7 p4".
        if (c->page)
            s += QStringLiteral(" p%1").arg(c->page);
        return s;
    }
    case evtSkip:
        return QStringLiteral("Skip #%1").arg(static_cast<const ValEvent *>(e)->item);
    case evtReason:
        return QStringLiteral("Reason ") + static_cast<const ReasonEvent *>(e)->text();
    case evtJournal: {
        auto j = static_cast<const JournalEvent *>(e);
        switch (j->kind) {
        case JournalEvent::Stopped:
            // The flag and the text go into one arg() call, which fills %2 and %3 together, so a
            // text that itself holds "%3" is not expanded a second time; item 7, unsure, text
            // "gone" gives "Journal stopped #7 unsure: gone".
            return QStringLiteral("Journal stopped #%1%2: %3")
                .arg(j->item)
                .arg(j->unsure ? QStringLiteral(" unsure") : QString(), j->text);
        case JournalEvent::Taken:
            return QStringLiteral("Journal taken #%1 %2").arg(j->item).arg(j->desk)
                   + (j->unsure ? QString::asprintf(" unsure %08X", j->serial) : QString());
        case JournalEvent::DoneElsewhere:
            return QStringLiteral("Journal done #%1 %2").arg(j->item).arg(j->desk)
                   + (j->batch ? QStringLiteral(" in batch %1").arg(j->batch) : QString());
        case JournalEvent::Unsure:
            return QStringLiteral("Journal unsure #%1 %2").arg(j->item).arg(QString::asprintf("%08X", j->serial));
        case JournalEvent::Check:
            return QStringLiteral("Journal check #%1 %2").arg(j->item).arg(QString::asprintf("%08X", j->serial));
        case JournalEvent::Checked: {
            // The verdict is used as an index into this table, so 0 is "held", 1 is "free" and 2
            // is "not at hand".
            static const char *const verdicts[] = {"held", "free", "not at hand"};
            return QStringLiteral("Journal checked #%1 %2 %3")
                .arg(j->item)
                .arg(QString::asprintf("%08X", j->serial), QLatin1String(verdicts[j->verdict]));
        }
        case JournalEvent::HoldsDone:
            return QStringLiteral("Journal holds #%1 %2 %3")
                .arg(j->item)
                .arg(QString::asprintf("%08X", j->serial), j->number);
        case JournalEvent::Overwrote:
            return QStringLiteral("Journal overwrote #%1 %2 %3 #%4")
                .arg(j->item)
                .arg(QString::asprintf("%08X", j->serial), j->number)
                .arg(j->previousItem);
        }
        // A journal kind not listed here gives an empty text, so event() does not record it.
        return QString();
    }
    default:
        return QString();
    }
}

QString EventRecorder::describeCard(const QEvent *e)
{
    auto c = static_cast<const CardEvent *>(e);
    QString s = describe(e);
    // A serial of 0 counts as unknown and is left out, which gives the bare form "Card 5 #7".
    if (c->serial)
        s += QString::asprintf(" %08X", c->serial);
    if (c->kind != CardKind::Unknown)
        s += u' ' + cardKindName(c->kind);
    if (c->locked)
        s += QStringLiteral(" locked");
    return s;
}

bool EventRecorder::event(QEvent *e)
{
    const QString s = describe(e);
    // Events that are not the worker's go on to QObject::event, so timers and other normal events
    // keep working for this object.
    if (s.isEmpty())
        return QObject::event(e);
    lines.append(s);
    if (int(e->type()) == evtCard)
        cards.append(describeCard(e));
    // Returning true marks the worker event as handled.
    return true;
}
