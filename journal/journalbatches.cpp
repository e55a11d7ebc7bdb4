/*
 * Stores batches of numbers in the journal database and reads them back as lists, counts and
 * duplicate checks. add() and create() open one transaction in which they lock or insert the batch
 * row, append a range row with its items in JSON chunks, and point this desk's row at the batch,
 * each step running only if the one before succeeded. The readers current(), list() and load()
 * share infoColumns, firstRange and readInfo. load() and changed() share itemQuery and readItem,
 * where itemState turns an item's own state plus its number's claim and its writing and done
 * entries in any batch into what the item reads as. Every public method first takes
 * m_journal.watch() and works on the journal's own connection.
 */
#include "journal/journalbatches.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include "journal/journal.h"

namespace {

// Numbers go to the database in JSON arrays of this many, one statement each.
constexpr int chunk = 5000;

// Appends `text` as a JSON string. Written out by hand: building QJsonArrays of 100,000 values costs
// more than the database's whole look-up.
void appendJsonString(QString &out, const QString &text)
{
    out += u'"';
    for (const QChar c : text) {
        // A quote or backslash gets a backslash before it; every other character at or above 0x20,
        // non-ASCII included, is copied unchanged, which JSON strings allow.
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c.unicode() < 0x20) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += u'"';
}

// numbers[from, to) as a JSON array of strings, or with values of [number, value] pairs.
QString jsonList(const QStringList &numbers, qsizetype from, qsizetype to, bool withValues)
{
    QString json;
    // Only a size hint of 16 characters per bare number and 32 per pair, so 5000 pairs reserve
    // 160,000; longer numbers just make the string grow.
    json.reserve((to - from) * (withValues ? 32 : 16));
    json += u'[';
    for (qsizetype i = from; i < to; ++i) {
        // The comma goes before every element but the first, so from == to yields "[]".
        if (i > from)
            json += u',';
        if (withValues)
            json += u'[';
        appendJsonString(json, numbers[i]);
        // The pair form is [number, value], where the value is what journalNumberValue gives for
        // that number, written as a JSON number.
        if (withValues)
            json += u',' + QString::number(journalNumberValue(numbers[i])) + u']';
    }
    json += u']';
    return json;
}

} // namespace

ItemState JournalBatches::itemState(const QString &state, bool claimLive, bool unsureRow, bool doneRow)
{
    // A number someone is writing now; an item done here; a number whose card may hold it; a number
    // done on a card elsewhere (another item, another batch); otherwise the item's own last outcome.
    if (claimLive)
        return ItemState::Taken;
    // Own "done" is checked before unsureRow, so an item done here stays Done even when its number
    // also has a writing row.
    if (state == QStringLiteral("done"))
        return ItemState::Done;
    if (unsureRow)
        return ItemState::Unsure;
    if (doneRow)
        return ItemState::Done;
    JournalOutcome o;
    // Any state word that outcomeFromWord does not map reads as Open.
    if (!outcomeFromWord(state, &o))
        return ItemState::Open;
    switch (o) {
    case JournalOutcome::Done:
        return ItemState::Done;
    case JournalOutcome::Error:
        return ItemState::Error;
    case JournalOutcome::Skipped:
        return ItemState::Skipped;
    case JournalOutcome::Refused:
        return ItemState::Refused;
    case JournalOutcome::Invalid:
        return ItemState::Invalid;
    case JournalOutcome::Overwritten:
        return ItemState::Overwritten;
    // As the item's own outcome, Writing and Unchecked fall through to Open; an unfinished attempt
    // shows only as Unsure, through the number's writing row checked above.
    case JournalOutcome::Writing:
    case JournalOutcome::Unchecked:
        break;
    }
    return ItemState::Open;
}

