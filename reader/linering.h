#pragma once
// The latest exchanges on the reader line, as a LineTap keeps them for the line monitor: the raw bytes
// and the time of each, at most `capacity`, the oldest dropped first. Recording (worker thread) and
// reading (GUI thread) take one mutex; nothing is formatted here.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <vector>

#include "reader/linetap.h"

class LineRing final : public LineTap
{
public:
    static constexpr int capacity = 1000;

    struct Entry
    {
        quint64 sequence = 0; // 1 for the first exchange recorded, counting on without gaps
        qint64 msecsSinceEpoch = 0;
        QByteArray command; // as sent: CR LF included
        QByteArray answer;  // as received: SUB included; empty unless Answered
        LineExchange::Outcome outcome = LineExchange::Outcome::NoAnswer;
    };

    LineRing();
    ~LineRing();
    LineRing(const LineRing &) = delete;
    LineRing &operator=(const LineRing &) = delete;

    void exchange(const LineExchange &e) noexcept override;

    // The entries recorded after `sequence` and still kept, oldest first.
    QList<Entry> since(quint64 sequence) const;
    // The sequence of the newest entry; 0 before the first.
    quint64 newest() const;

private:
    mutable QMutex mutex;
    std::vector<Entry> ring; // slot of entry s: (s - 1) % capacity
    quint64 count = 0;
};
