// Journal: the claims of numbers, the rows of a card's attempts, and which numbers are unsure.

#include "journal/journal.h"

#include <QDebug>
#include <QSqlQuery>

namespace {

// Maps a zero serial to a typed null, so the entries row stores no card serial instead of 0. A
// nonzero serial is widened to qint64 so the full unsigned range fits: 4000000000 would not fit a
// qint32.
QVariant serialValue(quint32 serial)
{
    return serial ? QVariant(qint64(serial)) : QVariant(QMetaType::fromType<qint64>());
}

} // namespace

// The transaction begins as soon as it is built. It counts as open only when that begin succeeded,
// so a failed begin is never rolled back.
Journal::Transaction::Transaction(Journal &journal) : q(journal), m_journal(journal)
{
    m_status = journal.begin();
    m_open = m_status.ok();
}

// A transaction that was neither committed nor failed is rolled back here with its stored status.
// Any early return therefore leaves no transaction open.
Journal::Transaction::~Transaction()
{
    if (m_open)
        fail(m_status);
}

// The query is finished first so it holds no result while rolling back. The rollback happens at
// most once. The status is stored and returned so callers can write `return tx.fail(st)`. An empty
// status makes this a plain rollback, which is how answers that are not errors end.
JournalStatus Journal::Transaction::fail(const JournalStatus &status)
{
    q.finish();
    if (m_open) {
        m_open = false;
        m_journal.rollback();
    }
    m_status = status;
    return status;
}

// Open is cleared before committing so the destructor never rolls back afterwards, even when the
// commit itself fails. The commit's status is both kept and returned.
JournalStatus Journal::Transaction::commit()
{
    q.finish();
    m_open = false;
    m_status = m_journal.commit();
    return m_status;
}

// Returns a SQL fragment with one placeholder, and callers must bind the current time there. A
// claim is live when it has a holder and its lease has not passed. A lease_until of 100 is still
// live at time 100, because the test is >=.
QString Journal::liveClaim(const QString &alias)
{
    return alias + QStringLiteral(".holder <> '' AND ") + alias + QStringLiteral(".lease_until >= ?");
}

// An empty desk means no live holder is known, so the message leaves out "taken by".
JournalStatus Journal::lostClaim(qint64 itemId, const QString &holderDesk) const
{
    if (holderDesk.isEmpty())
        return JournalStatus::lost(tr("the claim on item %1 was lost").arg(itemId), holderDesk);
    return JournalStatus::lost(tr("the claim on item %1 was lost: taken by %2").arg(itemId).arg(holderDesk),
                               holderDesk);
}

// The row is filled only when the item exists; a missing id is a failure, not an empty row.
// Finishing the query frees the cached statement for the caller's next one.
JournalStatus Journal::readItem(Cached &q, qint64 itemId, ItemRow *row)
{
    if (!run(q, QStringLiteral("SELECT number, value, state, entry_id, batch_id FROM items WHERE id = ?"),
             {itemId}))
        return failure(q);
    if (!q.next())
        return JournalStatus::failed(tr("item %1 is not in the journal").arg(itemId));
    row->number = q.value(0).toString();
    row->value = q.value(1).toLongLong();
    row->state = q.value(2).toString();
    row->entryId = q.value(3).toLongLong();
    row->batchId = q.value(4).toLongLong();
    q.finish();
    return {};
}