// One prepared statement from the schema runs once per chunk, bound to the batch, the chunk's
// first position and its JSON pairs. For example, 12,000 numbers at firstPos 40 run three times,
// at positions 40, 5040 and 10040, with 5000, 5000 and 2000 pairs. An empty list runs nothing and
// succeeds.
JournalStatus JournalBatches::insertNumbers(qint64 batchId, int firstPos, const QStringList &numbers)
{
    QSqlQuery q(m_journal.database());
    if (!q.prepare(m_journal.schema().insertItems()))
        return m_journal.failure(q);
    for (qsizetype from = 0; from < numbers.size(); from += chunk) {
        const qsizetype to = std::min(numbers.size(), from + chunk);
        m_journal.renewDeadline(); // each chunk is a statement of its own
        q.bindValue(0, batchId);
        q.bindValue(1, qint64(firstPos + from));
        q.bindValue(2, jsonList(numbers, from, to, true));
        if (!q.exec())
            return m_journal.failure(q);
        // Each run must report exactly its chunk's count of new rows; a short count fails the
        // whole call, naming how many were stored.
        if (q.numRowsAffected() != to - from)
            return JournalStatus::failed(
                tr("%1 of %2 numbers were stored").arg(q.numRowsAffected()).arg(to - from));
    }
    return {};
}

JournalBatches::Added JournalBatches::create(const QString &name)
{
    // Batch id 0, an empty Range and no numbers: a new batch row with an empty format, no range
    // row because appendRange is skipped for an empty list, and the desk now points at it.
    return add(0, Range(), QStringList(), name);
}

JournalStatus JournalBatches::rename(qint64 batchId, const QString &name)
{
    // The name is trimmed and may end up empty. If no row was changed, the batch id is unknown and
    // the transaction is failed with that message.
    const Journal::Watched watched = m_journal.watch();
    Journal::Transaction tx(m_journal);
    if (!tx.ok())
        return tx.status();
    if (!Journal::run(tx.q, QStringLiteral("UPDATE batches SET name = ? WHERE id = ?"),
                      {Journal::text(name.trimmed()), batchId}))
        return tx.failed();
    if (tx.q.numRowsAffected() != 1)
        return tx.fail(JournalStatus::failed(tr("batch %1 is not in the journal").arg(batchId)));
    // The statement is finished before commit so that no open result stays on the connection.
    tx.q.finish();
    return tx.commit();
}

// On any failure, out is reset to a default Added, which drops item ids read before the failure,
// and the status goes through tx.fail. batchId is set only after a successful commit.
JournalBatches::Added JournalBatches::add(qint64 batchId, const Range &range, const QStringList &numbers,
                                          const QString &name)
{
    const Journal::Watched watched = m_journal.watch();
    Added out;
    Journal::Transaction tx(m_journal);
    const auto failed = [&](const JournalStatus &st) {
        out = Added();
        out.status = tx.fail(st);
        return out;
    };
    if (!tx.ok())
        return failed(tx.status());
    // One timestamp t serves the batch row, the range row and the desk row, so all three carry the
    // same time.
    const qint64 t = m_journal.now();
    // The batch row's lock keeps two desks from extending it at the same positions.
    JournalStatus st = batchId ? lockBatch(tx.q, batchId) : newBatch(tx.q, t, range.format, name, &batchId);
    // With no numbers, no range or items are written, but the batch still becomes the desk's
    // current one.
    if (st.ok() && !numbers.isEmpty())
        st = appendRange(tx.q, batchId, t, range, numbers, &out.itemIds);
    if (st.ok())
        st = makeCurrent(tx.q, batchId, t);
    if (st.ok())
        st = tx.commit();
    if (!st.ok())
        return failed(st);
    out.batchId = batchId;
    return out;
}

// Appends whatever clause schema().forUpdate() gives to the SELECT. A missing row yields the "not
// in the journal" failure, and add() and setCurrent() then stop.
JournalStatus JournalBatches::lockBatch(Journal::Cached &q, qint64 batchId)
{
    if (!Journal::run(q,
                      QStringLiteral("SELECT id FROM batches WHERE id = ?") + m_journal.schema().forUpdate(),
                      {batchId}))
        return m_journal.failure(q);
    const bool found = q.next();
    q.finish();
    return found ? JournalStatus() : JournalStatus::failed(tr("batch %1 is not in the journal").arg(batchId));
}

