/*
 * Turns each batch's Info into display strings, one per Column. writeCsv joins those rows under
 * its own fixed header of keys, passes every field through JournalExport::appendText, and writes
 * everything in one call.
 */
#include "journal/batchlisting.h"

#include <QDateTime>
#include <QIODevice>

#include "journal/journalexport.h"

namespace {

QString localMinute(qint64 msecsUtc)
{
    // A zero time means nothing was recorded, so the cell stays empty rather than showing the
    // epoch.
    if (msecsUtc == 0)
        return QString();
    return QDateTime::fromMSecsSinceEpoch(msecsUtc).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

QStringList BatchListing::titles()
{
    return {tr("ID"),      tr("Name"), tr("Created"), tr("Desks"),        tr("Holds"),
            tr("Version"), tr("Done"), tr("Total"),   tr("Last activity")};
}

QString BatchListing::holds(const JournalBatches::Info &b)
{
    // An imported batch is described by its source alone, even when it also has a format.
    if (!b.source.isEmpty())
        return tr("imported from %1").arg(b.source);
    if (b.total == 0 && b.format.isEmpty())
        return QString();
    // Example: format "X", start 1, stop 70, step 5 gives "X 1–70 by 5"; step 1 adds no suffix.
    QString range = QStringLiteral("%1 %2\u2013%3").arg(b.format).arg(b.start).arg(b.stop);
    if (b.step != 1)
        range += tr(" by %1").arg(b.step);
    return range;
}

QStringList BatchListing::row(const JournalBatches::Info &b)
{
    QStringList out(ColumnCount);
    out[Id] = QString::number(b.id);
    out[Name] = b.name;
    out[Created] = localMinute(b.createdUtc);
    out[Desks] = b.desks.join(QStringLiteral(", "));
    out[Holds] = holds(b);
    // The version digit belongs to a generated range; numbers read from a file have none.
    out[Version] = b.format.isEmpty() ? QString() : QString::number(b.version);
    out[Done] = QString::number(b.done);
    out[Total] = QString::number(b.total);
    out[LastActivity] = localMinute(b.lastUtc);
    return out;
}

bool BatchListing::writeCsv(QIODevice *out, const QList<JournalBatches::Info> &batches)
{
    QByteArray text("id,name,created,desks,holds,version,done,total,last_activity\r\n");
    for (const JournalBatches::Info &b : batches) {
        const QStringList fields = row(b);
        for (int c = 0; c < ColumnCount; ++c) {
            if (c > 0)
                text.append(',');
            JournalExport::appendText(text, fields[c].toUtf8());
        }
        text.append("\r\n");
    }
    // The whole text is built before writing, so a short write is caught by comparing sizes.
    return out->write(text) == text.size();
}
