#include "journal/journaldelivery.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

#include "journal/journal.h"

namespace {

// Items per query: each page continues after the last position of the one before.
constexpr int pageRows = 5000;

// The columns read of one record row (alias `a`), in the order readRow() takes them.
QString rowColumns(const QString &a)
{
    return QStringLiteral("%1.id, %1.card_serial, %1.card_kind, %1.locked, %1.time_utc, %1.desk, %1.batch_id")
        .arg(a);
}
constexpr int rowColumnCount = 7;

// Where each group of columns begins in the item query.
enum Column {
    Pos = 0,
    Number,
    State,
    Holder,
    HolderDesk,
    LeaseUntil,
    Delivered,                           // the card that holds the item's number
    Unsure = Delivered + rowColumnCount, // the number's newest "writing" row, anywhere
    DoneAny = Unsure + rowColumnCount,   // the number's newest done row, anywhere
    Own = DoneAny + rowColumnCount,      // the item's own newest row
};

QString itemSql(JournalDelivery::Which which)
{
    QString sql =
        QStringLiteral("SELECT i.pos, i.number, i.state, c.holder, c.holder_desk, c.lease_until, ")
        + rowColumns(QStringLiteral("d")) + u',' + rowColumns(QStringLiteral("w")) + u','
        + rowColumns(QStringLiteral("a")) + u',' + rowColumns(QStringLiteral("e"))
        + QStringLiteral(
            " FROM items i LEFT JOIN claims c ON c.number = i.number "
            // Its card: the newest done row of its own, or the one its entry points to (an unsure card of
            // another item that a check found to hold the number), not written over since.
            "LEFT JOIN entries d ON d.id = (SELECT x.id FROM entries x WHERE x.number = i.number AND "
            "x.outcome = 'done' AND x.overwritten_by IS NULL AND (x.item_id = i.id OR x.id = i.entry_id) "
            "ORDER BY x.time_utc DESC, x.id DESC LIMIT 1) "
            "LEFT JOIN entries w ON w.id = (SELECT MAX(x.id) FROM entries x WHERE x.number = i.number AND "
            "x.outcome = 'writing') "
            "LEFT JOIN entries a ON a.id = (SELECT MAX(x.id) FROM entries x WHERE x.number = i.number AND "
            "x.outcome = 'done') "
            "LEFT JOIN entries e ON e.id = i.entry_id "
            "WHERE i.batch_id = ? AND i.state <> 'removed' AND i.pos > ?");
    if (which == JournalDelivery::Which::Delivered)
        sql += QStringLiteral(" AND d.id IS NOT NULL");
    else if (which == JournalDelivery::Which::LeftOut)
        sql += QStringLiteral(" AND d.id IS NULL");
    return sql + QStringLiteral(" ORDER BY i.pos LIMIT %1").arg(pageRows);
}

// Copies the record row whose columns begin at `first` into the item.
void readRow(const QSqlQuery &q, int first, JournalDelivery::Item *item)
{
    item->serial = quint32(q.value(first + 1).toLongLong());
    item->kind = q.value(first + 2).toString();
    item->locked = q.value(first + 3).toInt() != 0;
    item->timeUtc = q.value(first + 4).toLongLong();
    item->desk = q.value(first + 5).toString();
    item->rowBatch = q.value(first + 6).toLongLong();
}

JournalDelivery::Item readItem(const QSqlQuery &q, qint64 now)
{
    JournalDelivery::Item item;
    item.pos = q.value(Pos).toInt();
    item.number = q.value(Number).toString();
    if (!q.isNull(Delivered)) {
        item.delivered = true;
        item.state = ItemState::Done;
        readRow(q, Delivered, &item);
        return item;
    }
    // As the card list reads it (JournalBatches::load()).
    const QString state = q.value(State).toString();
    const bool live = Journal::liveClaim(q.value(Holder).toString(), q.value(LeaseUntil).toLongLong(), now);
    item.state = JournalBatches::itemState(state, live, !q.isNull(Unsure), !q.isNull(DoneAny));
    int row = Own;
    if (item.state == ItemState::Unsure)
        row = Unsure;
    else if (item.state == ItemState::Done && state != QStringLiteral("done"))
        row = DoneAny;
    readRow(q, row, &item);
    if (item.state == ItemState::Taken)
        item.desk = q.value(HolderDesk).toString();
    return item;
}

// The format of each position, for items that come in list order.
class RangeCursor
{
public:
    explicit RangeCursor(const QList<JournalBatches::Range> &ranges) : m_ranges(ranges) {}
    QString formatAt(int pos)
    {
        while (m_next < m_ranges.size() && m_ranges[m_next].firstPos <= pos)
            m_format = m_ranges[m_next++].format;
        return m_format;
    }

private:
    const QList<JournalBatches::Range> &m_ranges;
    qsizetype m_next = 0;
    QString m_format;
};

} // namespace