// Inserts the batch row with this desk's identity and the trimmed name, and reads the new id back
// through RETURNING. *batchId is written only on success.
JournalStatus JournalBatches::newBatch(Journal::Cached &q, qint64 t, const QString &format,
                                       const QString &name, qint64 *batchId)
{
    if (!Journal::run(q,
                      QStringLiteral("INSERT INTO batches (created_utc, desk, program_version, format, name) "
                                     "VALUES (?, ?, ?, ?, ?) RETURNING id"),
                      {t, Journal::text(m_journal.identity().desk),
                       Journal::text(m_journal.identity().programVersion), Journal::text(format),
                       Journal::text(name.trimmed())})
        || !q.next())
        return m_journal.failure(q);
    *batchId = q.value(0).toLongLong();
    q.finish();
    return {};
}

JournalStatus JournalBatches::appendRange(Journal::Cached &q, qint64 batchId, qint64 t, const Range &range,
                                          const QStringList &numbers, QList<qint64> *itemIds)
{
    // Where the range goes: after the batch's last item, as its next range.
    if (!Journal::run(q,
                      QStringLiteral("SELECT COALESCE(MAX(pos) + 1, 0), (SELECT COUNT(*) FROM ranges WHERE "
                                     "batch_id = ?) FROM items WHERE batch_id = ?"),
                      {batchId, batchId})
        || !q.next())
        return m_journal.failure(q);
    // firstPos is MAX(pos) + 1 over every item of the batch, removed ones included, so positions
    // are never reused; an empty batch gives NULL and COALESCE makes it 0. seq counts the existing
    // ranges: with items at pos 0..99 and two ranges, firstPos is 100 and seq is 2.
    const int firstPos = q.value(0).toInt();
    const int seq = q.value(1).toInt();
    q.finish();
    const QString format = Journal::text(range.format);
    // Only the first range (seq 0) copies its format onto the batch row, so a batch made by
    // create() takes the format of what is first added; later ranges leave it.
    if (!Journal::run(q,
                      QStringLiteral(
                          "INSERT INTO ranges (batch_id, seq, created_utc, desk, format, range_start, "
                          "range_stop, step, version, first_pos, count, source, source_sha256, source_lines) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {batchId, seq, t, Journal::text(m_journal.identity().desk), format, range.start,
                       range.stop, range.step, range.version, firstPos, int(numbers.size()),
                       Journal::text(range.source), Journal::text(range.sourceSha256), range.sourceLines})
        || (seq == 0
            && !Journal::run(q, QStringLiteral("UPDATE batches SET format = ? WHERE id = ?"),
                             {format, batchId})))
        return m_journal.failure(q);
    const JournalStatus st = insertNumbers(batchId, firstPos, numbers);
    if (!st.ok())
        return st;
    // Under the batch row's lock, the items at pos >= firstPos are the ones just inserted, so
    // their ids in pos order line up with the numbers' order; a count mismatch fails the call.
    if (!Journal::run(q, QStringLiteral("SELECT id FROM items WHERE batch_id = ? AND pos >= ? ORDER BY pos"),
                      {batchId, firstPos}))
        return m_journal.failure(q);
    itemIds->reserve(numbers.size());
    while (q.next())
        itemIds->append(q.value(0).toLongLong());
    q.finish();
    if (itemIds->size() != numbers.size())
        return JournalStatus::failed(
            tr("%1 of %2 numbers were stored").arg(itemIds->size()).arg(numbers.size()));
    return {};
}

// Upserts the one row per desk: a desk that already has a current batch gets it replaced, together
// with its time.
JournalStatus JournalBatches::makeCurrent(Journal::Cached &q, qint64 batchId, qint64 t)
{
    if (!Journal::run(q,
                      QStringLiteral("INSERT INTO desks (desk, batch_id, updated_utc) VALUES (?, ?, ?) "
                                     "ON CONFLICT (desk) DO UPDATE SET batch_id = excluded.batch_id, "
                                     "updated_utc = excluded.updated_utc"),
                      {Journal::text(m_journal.identity().desk), batchId, t}))
        return m_journal.failure(q);
    q.finish();
    return {};
}