// With create, a placeholder row (empty holder, lease 0) is inserted if none exists, so the
// locking select always finds a row. The placeholder never reads as live. The row is reset before
// reading, so a missing row leaves exists false.
JournalStatus Journal::lockNumber(Cached &q, const QString &number, bool create, ClaimRow *row)
{
    // On PostgreSQL a second desk's insert of the same number waits for the first one's transaction, and
    // the row lock below then serialises the two.
    if (create
        && !run(q,
                QStringLiteral("INSERT INTO claims (number, item_id, holder, holder_desk, lease_until) "
                               "VALUES (?, 0, '', '', 0) ON CONFLICT (number) DO NOTHING"),
                {number}))
        return failure(q);
    if (!run(q,
             QStringLiteral(
                 "SELECT item_id, holder, holder_desk, lease_until, entry_id FROM claims WHERE number = ?")
                 + m_schema.forUpdate(),
             {number}))
        return failure(q);
    *row = ClaimRow();
    if (q.next()) {
        row->exists = true;
        row->itemId = q.value(0).toLongLong();
        row->holder = q.value(1).toString();
        row->holderDesk = q.value(2).toString();
        row->leaseUntil = q.value(3).toLongLong();
        row->entryId = q.value(4).toLongLong();
    }
    q.finish();
    return {};
}

