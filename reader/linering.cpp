/*
 * Records the reader line's exchanges in a fixed ring of slots reused in turn, and hands out those
 * after a given sequence; exchange() and since() lock the same mutex, so the worker's writes and
 * the GUI's reads never overlap.
 */
#include "reader/linering.h"

#include <QMutexLocker>
#include <algorithm>

LineRing::LineRing() : ring(capacity)
{
}

LineRing::~LineRing() = default;

void LineRing::exchange(const LineExchange &e) noexcept
{
    QMutexLocker locker(&mutex);
    ++count;
    Entry &slot = ring[size_t((count - 1) % capacity)];
    slot.sequence = count;
    slot.msecsSinceEpoch = e.msecsSinceEpoch;
    slot.outcome = e.outcome;
    slot.command = QByteArray(e.command, e.command ? e.commandLength : 0);
    if (e.lineEnd)
        slot.command.append("\r\n", 2);
    slot.answer = QByteArray(e.answer, e.answer ? e.answerLength : 0);
    if (e.terminated)
        slot.answer.append('\x1A');
}

QList<LineRing::Entry> LineRing::since(quint64 sequence) const
{
    QMutexLocker locker(&mutex);
    // With capacity 1000 and count 1500, entries 501 to 1500 are still kept, so oldest is 501;
    // before the ring fills it is 1.
    const quint64 oldest = count > quint64(capacity) ? count - capacity + 1 : 1;
    QList<Entry> out;
    const quint64 first = std::max(sequence + 1, oldest);
    out.reserve(qsizetype(count >= first ? count - first + 1 : 0));
    for (quint64 s = first; s <= count; ++s)
        out.append(ring[size_t((s - 1) % capacity)]);
    return out;
}

quint64 LineRing::newest() const
{
    QMutexLocker locker(&mutex);
    return count;
}