// lockBatch checks that the batch exists before the desk row is touched; an unknown id fails and
// leaves the desk's current batch unchanged.
JournalStatus JournalBatches::setCurrent(qint64 batchId)
{
    const Journal::Watched watched = m_journal.watch();
    Journal::Transaction tx(m_journal);
    if (!tx.ok())
        return tx.status();
    JournalStatus st = lockBatch(tx.q, batchId);
    if (st.ok())
        st = makeCurrent(tx.q, batchId, m_journal.now());
    return st.ok() ? tx.commit() : tx.fail(st);
}

namespace {

// These are 13 columns in the order readInfo reads them. total leaves out removed items, done
// counts only items whose own state is 'done', and the third subquery takes the batch's newest
// entry time. Changing this order means changing readInfo's indexes too.
const QString infoColumns =
    QStringLiteral("b.id, b.created_utc, b.desk, b.format, "
                   "(SELECT COUNT(*) FROM items WHERE batch_id = b.id AND state <> 'removed'), "
                   "(SELECT COUNT(*) FROM items WHERE batch_id = b.id AND state = 'done'), b.name, "
                   "(SELECT MAX(time_utc) FROM entries WHERE batch_id = b.id), "
                   "r.range_start, r.range_stop, r.step, r.version, r.source");
// The first range of batch b, for what the batch holds.
const QString firstRange = QStringLiteral(" LEFT JOIN ranges r ON r.batch_id = b.id AND r.seq = 0");

JournalBatches::Info readInfo(const QSqlQuery &q)
{
    JournalBatches::Info info;
    info.id = q.value(0).toLongLong();
    info.createdUtc = q.value(1).toLongLong();
    info.desk = q.value(2).toString();
    info.format = q.value(3).toString();
    info.total = q.value(4).toInt();
    info.done = q.value(5).toInt();
    info.name = q.value(6).toString();
    info.lastUtc = q.value(7).toLongLong();
    info.start = q.value(8).toLongLong();
    info.stop = q.value(9).toLongLong();
    // A NULL step, from a batch with no range, reads as 1 like Range's default; other NULL columns
    // convert to 0 or an empty string.
    info.step = q.isNull(10) ? 1 : q.value(10).toLongLong();
    info.version = q.value(11).toInt();
    info.source = q.value(12).toString();
    return info;
}

} // namespace

// If the desk has no row, or its batch is gone, the Info stays at its default with id 0 while the
// status is still ok. The status pointer may be null.
JournalBatches::Info JournalBatches::current(JournalStatus *status)
{
    const Journal::Watched watched = m_journal.watch();
    Info info;
    JournalStatus st = m_journal.ready();
    QSqlQuery q(m_journal.database());
    if (st.ok()
        && !Journal::run(q,
                         QStringLiteral("SELECT ") + infoColumns
                             + QStringLiteral(" FROM desks d JOIN batches b ON b.id = d.batch_id")
                             + firstRange + QStringLiteral(" WHERE d.desk = ?"),
                         {m_journal.identity().desk}))
        st = m_journal.failure(q);
    if (st.ok() && q.next())
        info = readInfo(q);
    if (status)
        *status = st;
    return info;
}

// Batches are listed newest id first. Then one readDesks call over all batches fills each Info's
// desks; a batch that no range or entry names gets an empty list.
QList<JournalBatches::Info> JournalBatches::list(JournalStatus *status)
{
    const Journal::Watched watched = m_journal.watch();
    QList<Info> out;
    JournalStatus st = m_journal.ready();
    QSqlQuery q(m_journal.database());
    q.setForwardOnly(true);
    if (st.ok()
        && !Journal::run(q, QStringLiteral("SELECT ") + infoColumns + QStringLiteral(" FROM batches b")
                                + firstRange + QStringLiteral(" ORDER BY b.id DESC")))
        st = m_journal.failure(q);
    while (st.ok() && q.next())
        out.append(readInfo(q));
    // q is finished here because readDesks runs a new statement on the same query object.
    q.finish();
    QHash<qint64, QStringList> desks;
    if (st.ok())
        st = readDesks(q, 0, &desks);
    for (Info &info : out)
        info.desks = desks.value(info.id);
    if (status)
        *status = st;
    return out;
}