// Returns false when the insert fails or returns no id. The item's batch, number and value are
// copied into the row, so the entry keeps them even when the item changes. The locked flag is
// stored as 0 or 1.
bool Journal::insertEntry(Cached &q, qint64 t, const ItemRow &item, qint64 itemId, const Card &card,
                          const QString &outcome, qint64 *entryId)
{
    if (!run(q,
             QStringLiteral(
                 "INSERT INTO entries (time_utc, batch_id, item_id, number, value, card_serial, card_kind, "
                 "locked, outcome, reader_port, reader_version, desk, program_version) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
             {t, item.batchId, itemId, item.number, item.value, serialValue(card.serial), text(card.kind),
              int(card.locked), outcome, text(m_readerPort), text(m_readerVersion), text(m_identity.desk),
              text(m_identity.programVersion)})
        || !q.next())
        return false;
    *entryId = q.value(0).toLongLong();
    q.finish();
    return true;
}

// The outcome is pasted into the SQL text rather than bound, so only fixed words are passed; the
// callers pass "writing" and "done". When no row matches, the result keeps id 0, and a null serial
// reads back as 0.
bool Journal::newestRow(Cached &q, const QString &number, const char *outcome, RowRef *row)
{
    // Both outcomes asked for have an index by number ("done" and "writing" rows).
    if (!run(q,
             QStringLiteral(
                 "SELECT id, batch_id, item_id, desk, card_serial FROM entries WHERE number = ? AND "
                 "outcome = '%1' ORDER BY id DESC LIMIT 1")
                 .arg(QLatin1String(outcome)),
             {number}))
        return false;
    *row = RowRef();
    if (q.next()) {
        row->id = q.value(0).toLongLong();
        row->batchId = q.value(1).toLongLong();
        row->itemId = q.value(2).toLongLong();
        row->desk = q.value(3).toString();
        row->serial = quint32(q.value(4).toLongLong());
    }
    q.finish();
    return true;
}

// The steps are: read the item and check its number, lock the number's claim row, answer TakenBy,
// DoneBy or Unsure, or else take the claim. Every answer other than Claimed rolls back, which also
// undoes the placeholder claim row inserted by lockNumber.
Journal::ClaimResult Journal::claim(qint64 itemId, const QString &number, unsigned mode)
{
    const Watched watched = watch();
    ClaimResult out;
    Transaction tx(*this);
    // Sets the Failed result and rolls back with the given status.
    const auto failed = [&](const JournalStatus &st) {
        out.result = ClaimResult::Failed;
        out.status = tx.fail(st);
        return out;
    };
    // Rolls back with an empty status: nothing the call wrote is kept, and the answer itself is
    // not an error.
    const auto answer = [&](ClaimResult::Result result) {
        out.result = result;
        tx.fail({});
        return out;
    };
    if (!tx.ok())
        return failed(tx.status());
    const qint64 t = now();
    ItemRow item;
    JournalStatus st = readItem(tx.q, itemId, &item);
    if (!st.ok())
        return failed(st);
    if (item.number != number)
        return failed(JournalStatus::failed(
            tr("item %1 is %2 in the journal, not %3").arg(itemId).arg(item.number, number)));
    ClaimRow c;
    st = lockNumber(tx.q, number, true, &c);
    if (!st.ok())
        return failed(st);
    // A live claim of this same session does not block; claiming again renews it below.
    if (c.live(t) && c.holder != m_session) {
        out.desk = c.holderDesk;
        return answer(ClaimResult::TakenBy);
    }
    // A "writing" row of the number: its attempt ended without an outcome (no live claim stands for it
    // any more, this session's own included: a new claim begins a new attempt).
    RowRef writing;
    if (!newestRow(tx.q, number, "writing", &writing))
        return failed(failure(tx.q));
    // The done check is skipped only when a "writing" row exists and Check is set. With Again,
    // newestRow is not run and done keeps id 0, so no done row can block. For example, mode Check
    // with writing row 7 goes straight on to claim the number, so the card can be checked.
    if (!(writing.id && (mode & Check))) {
        RowRef done;
        if (!(mode & Again) && !newestRow(tx.q, number, "done", &done))
            return failed(failure(tx.q));
        if (done.id) {
            out.desk = done.desk;
            // A batch is reported only when the done row belongs to another batch; 0 means the
            // item's own batch.
            out.batchId = done.batchId != item.batchId ? done.batchId : 0;
            return answer(ClaimResult::DoneBy);
        }
    }
    // The unsure row's id, serial and desk are handed back in both cases. Without Check, the
    // answer is Unsure. With Check, the claim proceeds so the card can be checked against the row.
    if (writing.id) {
        out.entryId = writing.id;
        out.serial = writing.serial;
        out.desk = writing.desk;
        if (!(mode & Check))
            return answer(ClaimResult::Unsure);
    }
    // Live claims of other sessions already returned TakenBy, so a non-empty foreign holder here
    // has an expired lease that this claim takes over.
    out.tookOver = c.exists && !c.holder.isEmpty() && c.holder != m_session;
    // entry_id is cleared because the new claim has no attempt row yet; beginWrite sets it.
    if (!run(tx.q,
             QStringLiteral("UPDATE claims SET item_id = ?, holder = ?, holder_desk = ?, lease_until = ?, "
                            "entry_id = NULL WHERE number = ?"),
             {itemId, m_session, text(m_identity.desk), t + m_lease, number}))
        return failed(failure(tx.q));
    st = tx.commit();
    if (!st.ok())
        return failed(st);
    if (out.tookOver)
        qDebug() << "Journal: number" << number << "taken over from" << c.holderDesk;
    out.result = ClaimResult::Claimed;
    return out;
}

// Records the result of checking a card whose attempt was unsure. Held becomes done, Free becomes
// error, and any other verdict becomes unchecked. This session must hold the claim for this item.
JournalStatus Journal::settle(qint64 itemId, qint64 entryId, Verdict verdict, const Card &card)
{
    const Watched watched = watch();
    Transaction tx(*this);
    if (!tx.ok())
        return tx.status();
    const qint64 t = now();
    ItemRow item;
    JournalStatus st = readItem(tx.q, itemId, &item);
    ClaimRow c;
    if (st.ok())
        st = lockNumber(tx.q, item.number, false, &c);
    if (!st.ok())
        return tx.fail(st);
    if (!c.heldBy(m_session, itemId))
        return tx.fail(lostClaim(itemId, c.live(t) ? c.holderDesk : QString()));
    const QString desk = text(m_identity.desk);
    const bool held = verdict == Verdict::Held;
    const QString word =
        held ? outcomeWord(JournalOutcome::Done)
             : outcomeWord(verdict == Verdict::Free ? JournalOutcome::Error : JournalOutcome::Unchecked);
    // The row changes only while it is still "writing" and still has the item's number. The
    // affected-row count then tells whether this call was the one that settled it.
    if (!run(tx.q,
             QStringLiteral("UPDATE entries SET outcome = ?, locked = ?, checked_utc = ?, checked_by = ? "
                            "WHERE id = ? AND number = ? AND outcome = 'writing'"),
             {word, int(held && card.locked), t, desk, entryId, item.number}))
        return tx.failed();
    const bool settled = tx.q.numRowsAffected() == 1;
    tx.q.finish();
    // When the card does not hold the number, the claim is kept and its lease renewed, so the desk
    // can go on with another card.
    if (!held) {
        if (!run(tx.q, QStringLiteral("UPDATE claims SET lease_until = ? WHERE number = ?"),
                 {t + m_lease, item.number}))
            return tx.failed();
        return tx.commit();
    }
    // The card holds the number: the item is done with the attempt's row (or, when another desk settled
    // that row meanwhile, with a row of this check's own), and so is the item the attempt was made for.
    qint64 doneEntry = entryId;
    // If another desk settled the row meanwhile, a done row of this check's own is inserted.
    // insertEntry does not fill the checked columns, so a second update sets them.
    if (!settled
        && (!insertEntry(tx.q, t, item, itemId, card, word, &doneEntry)
            || !run(tx.q, QStringLiteral("UPDATE entries SET checked_utc = ?, checked_by = ? WHERE id = ?"),
                    {t, desk, doneEntry})))
        return tx.failed();
    // The first update marks this item done. The second also marks the item that the done row was
    // made for, unless that is this item or it was removed. For example, unsure row 40 of item 5,
    // checked while claiming item 9 with the same number, leaves items 9 and 5 both done with
    // entry 40. The claim is then deleted.
    if (!run(tx.q, QStringLiteral("UPDATE items SET state = 'done', entry_id = ? WHERE id = ?"),
             {doneEntry, itemId})
        || !run(
            tx.q,
            QStringLiteral("UPDATE items SET state = 'done', entry_id = ? WHERE id = (SELECT item_id FROM "
                           "entries WHERE id = ?) AND id <> ? AND state <> 'removed'"),
            {doneEntry, doneEntry, itemId})
        || !run(tx.q, QStringLiteral("DELETE FROM claims WHERE number = ?"), {item.number}))
        return tx.failed();
    st = tx.commit();
    // The remembered attempt is dropped only once the commit succeeded.
    if (st.ok())
        m_attempts.remove(itemId);
    return st;
}

// Every done or "writing" row of the serial becomes overwritten by the new number. The rows are
// read into a list first because the same query object runs the updates. They come newest first,
// so previous takes the card's newest done row, unless previous already has an id.
bool Journal::overwriteCard(Cached &q, qint64 t, quint32 serial, const QString &number, Record *previous)
{
    // What the card held: its done row. Its "writing" rows of stopped writers are settled too: the card
    // will not hold those numbers either.
    if (!run(q,
             QStringLiteral("SELECT ") + recordColumns()
                 + QStringLiteral(" FROM entries e LEFT JOIN batches b ON b.id = e.batch_id "
                                  "WHERE e.card_serial = ? AND e.outcome IN ('done', 'writing') "
                                  "ORDER BY e.time_utc DESC, e.id DESC"),
             {qint64(serial)}))
        return false;
    QList<Record> held;
    while (q.next())
        held.append(readRecord(q));
    q.finish();
    for (const Record &r : std::as_const(held)) {
        if (r.outcome == JournalOutcome::Done && !previous->id)
            *previous = r;
        if (!run(q,
                 QStringLiteral("UPDATE entries SET outcome = 'overwritten', overwritten_by = ?, "
                                "overwritten_utc = ? WHERE id = ?"),
                 {number, t, r.id}))
            return false;
        // Its item has no card with its number any more (unless it has moved on to a row of its own).
        if (!run(q,
                 QStringLiteral("UPDATE items SET state = 'overwritten' WHERE id = ? AND entry_id = ? AND "
                                "state <> 'removed'"),
                 {r.itemId, r.id}))
            return false;
    }
    // previous is returned as it stands after the updates, not as it was read.
    if (previous->id) {
        previous->outcome = JournalOutcome::Overwritten;
        previous->overwrittenBy = number;
        previous->overwrittenUtc = t;
    }
    return true;
}

// The order is: check the claim, possibly refuse the card, close this session's open attempt,
// overwrite the card's old rows, insert the new "writing" row, point the claim and the item at it,
// commit, and remember the attempt.
Journal::BeginResult Journal::beginWrite(qint64 itemId, quint32 serial, const QString &kind,
                                         bool keepBatchCards)
{
    const Watched watched = watch();
    BeginResult out;
    Transaction tx(*this);
    const auto failed = [&](const JournalStatus &st) {
        out.status = tx.fail(st);
        out.previous = Record();
        return out;
    };
    if (!tx.ok())
        return failed(tx.status());
    const qint64 t = now();
    ItemRow item;
    JournalStatus st = readItem(tx.q, itemId, &item);
    ClaimRow c;
    if (st.ok())
        st = lockNumber(tx.q, item.number, false, &c);
    if (!st.ok())
        return failed(st);
    if (!c.heldBy(m_session, itemId))
        return failed(lostClaim(itemId, c.live(t) ? c.holderDesk : QString()));

    // Applies only to a known serial. The card is refused when its newest done row is in this
    // batch under another number. Rewriting the same number is allowed: a done row of 1001 on a
    // card being written 1001 again does not refuse.
    if (serial && keepBatchCards) {
        // A card that holds a done number of this batch is a good card of the order: not written over.
        if (!run(tx.q,
                 QStringLiteral("SELECT ") + recordColumns()
                     + QStringLiteral(" FROM entries e LEFT JOIN batches b ON b.id = e.batch_id WHERE "
                                      "e.card_serial = ? AND e.outcome = 'done' ORDER BY e.time_utc DESC, "
                                      "e.id DESC LIMIT 1"),
                 {qint64(serial)}))
            return failed(failure(tx.q));
        Record done;
        if (tx.q.next())
            done = readRecord(tx.q);
        tx.q.finish();
        if (done.id && done.batchId == item.batchId && done.number != item.number) {
            out.refused = true;
            out.previous = done;
            tx.fail({});
            return out;
        }
    }

    // An attempt of this session left open (the card went away without an outcome) ended in an error.
    const qint64 openAttempt = m_attempts.value(itemId);
    // The open attempt becomes an error only if its row is still "writing"; a row settled
    // elsewhere is left as it is.
    if (openAttempt
        && !run(
            tx.q,
            QStringLiteral(
                "UPDATE entries SET outcome = 'error', time_utc = ? WHERE id = ? AND outcome = 'writing'"),
            {t, openAttempt}))
        return failed(failure(tx.q));
    // The old rows are overwritten before the new row is inserted, because the overwrite matches
    // every "writing" row of the serial and would otherwise catch the new one too.
    if (serial && !overwriteCard(tx.q, t, serial, item.number, &out.previous))
        return failed(failure(tx.q));
    if (!insertEntry(tx.q, t, item, itemId, {serial, kind, false}, outcomeWord(JournalOutcome::Writing),
                     &out.entryId)
        || !run(tx.q, QStringLiteral("UPDATE claims SET entry_id = ?, lease_until = ? WHERE number = ?"),
                {out.entryId, t + m_lease, item.number})
        || !run(tx.q, QStringLiteral("UPDATE items SET entry_id = ? WHERE id = ?"), {out.entryId, itemId}))
        return failed(failure(tx.q));
    st = tx.commit();
    // On a failed commit the entry id is cleared and no attempt is remembered, so nothing points
    // at a row that does not exist.
    if (!st.ok()) {
        out.entryId = 0;
        return failed(st);
    }
    m_attempts.insert(itemId, out.entryId);
    return out;
}

// The lease is extended only where this session holds the number for this item. If no row changes,
// the claim was lost, and the claim row is read to name the desk that holds it now.
JournalStatus Journal::renewClaim(qint64 itemId)
{
    const Watched watched = watch();
    Transaction tx(*this);
    if (!tx.ok())
        return tx.status();
    const qint64 t = now();
    ItemRow item;
    const JournalStatus st = readItem(tx.q, itemId, &item);
    if (!st.ok())
        return tx.fail(st);
    if (!run(tx.q,
             QStringLiteral(
                 "UPDATE claims SET lease_until = ? WHERE number = ? AND holder = ? AND item_id = ?"),
             {t + m_lease, item.number, m_session, itemId}))
        return tx.failed();
    if (tx.q.numRowsAffected() != 1) {
        tx.q.finish();
        ClaimRow c;
        lockNumber(tx.q, item.number, false, &c);
        return tx.fail(lostClaim(itemId, c.live(t) ? c.holderDesk : QString()));
    }
    return tx.commit();
}

// Writing, overwritten and unchecked are refused before any transaction starts. A done card
// without the claim goes to doneWithoutClaim. Other outcomes without the claim are still recorded,
// but the item and the claim are left alone.
JournalStatus Journal::finish(qint64 itemId, JournalOutcome outcome, const Card &card)
{
    const Watched watched = watch();
    if (outcome == JournalOutcome::Writing || outcome == JournalOutcome::Overwritten
        || outcome == JournalOutcome::Unchecked)
        return JournalStatus::failed(tr("%1 is not an outcome of a card").arg(outcomeWord(outcome)));
    Transaction tx(*this);
    if (!tx.ok())
        return tx.status();
    const qint64 t = now();
    ItemRow item;
    JournalStatus st = readItem(tx.q, itemId, &item);
    ClaimRow c;
    if (st.ok())
        st = lockNumber(tx.q, item.number, false, &c);
    if (!st.ok())
        return tx.fail(st);
    if (!c.heldBy(m_session, itemId) && outcome == JournalOutcome::Done)
        return doneWithoutClaim(tx, t, item, itemId, card, c.live(t) ? c.holderDesk : QString());
    qint64 entryId = 0;
    if (!recordOutcome(tx.q, t, item, itemId, outcomeWord(outcome), card, &entryId)
        || (c.heldBy(m_session, itemId) && !endAttempt(tx.q, t, item, itemId, outcome, entryId)))
        return tx.failed();
    st = tx.commit();
    if (st.ok())
        m_attempts.remove(itemId);
    return st;
}

// The number is no longer this session's: another desk may be writing it now. The card holds it all the
// same, so its attempt stays (or becomes again) a "writing" row: unsure, to be checked.
JournalStatus Journal::doneWithoutClaim(Transaction &tx, qint64 t, const ItemRow &item, qint64 itemId,
                                        const Card &card, const QString &holderDesk)
{
    // If this session's attempt row is still "writing", only its locked flag is updated and the
    // row stays unsure. Otherwise a new "writing" row is inserted. Either way the unsure row is
    // committed before the lost status is returned.
    bool kept = false;
    if (const qint64 entryId = m_attempts.value(itemId)) {
        if (!run(tx.q, QStringLiteral("UPDATE entries SET locked = ? WHERE id = ? AND outcome = 'writing'"),
                 {int(card.locked), entryId}))
            return tx.failed();
        kept = tx.q.numRowsAffected() == 1;
        tx.q.finish();
    }
    qint64 row = 0;
    if (!kept && !insertEntry(tx.q, t, item, itemId, card, outcomeWord(JournalOutcome::Writing), &row))
        return tx.failed();
    const JournalStatus st = tx.commit();
    if (!st.ok())
        return st;
    m_attempts.remove(itemId);
    qDebug() << "Journal: item" << itemId << "written after its claim was lost: recorded unsure";
    return JournalStatus::lost(
        tr("the claim on item %1 was lost before its card was recorded done; the card is unsure").arg(itemId),
        holderDesk);
}

// The outcome on the attempt's "writing" row, or on a row of its own (no attempt begun, or the attempt
// settled meanwhile because its card was written again).
bool Journal::recordOutcome(Cached &q, qint64 t, const ItemRow &item, qint64 itemId, const QString &word,
                            const Card &card, qint64 *entryId)
{
    *entryId = m_attempts.value(itemId);
    // The attempt's row is reused only while it is still "writing". Otherwise the id is cleared
    // and a row of its own is inserted. On success the id is always set.
    if (*entryId) {
        if (!run(q,
                 QStringLiteral("UPDATE entries SET outcome = ?, locked = ?, time_utc = ? WHERE id = ? AND "
                                "outcome = 'writing'"),
                 {word, int(card.locked), t, *entryId}))
            return false;
        if (q.numRowsAffected() != 1)
            *entryId = 0;
        q.finish();
    }
    return *entryId || insertEntry(q, t, item, itemId, card, word, entryId);
}

// The item's state after this session's attempt; done, skipped and invalid end the claim, error and
// refused keep it for the next card.
bool Journal::endAttempt(Cached &q, qint64 t, const ItemRow &item, qint64 itemId, JournalOutcome outcome,
                         qint64 entryId)
{
    // An item written before and claimed again: without a new card its earlier card still holds the
    // number, so it is done (with that card's row) rather than skipped.
    QString state = outcomeWord(outcome);
    // A non-done outcome looks for an earlier done row of this number and item. MAX always returns
    // one row, and that row is null when there is none. If one is found, the item stays done with
    // that row.
    qint64 stateEntry = entryId;
    if (outcome != JournalOutcome::Done) {
        if (!run(q,
                 QStringLiteral(
                     "SELECT MAX(id) FROM entries WHERE number = ? AND item_id = ? AND outcome = 'done'"),
                 {item.number, itemId})
            || !q.next())
            return false;
        if (!q.value(0).isNull()) {
            state = outcomeWord(JournalOutcome::Done);
            stateEntry = q.value(0).toLongLong();
        }
        q.finish();
    }
    // Done, skipped and invalid delete the claim. The other outcomes clear its entry and renew the
    // lease.
    const bool ends = outcome == JournalOutcome::Done || outcome == JournalOutcome::Skipped
                      || outcome == JournalOutcome::Invalid;
    return run(q, QStringLiteral("UPDATE items SET state = ?, entry_id = ? WHERE id = ?"),
               {state, stateEntry, itemId})
           && (ends ? run(q, QStringLiteral("DELETE FROM claims WHERE number = ?"), {item.number})
                    : run(
                        q,
                        QStringLiteral("UPDATE claims SET entry_id = NULL, lease_until = ? WHERE number = ?"),
                        {t + m_lease, item.number}));
}

// The placeholders are bound in the order they appear: the live-claim time in the subquery, then
// the serial. A "writing" row that no live claim points at is marked unsure. The count is the
// column right after the record columns.
QList<Journal::Record> Journal::cardHistory(quint32 serial, JournalStatus *status)
{
    const Watched watched = watch();
    QList<Record> out;
    // When the journal is not ready, the query is not run and an empty list comes back with that
    // status.
    JournalStatus st = ready();
    QSqlQuery q(m_db);
    const qint64 t = now();
    if (st.ok()
        && !run(q,
                QStringLiteral("SELECT ") + recordColumns()
                    + QStringLiteral(", (SELECT COUNT(*) FROM claims c WHERE c.entry_id = e.id AND ")
                    + liveClaim(QStringLiteral("c"))
                    + QStringLiteral(") FROM entries e LEFT JOIN batches b ON b.id = e.batch_id "
                                     "WHERE e.card_serial = ? ORDER BY e.time_utc DESC, e.id DESC"),
                {t, qint64(serial)}))
        st = failure(q);
    while (st.ok() && q.next()) {
        Record r = readRecord(q);
        r.unsure = r.outcome == JournalOutcome::Writing && q.value(recordColumnCount).toInt() == 0;
        out.append(r);
    }
    if (status)
        *status = st;
    return out;
}

// Lists done rows of the value, newest first, each with its batch name. The left join leaves the
// name null for a row whose batch is gone.
QList<Journal::Done> Journal::doneWith(qint64 value, JournalStatus *status)
{
    const Watched watched = watch();
    QList<Done> out;
    JournalStatus st = ready();
    QSqlQuery q(m_db);
    if (st.ok()
        && !run(q,
                QStringLiteral("SELECT ") + recordColumns()
                    + QStringLiteral(
                        ", b.name FROM entries e LEFT JOIN batches b ON b.id = e.batch_id "
                        "WHERE e.value = ? AND e.outcome = 'done' ORDER BY e.time_utc DESC, e.id DESC"),
                {value}))
        st = failure(q);
    while (st.ok() && q.next())
        out.append({readRecord(q), text(q.value(recordColumnCount).toString())});
    if (status)
        *status = st;
    return out;
}

// Uses the same unsure rule as cardHistory, written in SQL: a "writing" row that no live claim
// points at. Rows come oldest first.
QList<Journal::Record> Journal::unsure(JournalStatus *status)
{
    const Watched watched = watch();
    QList<Record> out;
    JournalStatus st = ready();
    QSqlQuery q(m_db);
    if (st.ok()
        && !run(q,
                QStringLiteral("SELECT ") + recordColumns()
                    + QStringLiteral(" FROM entries e LEFT JOIN batches b ON b.id = e.batch_id WHERE "
                                     "e.outcome = 'writing' AND NOT EXISTS (SELECT 1 FROM claims c WHERE "
                                     "c.entry_id = e.id AND ")
                    + liveClaim(QStringLiteral("c")) + QStringLiteral(") ORDER BY e.id"),
                {now()}))
        st = failure(q);
    while (st.ok() && q.next()) {
        Record r = readRecord(q);
        r.unsure = true;
        out.append(r);
    }
    if (status)
        *status = st;
    return out;
}

// Lists the distinct holders of live claims other than this session. The empty holder of
// placeholder rows never counts, because liveClaim requires a holder.
QStringList Journal::liveSessions(JournalStatus *status)
{
    const Watched watched = watch();
    QStringList out;
    JournalStatus st = ready();
    QSqlQuery q(m_db);
    if (st.ok()
        && !run(q,
                QStringLiteral("SELECT DISTINCT c.holder FROM claims c WHERE ")
                    + liveClaim(QStringLiteral("c")),
                {now()}))
        st = failure(q);
    while (st.ok() && q.next()) {
        const QString holder = q.value(0).toString();
        if (holder != m_session)
            out.append(holder);
    }
    if (status)
        *status = st;
    return out;
}

JournalStatus Journal::releaseSession(const QString &session)
{
    const Watched watched = watch();
    Transaction tx(*this);
    if (!tx.ok())
        return tx.status();
    // Leases are set one second into the past so the >= test of liveClaim fails at once. Only
    // leases not yet expired are touched, so older expiry times keep their value. The holder stays
    // on the row, so a later claim reports it as taken over.
    const qint64 past = now() - 1;
    if (!run(tx.q, QStringLiteral("UPDATE claims SET lease_until = ? WHERE holder = ? AND lease_until > ?"),
             {past, session, past}))
        return tx.failed();
    const JournalStatus st = tx.commit();
    if (st.ok())
        qDebug() << "Journal: claims of the ended session" << session << "released";
    return st;
}