JournalDelivery::Snapshot::Snapshot(Journal &journal) : m_journal(journal)
{
    const Journal::Watched watched = m_journal.watch();
    m_status = m_journal.ready();
    if (!m_status.ok())
        return;
    // SQLite takes its view at the first read; a server needs to be told to keep one.
    QSqlQuery q(m_journal.database());
    if (!q.exec(m_journal.schema().driver() == JournalSchema::Postgres
                    ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                    : QStringLiteral("BEGIN")))
        m_status = m_journal.failure(q);
}

JournalDelivery::Snapshot::~Snapshot()
{
    if (!m_status.ok())
        return;
    const Journal::Watched watched = m_journal.watch();
    QSqlQuery q(m_journal.database());
    q.exec(QStringLiteral("COMMIT"));
}

JournalDelivery::Batch JournalDelivery::batch(qint64 batchId)
{
    const Journal::Watched watched = m_journal.watch();
    Batch out;
    // The list holds every batch's counts and desks: a few small queries, where load() would read the
    // whole batch.
    const QList<JournalBatches::Info> all = JournalBatches(m_journal).list(&out.status);
    if (!out.status.ok())
        return out;
    const auto found = std::find_if(all.cbegin(), all.cend(),
                                    [batchId](const JournalBatches::Info &i) { return i.id == batchId; });
    if (found == all.cend()) {
        out.status = JournalStatus::failed(tr("batch %1 is not in the journal").arg(batchId));
        return out;
    }
    out.info = *found;
    out.status = readRanges(batchId, &out.ranges);
    if (!out.status.ok())
        return out;
    QSqlQuery q(m_journal.database());
    if (!Journal::run(
            q, QStringLiteral("SELECT COUNT(*) FROM entries WHERE batch_id = ? AND outcome = 'overwritten'"),
            {batchId})
        || !q.next()) {
        out.status = m_journal.failure(q);
        return out;
    }
    out.overwritten = q.value(0).toInt();
    return out;
}

JournalStatus JournalDelivery::readRanges(qint64 batchId, QList<JournalBatches::Range> *ranges)
{
    QSqlQuery q(m_journal.database());
    q.setForwardOnly(true);
    if (!Journal::run(
            q,
            QStringLiteral("SELECT format, range_start, range_stop, step, version, created_utc, desk, "
                           "first_pos, count, source FROM ranges WHERE batch_id = ? "
                           "ORDER BY first_pos, seq"),
            {batchId}))
        return m_journal.failure(q);
    while (q.next()) {
        JournalBatches::Range r =
            JournalBatches::Range::make(q.value(0).toString(), q.value(1).toLongLong(),
                                        q.value(2).toLongLong(), q.value(3).toLongLong(), q.value(4).toInt());
        r.createdUtc = q.value(5).toLongLong();
        r.desk = q.value(6).toString();
        r.firstPos = q.value(7).toInt();
        r.count = q.value(8).toInt();
        r.source = q.value(9).toString();
        ranges->append(r);
    }
    return q.lastError().isValid() ? m_journal.failure(q) : JournalStatus();
}

JournalStatus JournalDelivery::items(const Batch &batch, Which which,
                                     const std::function<bool(const Item &)> &each)
{
    const Journal::Watched watched = m_journal.watch();
    const JournalStatus st = m_journal.ready();
    if (!st.ok())
        return st;
    QSqlQuery q(m_journal.database());
    q.setForwardOnly(true);
    if (!q.prepare(itemSql(which)))
        return m_journal.failure(q);
    const qint64 now = m_journal.now();
    RangeCursor ranges(batch.ranges);
    qint64 after = -1;
    for (;;) {
        m_journal.renewDeadline(); // each page is a statement of its own
        q.bindValue(0, batch.info.id);
        q.bindValue(1, after);
        if (!q.exec())
            return m_journal.failure(q);
        int n = 0;
        while (q.next()) {
            ++n;
            Item item = readItem(q, now);
            after = item.pos;
            item.format = ranges.formatAt(item.pos);
            if (!each(item))
                return {};
        }
        if (q.lastError().isValid())
            return m_journal.failure(q);
        q.finish();
        if (n < pageRows)
            return {};
    }
}