// UNION drops duplicate (batch, desk) pairs, so each desk appears once per batch, and each list is
// sorted afterwards. With batchId 0 the IS NOT NULL form binds nothing; otherwise the id is bound
// twice, once for each WHERE. Lists are appended to the caller's hash, not cleared.
JournalStatus JournalBatches::readDesks(QSqlQuery &q, qint64 batchId, QHash<qint64, QStringList> *desks)
{
    const QString where =
        batchId ? QStringLiteral(" WHERE batch_id = ?") : QStringLiteral(" WHERE batch_id IS NOT NULL");
    QVariantList values;
    if (batchId)
        values = {batchId, batchId};
    if (!Journal::run(q,
                      QStringLiteral("SELECT batch_id, desk FROM ranges") + where
                          + QStringLiteral(" UNION SELECT batch_id, desk FROM entries") + where,
                      values))
        return m_journal.failure(q);
    while (q.next())
        (*desks)[q.value(0).toLongLong()].append(q.value(1).toString());
    // The loop ends both at the last row and on a fetch error, so lastError tells the two apart.
    if (q.lastError().isValid())
        return m_journal.failure(q);
    q.finish();
    for (QStringList &list : *desks)
        list.sort();
    return {};
}

// The query has 25 columns: 0-3 are the item, 4-6 the claim, then three groups of six (desk,
// serial, kind, time, locked, batch) for the own entry e at 7, the writing entry w at 13 and the
// done entry d at 19. readItem relies on that shared layout. MAX(x.id) takes the newest row by id.
QString JournalBatches::itemQuery(const QString &from, const QString &where)
{
    // Per item: the claim of its number (whichever item it is for), its own newest row, and the number's
    // newest "writing" and "done" rows in any batch.
    return QStringLiteral("SELECT i.id, i.pos, i.number, i.state, c.holder, c.holder_desk, c.lease_until, "
                          "e.desk, e.card_serial, e.card_kind, e.time_utc, e.locked, e.batch_id, "
                          "w.desk, w.card_serial, w.card_kind, w.time_utc, w.locked, w.batch_id, "
                          "d.desk, d.card_serial, d.card_kind, d.time_utc, d.locked, d.batch_id FROM ")
           + from
           + QStringLiteral(
               " LEFT JOIN claims c ON c.number = i.number LEFT JOIN entries e ON e.id = i.entry_id "
               "LEFT JOIN entries w ON w.id = (SELECT MAX(x.id) FROM entries x WHERE x.number = i.number "
               "AND x.outcome = 'writing') "
               "LEFT JOIN entries d ON d.id = (SELECT MAX(x.id) FROM entries x WHERE x.number = i.number "
               "AND x.outcome = 'done') WHERE ")
           + where + QStringLiteral(" ORDER BY i.pos");
}

// For example, an item whose own state is "error" while its number has a done row elsewhere reads
// as Done. Because its own state is not "done", its details come from group 19, and rowBatch names
// the other batch. A group with no row (LEFT JOIN NULL) reads as 0 or an empty string.
JournalBatches::Item JournalBatches::readItem(const QSqlQuery &q, qint64 now, const QString &session)
{
    Item item;
    item.id = q.value(0).toLongLong();
    item.pos = q.value(1).toInt();
    item.number = q.value(2).toString();
    const QString state = q.value(3).toString();
    const QString holder = q.value(4).toString();
    // Journal::liveClaim decides from the holder and lease_until at now. mine also needs the
    // holder to be this session.
    const bool live = Journal::liveClaim(holder, q.value(6).toLongLong(), now);
    item.mine = live && holder == session;
    item.state = itemState(state, live, !q.value(13).isNull(), !q.value(19).isNull());
    // The row the state comes from: the item's own, the number's unsure attempt or its done row.
    int row = 7;
    if (item.state == ItemState::Unsure)
        row = 13;
    else if (item.state == ItemState::Done && state != QStringLiteral("done"))
        row = 19;
    // For Taken, desk comes from the claim's holder_desk, while serial, kind, time and locked
    // still come from the item's own row at 7.
    item.desk = item.state == ItemState::Taken ? q.value(5).toString() : q.value(row).toString();
    item.serial = quint32(q.value(row + 1).toLongLong());
    item.kind = q.value(row + 2).toString();
    item.timeUtc = q.value(row + 3).toLongLong();
    item.locked = q.value(row + 4).toInt() != 0;
    item.rowBatch = q.value(row + 5).toLongLong();
    return item;
}

