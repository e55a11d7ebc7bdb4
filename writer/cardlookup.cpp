/*
 * Turns what the journal recorded for one number into a single Said. A failed journal query gives
 * an error. Otherwise it gives a text, flagged as trouble when the number sits on several card
 * serials or on a serial other than this card's own.
 */
#include "writer/cardlookup.h"

#include <QDateTime>
#include <limits>
#include <QStringList>

#include "journal/journal.h"
#include "orders/cardformat.h"
#include "writer/cardpieces.h"

CardLookup::Said CardLookup::describe(Journal &journal, quint64 value, quint32 serial)
{
    Said out;
    // A value beyond qint64 cannot be a journal key, so it reads as not in the journal, without
    // trouble.
    if (value > quint64(std::numeric_limits<qint64>::max()))
        return {tr("not in the journal"), false, QString()};
    JournalStatus st;
    const QList<Journal::Done> done = journal.doneWith(qint64(value), &st);
    if (!st.ok()) {
        out.error = st.message();
        return out;
    }
    if (done.isEmpty()) {
        out.text = tr("not in the journal");
        return out;
    }
    // Distinct non-zero serials, as eight hex digits (serial 0x1F gives 0000001F); records without
    // a serial add nothing.
    QStringList cards;
    for (const Journal::Done &d : done) {
        const QString serial = QString::asprintf("%08X", d.record.serial);
        if (d.record.serial && !cards.contains(serial))
            cards << serial;
    }
    if (cards.size() > 1) {
        out.text = tr("the journal has this number on %1 cards: %2 — check them")
                       .arg(cards.size())
                       .arg(cards.join(QStringLiteral(", ")));
        out.trouble = true;
        return out;
    }
    const QString thisCard = serial ? QString::asprintf("%08X", serial) : QString();
    if (!thisCard.isEmpty() && cards.size() == 1 && cards.constFirst() != thisCard) {
        out.text = tr("the journal has this number on card %1, this card is %2 — check it")
                       .arg(cards.constFirst(), thisCard);
        out.trouble = true;
        return out;
    }
    // Here at most one serial is known, and when both it and this card's serial are known they
    // match; the first record supplies the number, batch, time and desk.
    const Journal::Done &d = done.constFirst();
    const QString number =
        CardPieces(splitCard(d.record.format, d.record.number)).render(CardPieces::Rendering::Cell);
    // A batch without a name is shown by its id; the time is stored as UTC milliseconds and shown
    // in local time.
    const QString batch = d.batchName.isEmpty() ? QString::number(d.record.batchId) : d.batchName;
    const QString when = QDateTime::fromMSecsSinceEpoch(d.record.timeUtc, Qt::UTC)
                             .toLocalTime()
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (cards.isEmpty())
        out.text = tr("%1 — batch %2, done %3 by %4").arg(number, batch, when, d.record.desk);
    else if (!thisCard.isEmpty())
        out.text = tr("%1 — batch %2, done %3 by %4 on this card").arg(number, batch, when, d.record.desk);
    else
        out.text = tr("%1 — batch %2, done %3 by %4 on card %5")
                       .arg(number, batch, when, d.record.desk, cards.constFirst());
    return out;
}
