/*
 * Each report gets its evt* type through eventType and stores the payload it is given; fields a
 * constructor does not take keep their in-class defaults. ReasonEvent::text turns a reason into a
 * translated log line under context "Thr", putting the port into the messages that name it.
 */
#include "worker/events.h"

#include <QCoreApplication>

MsgEvent::MsgEvent(int code, const QString &text) : QEvent(eventType(evtMsg)), code(code), text(text)
{
}

MsgEvent::~MsgEvent() = default;

ReadEvent::ReadEvent(quint64 number, bool again, quint32 serial)
    : QEvent(eventType(evtCardRead)), number(number), again(again), serial(serial)
{
}

ReadEvent::~ReadEvent() = default;

// With no payload, value and item stay 0 and text empty.
ValEvent::ValEvent(int type) : QEvent(eventType(type))
{
}

ValEvent::ValEvent(int type, const QString &text) : QEvent(eventType(type)), text(text)
{
}

ValEvent::ValEvent(int type, quint64 item) : QEvent(eventType(type)), item(item)
{
}

ValEvent::~ValEvent() = default;

CardEvent::CardEvent(int status, quint64 item, int page)
    : QEvent(eventType(evtCard)), status(status), item(item), page(page)
{
}

CardEvent::~CardEvent() = default;

ReasonEvent::ReasonEvent(int reason, const QString &port)
    : QEvent(eventType(evtReason)), reason(reason), port(port)
{
}

ReasonEvent::~ReasonEvent() = default;

QString ReasonEvent::text() const
{
    switch (reason) {
    case reasonNoReader:
        return QCoreApplication::translate("Thr", "no reader answers on %1").arg(port);
    case reasonNoReaderYet:
        return QCoreApplication::translate("Thr",
                                           "no reader answers on %1 — check the port and the reader's power")
            .arg(port);
    case reasonFlooded:
        return QCoreApplication::translate("Thr", "the device on %1 sends without pause: not a reader?")
            .arg(port);
    case reasonReadNoAnswer:
        return QCoreApplication::translate("Thr", "card read failed: no answer from the reader");
    case reasonReadNotUnderstood:
        return QCoreApplication::translate("Thr", "card read failed: the reader's answer was not understood");
    // Any other reason gives an empty string.
    default:
        return QString();
    }
}

JournalEvent::JournalEvent(Kind kind, quint64 item) : QEvent(eventType(evtJournal)), kind(kind), item(item)
{
}

JournalEvent::~JournalEvent() = default;
