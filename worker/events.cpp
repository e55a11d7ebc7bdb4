#include "worker/events.h"

MsgEvent::MsgEvent(int code, const QString &text) : QEvent(eventType(evtMsg)), code(code), text(text)
{
}

MsgEvent::~MsgEvent() = default;

ReadEvent::ReadEvent(quint64 number) : QEvent(eventType(evtCardRead)), number(number)
{
}

ReadEvent::~ReadEvent() = default;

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

JournalEvent::JournalEvent(Kind kind, quint64 item) : QEvent(eventType(evtJournal)), kind(kind), item(item)
{
}

JournalEvent::~JournalEvent() = default;