// The driving set n holds the numbers with any claim and those with an entry at or after sinceUtc,
// deduplicated by UNION and then matched to this batch's non-removed items. Claimed numbers are
// always included, since a lease can lapse without any row being written. The bound values follow
// the text: sinceUtc first, then batchId.
QList<JournalBatches::Item> JournalBatches::changed(qint64 batchId, qint64 sinceUtc, JournalStatus *status)
{
    const Journal::Watched watched = m_journal.watch();
    QList<Item> out;
    JournalStatus st = m_journal.ready();
    QSqlQuery q(m_journal.database());
    q.setForwardOnly(true);
    // Driven by the few numbers that can have changed: those with a claim row, and those with a row since
    // then (in any batch: a number's claim and its rows count for every item that holds it).
    if (st.ok()
        && !Journal::run(q,
                         itemQuery(QStringLiteral("(SELECT number FROM claims UNION SELECT number FROM "
                                                  "entries WHERE time_utc >= ?) n CROSS JOIN items i"),
                                   QStringLiteral("i.number = n.number AND i.batch_id = ? AND "
                                                  "i.state <> 'removed'")),
                         {sinceUtc, batchId}))
        st = m_journal.failure(q);
    // now and session are read once, so every item returned is judged against the same moment.
    const qint64 now = m_journal.now();
    const QString session = m_journal.session();
    while (st.ok() && q.next())
        out.append(readItem(q, now, session));
    if (st.ok() && q.lastError().isValid())
        st = m_journal.failure(q);
    if (status)
        *status = st;
    return out;
}

// Info, ranges, then items, each only if the step before succeeded; an unknown batch stops at
// loadInfo. counts adds up the derived states, so counts.done can exceed info.done, which counts
// only each item's own 'done'.
JournalBatches::Batch JournalBatches::load(qint64 batchId)
{
    const Journal::Watched watched = m_journal.watch();
    Batch out;
    out.status = m_journal.ready();
    QSqlQuery q(m_journal.database());
    q.setForwardOnly(true);
    if (out.status.ok())
        out.status = loadInfo(q, batchId, &out.info);
    if (out.status.ok())
        out.status = loadRanges(q, batchId, &out.ranges);
    if (!out.status.ok())
        return out;
    if (!Journal::run(
            q,
            itemQuery(QStringLiteral("items i"), QStringLiteral("i.batch_id = ? AND i.state <> 'removed'")),
            {batchId})) {
        out.status = m_journal.failure(q);
        return out;
    }
    const qint64 now = m_journal.now();
    const QString session = m_journal.session();
    // info.total is the count of non-removed items, the same rows this query returns, so the
    // reserve fits.
    out.items.reserve(out.info.total);
    while (q.next()) {
        out.items.append(readItem(q, now, session));
        out.counts.add(out.items.constLast().state);
    }
    if (q.lastError().isValid())
        out.status = m_journal.failure(q);
    return out;
}

