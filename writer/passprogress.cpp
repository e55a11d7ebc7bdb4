/*
 * Keeps the completion times of the latest cards to estimate the current pace, and builds the
 * operator's progress line from a Counts snapshot. The rate and the time left are added to the
 * line only when a rate is known.
 */
#include "writer/passprogress.h"

#include <cmath>

void PassProgress::begin()
{
    doneAt.clear();
}

void PassProgress::cardDone(qint64 ms)
{
    doneAt.append(ms);
    // Dropping the oldest time keeps at most `window` times, so once ten cards are done the rate
    // spans nine intervals.
    if (doneAt.size() > window)
        doneAt.removeFirst();
}

std::optional<double> PassProgress::cardsPerMinute() const
{
    if (doneAt.size() < 2)
        return std::nullopt;
    const qint64 span = doneAt.last() - doneAt.first();
    if (span <= 0)
        return std::nullopt;
    // Counts intervals, not cards: five times spanning 120000 ms give 4 × 60000 / 120000 = 2.0
    // cards/min.
    return double(doneAt.size() - 1) * 60000.0 / double(span);
}

qsizetype PassProgress::Counts::handled() const
{
    qsizetype n = done + errors + skipped;
    for (const qsizetype by : others)
        n += by;
    return n;
}

QString PassProgress::line(const Counts &c)
{
    if (c.total <= 0)
        return QString();
    QStringList parts{tr("%1 of %2 done").arg(c.done).arg(c.total)};
    if (c.errors == 1)
        parts << tr("1 error");
    else if (c.errors > 1)
        parts << tr("%1 errors").arg(c.errors);
    if (c.skipped > 0)
        parts << tr("%1 skipped").arg(c.skipped);
    for (auto it = c.others.cbegin(); it != c.others.cend(); ++it)
        parts << tr("%1 by %2").arg(it.value()).arg(it.key());
    if (c.perMinute) {
        parts << tr("%1 cards/min").arg(*c.perMinute, 0, 'f', 1);
        // Errors, skips and other desks' cards count as handled. With 50 total, 12 done, 1 error,
        // 2 skipped and 8 elsewhere, 27 are left; at 4.1 cards/min that is about 6.6 minutes,
        // shown as about 7 min.
        const qsizetype left = c.total - c.handled();
        if (c.writing && left > 0)
            parts << timeLeft(double(left) / *c.perMinute);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString PassProgress::timeLeft(double minutes)
{
    if (minutes < 1.0)
        return tr("less than a minute left");
    // Rounds to the nearest minute: 124.6 minutes give 125, shown as 2 h 5 min.
    const qint64 m = qint64(std::llround(minutes));
    if (m < 60)
        return tr("about %1 min left").arg(m);
    return tr("about %1 h %2 min left").arg(m / 60).arg(m % 60);
}