// q is reused: the info row is finished before readDesks asks for this one batch's desks.
JournalStatus JournalBatches::loadInfo(QSqlQuery &q, qint64 batchId, Info *info)
{
    if (!Journal::run(q,
                      QStringLiteral("SELECT ") + infoColumns + QStringLiteral(" FROM batches b") + firstRange
                          + QStringLiteral(" WHERE b.id = ?"),
                      {batchId}))
        return m_journal.failure(q);
    if (!q.next())
        return JournalStatus::failed(tr("batch %1 is not in the journal").arg(batchId));
    *info = readInfo(q);
    q.finish();
    QHash<qint64, QStringList> desks;
    const JournalStatus st = readDesks(q, batchId, &desks);
    info->desks = desks.value(batchId);
    return st;
}

// Ranges come in seq order, the order they were added, each with its first position and count as
// stored.
JournalStatus JournalBatches::loadRanges(QSqlQuery &q, qint64 batchId, QList<Range> *ranges)
{
    if (!Journal::run(
            q,
            QStringLiteral(
                "SELECT format, range_start, range_stop, step, version, created_utc, desk, first_pos, "
                "count, source, source_sha256, source_lines FROM ranges WHERE batch_id = ? ORDER BY seq"),
            {batchId}))
        return m_journal.failure(q);
    while (q.next()) {
        Range r;
        r.format = q.value(0).toString();
        r.start = q.value(1).toLongLong();
        r.stop = q.value(2).toLongLong();
        r.step = q.value(3).toLongLong();
        r.version = q.value(4).toInt();
        r.createdUtc = q.value(5).toLongLong();
        r.desk = q.value(6).toString();
        r.firstPos = q.value(7).toInt();
        r.count = q.value(8).toInt();
        r.source = q.value(9).toString();
        r.sourceSha256 = q.value(10).toString();
        r.sourceLines = q.value(11).toInt();
        ranges->append(r);
    }
    q.finish();
    return {};
}

// Every entry row of the batch counts, keyed by the outcome word as stored; a batch with no
// entries gives an empty hash.
QHash<QString, int> JournalBatches::outcomes(qint64 batchId, JournalStatus *status)
{
    const Journal::Watched watched = m_journal.watch();
    QHash<QString, int> out;
    JournalStatus st = m_journal.ready();
    QSqlQuery q(m_journal.database());
    q.setForwardOnly(true);
    if (st.ok()
        && !Journal::run(
            q, QStringLiteral("SELECT outcome, COUNT(*) FROM entries WHERE batch_id = ? GROUP BY outcome"),
            {batchId}))
        st = m_journal.failure(q);
    while (st.ok() && q.next())
        out.insert(q.value(0).toString(), q.value(1).toInt());
    if (status)
        *status = st;
    return out;
}

// total grows on every call, along with the one counter for that state.
void JournalBatches::Counts::add(ItemState state)
{
    ++total;
    switch (state) {
    case ItemState::Open:
        ++open;
        break;
    case ItemState::Taken:
        ++taken;
        break;
    case ItemState::Done:
        ++done;
        break;
    case ItemState::Error:
        ++error;
        break;
    case ItemState::Skipped:
        ++skipped;
        break;
    case ItemState::Refused:
        ++refused;
        break;
    case ItemState::Invalid:
        ++invalid;
        break;
    case ItemState::Unsure:
        ++unsure;
        break;
    case ItemState::Overwritten:
        ++overwritten;
        break;
    }
}

// Each slice is one UPDATE bound to the session, then now, which the Journal::liveClaim("c")
// condition uses, then the slice's ids; 1200 ids run as 500, 500 and 200. The affected-row count
// is not checked, so ids spared by a live claim, or unknown, do not fail the call. An empty list
// commits an empty transaction.
JournalStatus JournalBatches::remove(const QList<qint64> &itemIds)
{
    const Journal::Watched watched = m_journal.watch();
    Journal::Transaction tx(m_journal);
    if (!tx.ok())
        return tx.status();
    const qint64 now = m_journal.now();
    // In slices of bound ids: every back end takes a few hundred parameters. An item whose number
    // another session holds in a live claim stays.
    constexpr qsizetype slice = 500;
    for (qsizetype from = 0; from < itemIds.size(); from += slice) {
        const qsizetype to = std::min(itemIds.size(), from + slice);
        QString marks;
        QVariantList values{m_journal.session(), now};
        for (qsizetype i = from; i < to; ++i) {
            marks += i > from ? QStringLiteral(", ?") : QStringLiteral("?");
            values << itemIds[i];
        }
        QSqlQuery q(m_journal.database());
        if (!Journal::run(
                q,
                QStringLiteral("UPDATE items SET state = 'removed' WHERE NOT EXISTS (SELECT 1 FROM "
                               "claims c WHERE c.item_id = items.id AND c.number = items.number AND "
                               "c.holder <> ? AND ")
                    + Journal::liveClaim(QStringLiteral("c")) + QStringLiteral(") AND id IN (") + marks
                    + u')',
                values))
            return tx.fail(m_journal.failure(q));
    }
    return tx.commit();
}

// The lookups run in priority order: done, then live claim, then writing, each in chunks. A number
// keeps the first kind it is found under. For example, a number with both a done row and a writing
// row is reported as Done, with its earliest done time.
JournalBatches::Duplicates JournalBatches::written(const QStringList &numbers)
{
    const Journal::Watched watched = m_journal.watch();
    Duplicates out;
    out.status = m_journal.ready();
    if (!out.status.ok())
        return out;
    // A number that stands in the list more than once is looked up more than once: IN takes care of it,
    // and the answer is mapped back onto every place it stands. Per number the first answer counts:
    // done, then being written, then unsure.
    struct Found
    {
        qint64 utc = 0;
        Duplicate::Kind kind = Duplicate::Done;
    };
    QHash<QString, Found> found;
    // The IN list is the schema's fragment that takes one bound JSON array of strings, the bare
    // form of jsonList.
    const QString in = QStringLiteral(" number IN ") + m_journal.schema().jsonTexts();
    const struct
    {
        Duplicate::Kind kind;
        QString sql;
    } lookups[] = {
        {Duplicate::Done,
         QStringLiteral("SELECT number, MIN(time_utc) FROM entries WHERE outcome = 'done' AND") + in
             + QStringLiteral(" GROUP BY number")},
        {Duplicate::Claimed, QStringLiteral("SELECT number, lease_until FROM claims c WHERE ")
                                 + Journal::liveClaim(QStringLiteral("c")) + QStringLiteral(" AND") + in},
        {Duplicate::Unsure,
         QStringLiteral("SELECT number, MIN(time_utc) FROM entries WHERE outcome = 'writing' AND") + in
             + QStringLiteral(" GROUP BY number")},
    };
    const qint64 now = m_journal.now();
    for (const auto &lookup : lookups) {
        QSqlQuery q(m_journal.database());
        q.setForwardOnly(true);
        if (!q.prepare(lookup.sql)) {
            out.status = m_journal.failure(q);
            return out;
        }
        const bool live = lookup.kind == Duplicate::Claimed;
        for (qsizetype from = 0; from < numbers.size(); from += chunk) {
            const qsizetype to = std::min(numbers.size(), from + chunk);
            m_journal.renewDeadline(); // each chunk is a statement of its own
            if (live)
                q.bindValue(0, now);
            // In the claim lookup, position 0 holds now for the liveness condition, so the list
            // moves to position 1.
            q.bindValue(live ? 1 : 0, jsonList(numbers, from, to, false));
            if (!q.exec()) {
                out.status = m_journal.failure(q);
                return out;
            }
            while (q.next()) {
                const QString number = q.value(0).toString();
                if (!found.contains(number))
                    found.insert(number, {live ? now : q.value(1).toLongLong(), lookup.kind});
            }
            q.finish();
        }
    }
    // With no hits, the result is an empty list with an ok status.
    if (found.isEmpty())
        return out;
    // Every position is mapped back: for ["A", "B", "A"] with A done, two Duplicates come out, at
    // index 0 and index 2.
    for (int i = 0; i < numbers.size(); ++i) {
        const auto it = found.constFind(numbers[i]);
        if (it != found.constEnd())
            out.found.append({i, numbers[i], it->utc, it->kind});
    }
    return out;
}
