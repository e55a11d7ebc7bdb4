#include <QtTest>

#include <QBuffer>
#include <QCryptographicHash>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlQuery>
#include <functional>
#include <latch>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "journal/journalexport.h"
#include "writer/journalrecorder.h"
#include "tests/support/pgserver.h"
#include "tests/support/testjournal.h"
#include "tests/support/unprivileged.h"

// The production record on both back ends: every test runs once on a temporary SQLite file and once on a
// database of a PostgreSQL server the suite starts itself (skipped only when the server is not installed).
// Time is the suite's own clock (`now`), so leases run out without waiting.

namespace {

// Opens the journal at `path` as it stands and tries to claim item 1: prints what happened, one line
// each. Run in a process of its own by readOnlyFile(), as a user who may read the file but not write it.
int readOnlyChild(const QString &path)
{
    Journal j;
    const JournalStatus st =
        j.open(JournalLocation::parse(path), {QStringLiteral("desk-n"), QStringLiteral("1.0-test")});
    std::printf("open %s\nreadonly %d\n", qPrintable(st.message()), int(j.isReadOnly()));
    const Journal::ClaimResult claim = j.claim(1, QStringLiteral("000000000012"));
    std::printf("claim %d %s\n", int(claim.status.code), qPrintable(claim.status.message()));
    std::printf("items %lld\n", qint64(JournalBatches(j).load(1).items.size()));
    return 0;
}

const QString fmt = QStringLiteral("0000000ZZZZV");

QString numberOf(int k)
{
    return QStringLiteral("0000000%1").arg(k, 4, 10, QLatin1Char('0')) + u'2';
}

QStringList numbers(int first, int count)
{
    QStringList out;
    for (int k = first; k < first + count; ++k)
        out << numberOf(k);
    return out;
}

} // namespace

// A fresh journal of the row's back end in `tj`.
#define NEW_JOURNAL(tj)                                                                                      \
    QFETCH_GLOBAL(int, backend);                                                                             \
    if (backend == TestJournal::Postgres && !PgServer::missing().isEmpty())                                  \
        QSKIP(qPrintable(PgServer::missing()));                                                              \
    TestJournal tj(TestJournal::Backend(backend), &pg);                                                      \
    {                                                                                                        \
        QString whyNot;                                                                                      \
        QVERIFY2(tj.create(&whyNot), qPrintable(whyNot));                                                    \
    }

// Opens journal `j` on `tj` as desk `desk`, on the suite's clock.
#define OPEN(j, tj, desk)                                                                                    \
    do {                                                                                                     \
        (j).setClock([this] { return now; });                                                                \
        const JournalStatus openStatus = (j).open((tj).location(), {desk, QStringLiteral("1.0-test")});      \
        QVERIFY2(openStatus.ok(), qPrintable(openStatus.message()));                                         \
        QVERIFY2(!(j).isReadOnly(), qPrintable((j).readOnlyReason()));                                       \
    } while (0)

class TstJournal : public QObject
{
    Q_OBJECT

    PgServer pg;
    qint64 now = 1800000000000; // 2027-01-15T08:00:00.000Z

    // A batch of these numbers (a new one); the item ids.
    QList<qint64> addBatch(Journal &j, const QStringList &list, qint64 *batchId = nullptr)
    {
        JournalBatches batches(j);
        const JournalBatches::Added added =
            batches.add(0, JournalBatches::Range::make(fmt, 1, list.size(), 1, 2), list);
        if (!added.status.ok())
            qWarning() << added.status.message();
        if (batchId)
            *batchId = added.batchId;
        return added.itemIds;
    }

    // Writes item `id` (number `number`) onto card `serial` and finishes it done.
    bool writeDone(Journal &j, qint64 id, const QString &number, quint32 serial,
                   unsigned mode = Journal::Normal)
    {
        return j.claim(id, number, mode).result == Journal::ClaimResult::Claimed
               && j.beginWrite(id, serial, QStringLiteral("HITAG S")).status.ok()
               && j.finish(id, JournalOutcome::Done, {serial, QStringLiteral("HITAG S"), false}).ok();
    }

    QList<ItemState> states(Journal &j, qint64 batchId)
    {
        QList<ItemState> out;
        for (const auto &item : JournalBatches(j).load(batchId).items)
            out << item.state;
        return out;
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<int>("backend");
        QTest::newRow("sqlite") << int(TestJournal::Sqlite);
        QTest::newRow("postgresql") << int(TestJournal::Postgres);
    }

    void init() { now = 1800000000000; }

    void cleanupTestCase()
    {
        QString error;
        QVERIFY2(pg.stop(&error), qPrintable(error));
    }

    // The "writing" row is in the journal (seen from another connection) before the card is touched, the
    // outcome replaces it, and a card whose writer stopped between page write and check reads as unsure,
    // with its serial, once the writer's lease has run out.
    void writeAheadAndUnsure()
    {
        NEW_JOURNAL(tj);
        Journal a;
        OPEN(a, tj, QStringLiteral("desk-a"));
        a.setReader(QStringLiteral("ttyUSB0"), QStringLiteral("RD 2.1"));
        qint64 batch = 0;
        const QStringList list = numbers(1, 3);
        const QList<qint64> ids = addBatch(a, list, &batch);
        QCOMPARE(ids.size(), 3);
        Journal watcher;
        OPEN(watcher, tj, QStringLiteral("desk-w"));

        QCOMPARE(a.claim(ids[0], list[0]).result, Journal::ClaimResult::Claimed);
        const Journal::BeginResult begun = a.beginWrite(ids[0], 0x20000001, QStringLiteral("HITAG S"));
        CHECK(begun.status);
        QCOMPARE(begun.previous.id, 0);
        QList<Journal::Record> seen = watcher.cardHistory(0x20000001);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].outcome, JournalOutcome::Writing);
        QCOMPARE(seen[0].number, list[0]);
        QCOMPARE(seen[0].kind, QStringLiteral("HITAG S"));
        QVERIFY(!seen[0].unsure); // its writer is still within its lease
        JournalBatches::Item item = JournalBatches(watcher).load(batch).items[0];
        QCOMPARE(item.state, ItemState::Taken);
        QCOMPARE(item.desk, QStringLiteral("desk-a"));

        now += 700;
        CHECK(a.finish(ids[0], JournalOutcome::Done, {0x20000001, QStringLiteral("HITAG S"), true}));
        seen = watcher.cardHistory(0x20000001);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].outcome, JournalOutcome::Done);
        QVERIFY(seen[0].locked);
        QCOMPARE(seen[0].timeUtc, now);
        QCOMPARE(seen[0].value, 12);
        QCOMPARE(seen[0].readerPort, QStringLiteral("ttyUSB0"));
        QCOMPARE(seen[0].readerVersion, QStringLiteral("RD 2.1"));
        QCOMPARE(seen[0].desk, QStringLiteral("desk-a"));
        QCOMPARE(seen[0].programVersion, QStringLiteral("1.0-test"));

        // The program stops between the page writes and the read-back check of the second card.
        QCOMPARE(a.claim(ids[1], list[1]).result, Journal::ClaimResult::Claimed);
        CHECK(a.beginWrite(ids[1], 0x20000002, QStringLiteral("HITAG 2")).status);
        a.close();

        Journal after;
        OPEN(after, tj, QStringLiteral("desk-a"));
        QCOMPARE(states(after, batch),
                 (QList<ItemState>{ItemState::Done, ItemState::Taken, ItemState::Open}));
        QVERIFY(after.unsure().isEmpty());
        now += Journal::defaultLease + 1;
        const JournalBatches::Batch restored = JournalBatches(after).load(batch);
        CHECK(restored.status);
        QCOMPARE(states(after, batch),
                 (QList<ItemState>{ItemState::Done, ItemState::Unsure, ItemState::Open}));
        QCOMPARE(restored.items[1].serial, 0x20000002u);
        QCOMPARE(restored.items[1].kind, QStringLiteral("HITAG 2"));
        QCOMPARE(restored.counts.total, 3);
        QCOMPARE(restored.counts.done, 1);
        QCOMPARE(restored.counts.unsure, 1);
        QCOMPARE(restored.counts.open, 1);
        const QList<Journal::Record> unsure = after.unsure();
        QCOMPARE(unsure.size(), 1);
        QCOMPARE(unsure[0].number, list[1]);
        QCOMPARE(unsure[0].serial, 0x20000002u);
        QVERIFY(unsure[0].unsure);
    }

    // A batch has a name, given at its start and changed later; numbers read from a file record the file;
    // the list says what each batch holds, which desks worked on it and when last.
    void namedBatches()
    {
        NEW_JOURNAL(tj);
        Journal a;
        OPEN(a, tj, QStringLiteral("desk-a"));
        Journal b;
        OPEN(b, tj, QStringLiteral("desk-b"));
        const QStringList list = numbers(1, 3);
        const JournalBatches::Added made = JournalBatches(a).add(
            0, JournalBatches::Range::make(fmt, 1, 3, 1, 2), list, QStringLiteral(" Order 4711 "));
        CHECK(made.status);
        now += 60000;
        QVERIFY(writeDone(b, made.itemIds[1], list[1], 0x20000002));
        const JournalBatches::Added imported = JournalBatches(b).add(
            0, JournalBatches::Range::imported(QStringLiteral("order.csv"), QStringLiteral("ab12"), 4),
            {QStringLiteral("000000000007"), QStringLiteral("000000000009")}, QStringLiteral("Order 4712"));
        CHECK(imported.status);
        CHECK(JournalBatches(a).rename(made.batchId, QStringLiteral("Order 4711-A")));
        QVERIFY(!JournalBatches(a).rename(imported.batchId + 1, QStringLiteral("x")).ok());

        JournalStatus st;
        const QList<JournalBatches::Info> infos = JournalBatches(a).list(&st);
        CHECK(st);
        QCOMPARE(infos.size(), 2);
        const JournalBatches::Info &fromFile = infos[0];
        QCOMPARE(fromFile.name, QStringLiteral("Order 4712"));
        QCOMPARE(fromFile.source, QStringLiteral("order.csv"));
        QCOMPARE(fromFile.format, QString());
        QCOMPARE(fromFile.desks, QStringList{QStringLiteral("desk-b")});
        QCOMPARE(fromFile.lastUtc, 0);
        QCOMPARE(fromFile.total, 2);
        const JournalBatches::Info &generated = infos[1];
        QCOMPARE(generated.name, QStringLiteral("Order 4711-A"));
        QCOMPARE(generated.format, fmt);
        QCOMPARE(generated.start, 1);
        QCOMPARE(generated.stop, 3);
        QCOMPARE(generated.version, 2);
        QVERIFY(generated.source.isEmpty());
        QCOMPARE(generated.desks, (QStringList{QStringLiteral("desk-a"), QStringLiteral("desk-b")}));
        QCOMPARE(generated.lastUtc, now);
        QCOMPARE(generated.done, 1);

        const JournalBatches::Batch loaded = JournalBatches(a).load(imported.batchId);
        CHECK(loaded.status);
        QCOMPARE(loaded.info.name, QStringLiteral("Order 4712"));
        QCOMPARE(loaded.info.desks, QStringList{QStringLiteral("desk-b")});
        QCOMPARE(loaded.ranges.size(), 1);
        QCOMPARE(loaded.ranges[0].source, QStringLiteral("order.csv"));
        QCOMPARE(loaded.ranges[0].sourceSha256, QStringLiteral("ab12"));
        QCOMPARE(loaded.ranges[0].sourceLines, 4);
        QCOMPARE(loaded.items[1].number, QStringLiteral("000000000009"));
    }

    // Writing a card again marks what it held as overwritten, says what that was, and frees its item; the
    // record never keeps a card holding a number it no longer holds.
    void overwrite()
    {
        NEW_JOURNAL(tj);
        Journal a;
        OPEN(a, tj, QStringLiteral("desk-a"));
        qint64 batch = 0;
        const QStringList list = numbers(1, 3);
        const QList<qint64> ids = addBatch(a, list, &batch);
        const qint64 firstWrite = now;
        QVERIFY(writeDone(a, ids[0], list[0], 0x20000001));
        QCOMPARE(JournalBatches(a).written({list[0]}).found.size(), 1);

        now += 3600000;
        QCOMPARE(a.claim(ids[1], list[1]).result, Journal::ClaimResult::Claimed);
        const Journal::BeginResult begun = a.beginWrite(ids[1], 0x20000001, QStringLiteral("HITAG S"));
        CHECK(begun.status);
        QVERIFY(begun.previous.id);
        QCOMPARE(begun.previous.number, list[0]);
        QCOMPARE(begun.previous.timeUtc, firstWrite);
        QCOMPARE(begun.previous.format, fmt);
        QCOMPARE(begun.previous.desk, QStringLiteral("desk-a"));

        const QList<Journal::Record> history = a.cardHistory(0x20000001);
        QCOMPARE(history.size(), 2);
        QCOMPARE(history[0].number, list[1]);
        QCOMPARE(history[0].outcome, JournalOutcome::Writing);
        QCOMPARE(history[1].number, list[0]);
        QCOMPARE(history[1].outcome, JournalOutcome::Overwritten);
        QCOMPARE(history[1].overwrittenBy, list[1]);
        QCOMPARE(history[1].overwrittenUtc, now);
        QCOMPARE(states(a, batch)[0], ItemState::Overwritten);
        // The overwritten number is free; the one being written is taken.
        const JournalBatches::Duplicates during = JournalBatches(a).written({list[0], list[1]});
        QCOMPARE(during.found.size(), 1);
        QCOMPARE(during.found[0].number, list[1]);
        QCOMPARE(during.found[0].kind, JournalBatches::Duplicate::Claimed);
        CHECK(a.finish(ids[1], JournalOutcome::Done, {0x20000001, QStringLiteral("HITAG S"), false}));
        QCOMPARE(JournalBatches(a).written({list[0], list[1]}).found.size(), 1);

        // A card left unsure is settled when it is written again: its old item is free once more.
        QCOMPARE(a.claim(ids[2], list[2]).result, Journal::ClaimResult::Claimed);
        CHECK(a.beginWrite(ids[2], 0x20000002, QStringLiteral("HITAG 2")).status);
        a.close();
        now += Journal::defaultLease + 1;
        Journal b;
        OPEN(b, tj, QStringLiteral("desk-a"));
        QCOMPARE(states(b, batch)[2], ItemState::Unsure);
        QCOMPARE(b.claim(ids[0], list[0]).result, Journal::ClaimResult::Claimed); // overwritten: free again
        const Journal::BeginResult again = b.beginWrite(ids[0], 0x20000002, QStringLiteral("HITAG 2"));
        CHECK(again.status);
        QCOMPARE(again.previous.id, 0); // an unsure row is no number the card is known to hold
        QCOMPARE(states(b, batch)[2], ItemState::Overwritten);
        const QList<Journal::Record> second = b.cardHistory(0x20000002);
        QCOMPARE(second.size(), 2);
        QCOMPARE(second[1].outcome, JournalOutcome::Overwritten);
        QCOMPARE(second[1].overwrittenBy, list[0]);
        QVERIFY(b.unsure().isEmpty());
        QCOMPARE(b.claim(ids[2], list[2]).result, Journal::ClaimResult::Claimed);
    }

    // A done item is claimed again only when asked to (the operator chose "Write again"); left without a
    // new card, or after a new card failed and its claim ran out, it is still done: its first card holds
    // the number.
    void writeAgain()
    {
        NEW_JOURNAL(tj);
        Journal a;
        OPEN(a, tj, QStringLiteral("desk-a"));
        qint64 batch = 0;
        const QStringList list = numbers(1, 2);
        const QList<qint64> ids = addBatch(a, list, &batch);
        QVERIFY(writeDone(a, ids[0], list[0], 0x20000001));
        QVERIFY(writeDone(a, ids[1], list[1], 0x20000002));
        QCOMPARE(a.claim(ids[0], list[0]).result, Journal::ClaimResult::DoneBy);

        QCOMPARE(a.claim(ids[0], list[0], true).result, Journal::ClaimResult::Claimed);
        CHECK(a.finish(ids[0], JournalOutcome::Skipped));
        QCOMPARE(a.claim(ids[1], list[1], true).result, Journal::ClaimResult::Claimed);
        CHECK(a.beginWrite(ids[1], 0x20000003, QStringLiteral("HITAG 2")).status);
        CHECK(a.finish(ids[1], JournalOutcome::Error, {0x20000003, QStringLiteral("HITAG 2"), false}));
        QCOMPARE(states(a, batch), (QList<ItemState>{ItemState::Done, ItemState::Taken}));
        a.close();
        now += Journal::defaultLease + 1;
        Journal after;
        OPEN(after, tj, QStringLiteral("desk-a"));
        const JournalBatches::Batch b = JournalBatches(after).load(batch);
        QCOMPARE(states(after, batch), (QList<ItemState>{ItemState::Done, ItemState::Done}));
        QCOMPARE(b.items[0].serial, 0x20000001u);
        QCOMPARE(JournalBatches(after).written(list).found.size(), 2);
    }

    // Items deleted from the list leave their batch (not loaded, not counted) but not the record; an
    // item another session is writing stays.
    void removeItems()
    {
        NEW_JOURNAL(tj);
        Journal a;
        OPEN(a, tj, QStringLiteral("desk-a"));
        Journal b;
        OPEN(b, tj, QStringLiteral("desk-b"));
        qint64 batch = 0;
        const QStringList list = numbers(1, 4);
        const QList<qint64> ids = addBatch(a, list, &batch);
        QVERIFY(writeDone(a, ids[0], list[0], 0x20000001));
        QCOMPARE(b.claim(ids[2], list[2]).result, Journal::ClaimResult::Claimed);
        CHECK(JournalBatches(a).remove({ids[0], ids[1], ids[2]}));

        JournalBatches::Batch left = JournalBatches(a).load(batch);
        QCOMPARE(left.items.size(), 2);
        QCOMPARE(left.items[0].id, ids[2]);
        QCOMPARE(left.items[1].id, ids[3]);
        QCOMPARE(left.counts.total, 2);
        const QList<JournalBatches::Info> infos = JournalBatches(a).list();
        QCOMPARE(infos[0].total, 2);
        QCOMPARE(infos[0].done, 0);
        QCOMPARE(JournalBatches(a).written({list[0]}).found.size(), 1); // still on its card
        QCOMPARE(a.cardHistory(0x20000001).size(), 1);
        // Generate appends after the removed ones.
        const JournalBatches::Added more =
            JournalBatches(a).add(batch, JournalBatches::Range::make(fmt, 9, 9, 1, 2), numbers(9, 1));
        CHECK(more.status);
        left = JournalBatches(a).load(batch);
        QCOMPARE(left.items.size(), 3);
        QCOMPARE(left.items[2].pos, 4);
    }

    // A program instance that ended without finishing its card (crashed, killed) keeps its claims until
    // their lease runs out, unless another instance that knows it has ended releases them: the card it
    // was writing then reads unsure at once.
    void releaseEndedSession()
    {
        NEW_JOURNAL(tj);
        Journal a;
        OPEN(a, tj, QStringLiteral("desk-a"));
        a.setSession(QStringLiteral("session-a"));
        qint64 batch = 0;
        const QStringList list = numbers(1, 3);
        const QList<qint64> ids = addBatch(a, list, &batch);
        QCOMPARE(a.claim(ids[0], list[0]).result, Journal::ClaimResult::Claimed);
        CHECK(a.beginWrite(ids[0], 0x20000001, QStringLiteral("HITAG S")).status);
        QCOMPARE(a.claim(ids[1], list[1]).result, Journal::ClaimResult::Claimed);
        a.close();

        Journal b;
        OPEN(b, tj, QStringLiteral("desk-a"));
        QCOMPARE(b.liveSessions(), QStringList{QStringLiteral("session-a")});
        QCOMPARE(states(b, batch), (QList<ItemState>{ItemState::Taken, ItemState::Taken, ItemState::Open}));
        CHECK(b.releaseSession(QStringLiteral("session-a")));
        QVERIFY(b.liveSessions().isEmpty());
        QCOMPARE(states(b, batch), (QList<ItemState>{ItemState::Unsure, ItemState::Open, ItemState::Open}));
        QCOMPARE(b.unsure().size(), 1);
        QCOMPARE(b.claim(ids[1], list[1]).result, Journal::ClaimResult::Claimed);
    }

    // A journal of version 1 (the tables and rows as that version left them) is brought forward on open,
    // keeps its batches and rows, and works with what the newer version added.
    void migrationFromVersion1()
    {
        NEW_JOURNAL(tj);
        QFile file(QStringLiteral(KESTO_TEST_DATA "/journal/data/journal-v1.sql"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const JournalSchema schema(backend == TestJournal::Sqlite ? JournalSchema::Sqlite
                                                                  : JournalSchema::Postgres);
        const QString id = backend == TestJournal::Sqlite
                               ? QStringLiteral("id INTEGER PRIMARY KEY")
                               : QStringLiteral("id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        QStringList sql;
        QString statement;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            if (line.startsWith(QStringLiteral("--")))
                continue;
            statement += line + u'\n';
            if (line.trimmed().endsWith(u';')) {
                sql << statement.trimmed().chopped(1).replace(QStringLiteral("%ID%"), id);
                statement.clear();
            }
        }
        if (backend == TestJournal::Sqlite) {
            sql << QStringLiteral("PRAGMA user_version = 1");
        } else {
            sql << QStringLiteral("CREATE TABLE journal_version (version INTEGER NOT NULL)")
                << QStringLiteral("INSERT INTO journal_version VALUES (1)");
            // Rows inserted with their ids leave the identity counters behind; a real journal's are not.
            for (const char *table : {"batches", "items", "entries"})
                sql << QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), 100)")
                           .arg(QLatin1String(table));
        }
        QString error;
        QVERIFY2(tj.exec(sql, &error), qPrintable(error));
        tj.closeRaw();

        now = 1796998870000 + 1; // just after the old claim's lease
        Journal j;
        OPEN(j, tj, QStringLiteral("desk-a"));
        QCOMPARE(j.version(), JournalSchema::currentVersion);
        const QString versionQuery = backend == TestJournal::Sqlite
                                         ? QStringLiteral("PRAGMA user_version")
                                         : QStringLiteral("SELECT version FROM journal_version");
        QCOMPARE(tj.value(versionQuery).toInt(), JournalSchema::currentVersion);
        tj.closeRaw();

        JournalBatches batches(j);
        const JournalBatches::Batch old = batches.load(1);
        CHECK(old.status);
        QCOMPARE(old.info.desk, QStringLiteral("old-desk"));
        QCOMPARE(old.ranges.size(), 1);
        QCOMPARE(old.ranges[0].version, 2);
        QCOMPARE(states(j, 1), (QList<ItemState>{ItemState::Done, ItemState::Unsure, ItemState::Open}));
        QCOMPARE(old.items[1].serial, 536870914u);
        QCOMPARE(batches.list().size(), 1);

        // The old writer's unsure attempt keeps its number; checked, its card settles it (in the columns
        // the newer versions added).
        QCOMPARE(j.claim(2, QStringLiteral("000000000022")).result, Journal::ClaimResult::Unsure);
        const Journal::ClaimResult taken = j.claim(2, QStringLiteral("000000000022"), Journal::Check);
        QCOMPARE(taken.result, Journal::ClaimResult::Claimed);
        QVERIFY(taken.tookOver);
        QCOMPARE(taken.serial, 536870914u);
        QList<Journal::Record> history = j.cardHistory(536870914);
        QCOMPARE(history.size(), 1);
        QVERIFY(history[0].unsure);
        CHECK(j.settle(2, taken.entryId, Journal::Verdict::Free, {}));
        history = j.cardHistory(536870914);
        QCOMPARE(history[0].outcome, JournalOutcome::Error);
        QCOMPARE(history[0].checkedUtc, now);
        QCOMPARE(history[0].abandonedUtc, 0);
        const QList<qint64> added = addBatch(j, numbers(4, 2));
        QCOMPARE(added.size(), 2);
        QVERIFY(writeDone(j, added[0], numberOf(4), 0x30000001));
        j.close();

        Journal again;
        OPEN(again, tj, QStringLiteral("desk-a"));
        QCOMPARE(JournalBatches(again).list().size(), 2);
    }

    // A journal newer than this program opens for reading only and is never changed.
    void newerJournalReadOnly()
    {
        NEW_JOURNAL(tj);
        qint64 batch = 0;
        QList<qint64> ids;
        {
            Journal j;
            OPEN(j, tj, QStringLiteral("desk-a"));
            ids = addBatch(j, numbers(1, 2), &batch);
        }
        QString error;
        QVERIFY2(tj.exec({backend == TestJournal::Sqlite
                              ? QStringLiteral("PRAGMA user_version = 99")
                              : QStringLiteral("UPDATE journal_version SET version = 99")},
                         &error),
                 qPrintable(error));
        tj.closeRaw();
        const auto fileHash = [&] {
            QFile f(tj.path());
            return f.open(QIODevice::ReadOnly)
                       ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                       : QByteArray();
        };
        const QByteArray before = backend == TestJournal::Sqlite ? fileHash() : QByteArray();

        Journal r;
        r.setClock([this] { return now; });
        const JournalStatus st =
            r.open(tj.location(), {QStringLiteral("desk-a"), QStringLiteral("1.0-test")});
        CHECK(st);
        QVERIFY(r.isReadOnly());
        QVERIFY2(r.readOnlyReason().contains(QStringLiteral("99")), qPrintable(r.readOnlyReason()));
        QCOMPARE(r.version(), 99);
        const Journal::ClaimResult claim = r.claim(ids[0], numberOf(1));
        QCOMPARE(claim.result, Journal::ClaimResult::Failed);
        QCOMPARE(claim.status.code, JournalStatus::ReadOnly);
        QVERIFY(claim.status.message().startsWith(QStringLiteral("journal is read-only: ")));
        QCOMPARE(JournalBatches(r)
                     .add(batch, JournalBatches::Range::make(fmt, 3, 3, 1, 2), numbers(3, 1))
                     .status.code,
                 JournalStatus::ReadOnly);
        QCOMPARE(JournalBatches(r).load(batch).items.size(), 2);
        QCOMPARE(r.finish(ids[1], JournalOutcome::Skipped).code, JournalStatus::ReadOnly);
        r.close();

        if (backend == TestJournal::Sqlite) {
            QCOMPARE(fileHash(), before);
            QVERIFY(!QFile::exists(tj.path() + QStringLiteral("-wal"))
                    || QFileInfo(tj.path() + QStringLiteral("-wal")).size() == 0);
        } else {
            QCOMPARE(tj.value(QStringLiteral("SELECT version FROM journal_version")).toInt(), 99);
            QCOMPARE(tj.value(QStringLiteral("SELECT COUNT(*) FROM items WHERE state <> 'open'")).toInt(), 0);
        }
    }

    // A journal that cannot be written gives an error, and nothing is claimed: SQLite on a full disk or a
    // removed file, PostgreSQL with its server gone (and found again once it is back).
    void journalFails()
    {
        NEW_JOURNAL(tj);
        Journal a;
        OPEN(a, tj, QStringLiteral("desk-a"));
        qint64 batch = 0;
        const QStringList list = numbers(1, 2);
        const QList<qint64> ids = addBatch(a, list, &batch);

        if (backend == TestJournal::Sqlite) {
            // A full disk: no file may grow by a single byte.
            struct rlimit old;
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
            const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit full = old;
            full.rlim_cur = 0;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &full), 0);
            const Journal::ClaimResult claim = a.claim(ids[0], list[0]);
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldSignal);
            QCOMPARE(claim.result, Journal::ClaimResult::Failed);
            QCOMPARE(claim.status.code, JournalStatus::Failed);
            QVERIFY2(claim.status.message().startsWith(QStringLiteral("journal error: ")),
                     qPrintable(claim.status.message()));
            a.close();
            OPEN(a, tj, QStringLiteral("desk-a"));
            QCOMPARE(states(a, batch), (QList<ItemState>{ItemState::Open, ItemState::Open}));

            // The file removed while open: SQLite would go on writing into the unlinked file.
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(tj.path() + suffix);
            const Journal::ClaimResult gone = a.claim(ids[0], list[0]);
            QCOMPARE(gone.result, Journal::ClaimResult::Failed);
            QVERIFY2(gone.status.detail.contains(QStringLiteral("is gone")),
                     qPrintable(gone.status.message()));
            QCOMPARE(a.finish(ids[1], JournalOutcome::Skipped).code, JournalStatus::Failed);
            return;
        }

        QString error;
        QVERIFY2(pg.stop(&error), qPrintable(error));
        const Journal::ClaimResult claim = a.claim(ids[0], list[0]);
        Journal other;
        const JournalStatus openStatus =
            other.open(tj.location(), {QStringLiteral("desk-b"), QStringLiteral("1.0-test")});
        QVERIFY2(pg.start(&error), qPrintable(error));
        QCOMPARE(claim.result, Journal::ClaimResult::Failed);
        QCOMPARE(claim.status.code, JournalStatus::Unreachable);
        QVERIFY2(claim.status.message().startsWith(QStringLiteral("journal unreachable: ")),
                 qPrintable(claim.status.message()));
        QCOMPARE(openStatus.code, JournalStatus::Unreachable);
        QVERIFY(!other.isOpen());

        // Back: the same journal object connects again; the failed claim left nothing behind.
        QCOMPARE(states(a, batch), (QList<ItemState>{ItemState::Open, ItemState::Open}));
        QCOMPARE(a.claim(ids[0], list[0]).result, Journal::ClaimResult::Claimed);
        Journal nowhere;
        const JournalStatus noServer = nowhere.open(
            JournalLocation::parse(QStringLiteral("postgresql://desk@/journal_1?host=/nonexistent/kesto")),
            {QStringLiteral("desk-a"), QStringLiteral("1.0-test")});
        QCOMPARE(noServer.code, JournalStatus::Unreachable);
    }

    // A server that stops answering (all its processes stopped, as on a hung machine) never holds a
    // call: it fails as unreachable once its limit has passed (the location's statement_timeout and a
    // margin: 7 s by default, 3 s with statement_timeout=1000), and the same journal works again once
    // the server answers. Each journal on a connection of its own, in a thread of its own.
    void stalledServer()
    {
        NEW_JOURNAL(tj);
        if (backend == TestJournal::Sqlite)
            QSKIP("a server's matter");
        Journal setup;
        OPEN(setup, tj, QStringLiteral("desk-s"));
        const QStringList list = numbers(1, 1);
        const qint64 item = addBatch(setup, list).value(0);
        QVERIFY(item);

        struct Caller
        {
            QString location;
            std::function<JournalStatus(Journal &)> call;
            QString statementTimeout; // as the server session has it
            JournalStatus frozen, thawed;
        };
        Caller callers[2] = {
            {tj.text(), [](Journal &j) { return j.check(); }, {}, {}, {}},
            {tj.text() + QStringLiteral("&statement_timeout=1000"),
             [&](Journal &j) { return j.claim(item, list[0]).status; },
             {},
             {},
             {}},
        };
        std::latch opened(2), go(1), called(2);
        QSemaphore thawed;
        const auto run = [&](Caller &c) {
            Journal j;
            j.setClock([this] { return now; });
            const JournalStatus st = j.open(JournalLocation::parse(c.location),
                                            {QStringLiteral("desk-s"), QStringLiteral("1.0-test")});
            QSqlQuery q(j.database());
            if (st.ok() && q.exec(QStringLiteral("SHOW statement_timeout")) && q.next())
                c.statementTimeout = q.value(0).toString();
            q.finish();
            opened.count_down();
            go.wait();
            c.frozen = st.ok() ? c.call(j) : st;
            called.count_down();
            thawed.acquire();
            c.thawed = st.ok() ? c.call(j) : st;
        };
        QScopedPointer<QThread> first(QThread::create(run, std::ref(callers[0])));
        QScopedPointer<QThread> second(QThread::create(run, std::ref(callers[1])));
        first->start();
        second->start();
        opened.wait();
        QString error;
        QVERIFY2(pg.freeze(&error), qPrintable(error));
        bool released = false;
        const auto release = [&] {
            if (released)
                return;
            released = true;
            pg.thaw();
            thawed.release(2);
            first->wait();
            second->wait();
        };
        const auto releaseAnyway = qScopeGuard(release);
        go.count_down();
        // A generous bound: a call that waits for the server without limit never gets here.
        QTRY_VERIFY_WITH_TIMEOUT(called.try_wait(), 60000);
        release();

        QCOMPARE(callers[0].statementTimeout, QStringLiteral("5s"));
        QCOMPARE(callers[1].statementTimeout, QStringLiteral("1s"));
        const QString limits[2] = {QStringLiteral("7 s"), QStringLiteral("3 s")};
        for (int i = 0; i < 2; ++i) {
            const JournalStatus &st = callers[i].frozen;
            QCOMPARE(st.code, JournalStatus::Unreachable);
            QCOMPARE(st.message(),
                     QStringLiteral("journal unreachable: %1: no answer within %2")
                         .arg(JournalLocation::parse(callers[i].location).display(), limits[i]));
            QVERIFY2(callers[i].thawed.ok(), qPrintable(callers[i].thawed.message()));
        }
    }

    // A journal file this user may read but not write opens for reading only: it shows its batches, and
    // every change is refused with a clear error.
    void readOnlyFile()
    {
        NEW_JOURNAL(tj);
        if (backend != TestJournal::Sqlite)
            QSKIP("file permissions are an SQLite matter; a server's refusals come back as journal errors");
        QList<qint64> ids;
        {
            Journal j;
            OPEN(j, tj, QStringLiteral("desk-a"));
            ids = addBatch(j, numbers(1, 2));
        }
        QCOMPARE(ids.first(), 1);
        const QString dir = QFileInfo(tj.path()).absolutePath();
        QVERIFY(QFile::setPermissions(tj.path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // The folder stays writable: SQLite keeps its shared-memory index of the log beside the file.
        QVERIFY(QFile::setPermissions(dir, QFile::Permissions(0x7777)));
        const UnprivilegedRun run;
        if (!run.ok())
            QSKIP(qPrintable(run.reason()));
        QProcess child;
        QProcessEnvironment env;
        env.insert(QStringLiteral("KESTO_JOURNAL_READONLY_CHILD"), tj.path());
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(child, QStringList(), env);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split(u'\n');
        QVERIFY2(lines.size() >= 4, qPrintable(lines.join(u'|')));
        QCOMPARE(lines[0], QStringLiteral("open "));
        QCOMPARE(lines[1], QStringLiteral("readonly 1"));
        QVERIFY2(lines[2].startsWith(
                     QStringLiteral("claim %1 journal is read-only: ").arg(int(JournalStatus::ReadOnly))),
                 qPrintable(lines[2]));
        QCOMPARE(lines[3], QStringLiteral("items 2"));
        QFile::setPermissions(tj.path(), QFile::ReadOwner | QFile::WriteOwner);
        Journal j;
        OPEN(j, tj, QStringLiteral("desk-a"));
        QCOMPARE(states(j, 1), (QList<ItemState>{ItemState::Open, ItemState::Open}));
    }

    // Two program instances (two connections, two threads) claim the same numbers at the same time:
    // every number goes to exactly one of them, and the other is told who has it.
    void concurrentClaims()
    {
        NEW_JOURNAL(tj);
        Journal setup;
        OPEN(setup, tj, QStringLiteral("desk-a"));
        const QStringList list = numbers(1, 40);
        const QList<qint64> ids = addBatch(setup, list);
        QCOMPARE(ids.size(), list.size());

        struct Outcome
        {
            QList<Journal::ClaimResult> results;
            QString openError;
        };
        Outcome outcomes[2];
        std::latch ready(2);
        const QString desks[2] = {QStringLiteral("desk-a"), QStringLiteral("desk-b")};
        const auto instance = [&](int which) {
            Journal j;
            j.setClock([this] { return now; });
            const JournalStatus st = j.open(tj.location(), {desks[which], QStringLiteral("1.0-test")});
            ready.arrive_and_wait();
            if (!st.ok()) {
                outcomes[which].openError = st.message();
                return;
            }
            // One from the front, one from the back: they meet in the middle.
            for (int k = 0; k < ids.size(); ++k) {
                const int i = which == 0 ? k : int(ids.size()) - 1 - k;
                outcomes[which].results.append(j.claim(ids[i], list[i]));
            }
            if (which == 1)
                std::reverse(outcomes[which].results.begin(), outcomes[which].results.end());
        };
        QScopedPointer<QThread> first(QThread::create(instance, 0));
        QScopedPointer<QThread> second(QThread::create(instance, 1));
        first->start();
        second->start();
        QVERIFY(first->wait(QDeadlineTimer(120000)));
        QVERIFY(second->wait(QDeadlineTimer(120000)));
        QVERIFY2(outcomes[0].openError.isEmpty(), qPrintable(outcomes[0].openError));
        QVERIFY2(outcomes[1].openError.isEmpty(), qPrintable(outcomes[1].openError));

        for (int i = 0; i < ids.size(); ++i) {
            const Journal::ClaimResult &a = outcomes[0].results[i];
            const Journal::ClaimResult &b = outcomes[1].results[i];
            QVERIFY2(a.result != Journal::ClaimResult::Failed, qPrintable(a.status.message()));
            QVERIFY2(b.result != Journal::ClaimResult::Failed, qPrintable(b.status.message()));
            QVERIFY2((a.result == Journal::ClaimResult::Claimed)
                         != (b.result == Journal::ClaimResult::Claimed),
                     qPrintable(QStringLiteral("item %1 claimed by both or neither").arg(i)));
            const Journal::ClaimResult &loser = a.result == Journal::ClaimResult::Claimed ? b : a;
            QCOMPARE(loser.result, Journal::ClaimResult::TakenBy);
            QCOMPARE(loser.desk, a.result == Journal::ClaimResult::Claimed ? desks[0] : desks[1]);
        }
        const JournalBatches::Batch batch = JournalBatches(setup).load(JournalBatches(setup).current().id);
        QCOMPARE(batch.counts.taken, int(ids.size()));
    }

    // A claim that has to wait for another desk's transaction on the same item reads the item as that
    // transaction left it, the row it then points to included: a number another desk finished in the
    // meantime is "done by" that desk.
    void claimWaitsForAnotherDesk()
    {
        NEW_JOURNAL(tj);
        if (tj.backend() == TestJournal::Sqlite)
            QSKIP("SQLite takes its write lock before it reads anything");
        Journal b;
        OPEN(b, tj, QStringLiteral("desk-b"));
        const QList<qint64> ids = addBatch(b, numbers(1, 1));
        // desk-a, on a connection of the test's own, holds the number's claim and finishes the item in one
        // transaction that holds the claim's row while desk-b's claim waits for it.
        QString error;
        QVERIFY2(
            tj.exec({QStringLiteral("INSERT INTO claims (number, item_id, holder, holder_desk, lease_until) "
                                    "VALUES ('%1', %2, 'session-a', 'desk-a', %3)")
                         .arg(numberOf(1))
                         .arg(ids[0])
                         .arg(now + Journal::defaultLease),
                     QStringLiteral("BEGIN"),
                     QStringLiteral("SELECT number FROM claims WHERE item_id = %1 FOR UPDATE").arg(ids[0]),
                     QStringLiteral("INSERT INTO entries (time_utc, batch_id, item_id, number, value, "
                                    "outcome, desk, program_version) SELECT %1, batch_id, id, number, "
                                    "value, 'done', 'desk-a', '1.0-test' FROM items WHERE id = %2")
                         .arg(now)
                         .arg(ids[0]),
                     QStringLiteral("UPDATE items SET state = 'done', entry_id = (SELECT MAX(id) FROM "
                                    "entries) WHERE id = %1")
                         .arg(ids[0]),
                     QStringLiteral("DELETE FROM claims WHERE item_id = %1").arg(ids[0])},
                    &error),
            qPrintable(error));
        Journal::ClaimResult claimed;
        JournalStatus opened;
        // (A connection belongs to the thread that opened it: the claim opens its own.)
        QScopedPointer<QThread> claimer(QThread::create([&] {
            Journal j;
            j.setClock([this] { return now; });
            opened = j.open(tj.location(), {QStringLiteral("desk-b"), QStringLiteral("1.0-test")});
            if (opened.ok())
                claimed = j.claim(ids[0], numberOf(1));
        }));
        claimer->start();
        // Once desk-b's claim waits for the row, desk-a commits.
        QTRY_VERIFY_WITH_TIMEOUT(
            tj.value(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted")).toInt() == 1, 30000);
        QVERIFY2(tj.exec({QStringLiteral("COMMIT")}, &error), qPrintable(error));
        QVERIFY(claimer->wait(QDeadlineTimer(30000)));
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        QCOMPARE(claimed.result, Journal::ClaimResult::DoneBy);
        QCOMPARE(claimed.desk, QStringLiteral("desk-a"));
    }

    // A claim holds for its lease and is renewed while its card is written. A claim whose lease ran out
    // before its attempt began is taken over; one whose attempt had begun is not: the attempt's card may
    // hold the number, so the number is unsure and goes nowhere until that card is checked (Check) or the
    // operator writes it again. The first writer, stalled past its lease, can then neither renew, begin
    // nor record its card done: that card stays unsure, for the operator to check.
    void leaseTakeOver()
    {
        NEW_JOURNAL(tj);
        Journal a, b;
        OPEN(a, tj, QStringLiteral("desk-a"));
        OPEN(b, tj, QStringLiteral("desk-b"));
        qint64 batch = 0;
        const QStringList list = numbers(1, 3);
        const QList<qint64> ids = addBatch(a, list, &batch);

        QCOMPARE(a.claim(ids[0], list[0]).result, Journal::ClaimResult::Claimed);
        CHECK(a.beginWrite(ids[0], 0x20000001, QStringLiteral("HITAG S")).status);
        Journal::ClaimResult r = b.claim(ids[0], list[0]);
        QCOMPARE(r.result, Journal::ClaimResult::TakenBy);
        QCOMPARE(r.desk, QStringLiteral("desk-a"));
        now += Journal::defaultLease - 1;
        CHECK(a.renewClaim(ids[0]));
        now += Journal::defaultLease - 1;
        QCOMPARE(b.claim(ids[0], list[0]).result, Journal::ClaimResult::TakenBy); // renewed
        now += 2;
        r = b.claim(ids[0], list[0]);
        QCOMPARE(r.result, Journal::ClaimResult::Unsure);
        QCOMPARE(r.serial, 0x20000001u);
        QCOMPARE(r.desk, QStringLiteral("desk-a"));
        QCOMPARE(states(b, batch)[0], ItemState::Unsure);

        // Claimed to have its card checked: the stalled writer has lost it.
        r = b.claim(ids[0], list[0], Journal::Check);
        QCOMPARE(r.result, Journal::ClaimResult::Claimed);
        QVERIFY(r.tookOver);
        QCOMPARE(r.serial, 0x20000001u);
        QVERIFY(r.entryId);
        const JournalStatus renew = a.renewClaim(ids[0]);
        QCOMPARE(renew.code, JournalStatus::Lost);
        QCOMPARE(renew.desk, QStringLiteral("desk-b"));
        QVERIFY2(renew.message().startsWith(QStringLiteral("journal error: ")), qPrintable(renew.message()));
        const JournalStatus lateBegin = a.beginWrite(ids[0], 0x20000003, QStringLiteral("HITAG S")).status;
        QCOMPARE(lateBegin.code, JournalStatus::Lost);
        QCOMPARE(lateBegin.desk, QStringLiteral("desk-b"));
        QCOMPARE(a.claim(ids[0], list[0]).desk, QStringLiteral("desk-b"));
        // It finishes its card after all: not recorded done, the card stays unsure.
        const JournalStatus lateDone =
            a.finish(ids[0], JournalOutcome::Done, {0x20000001, QStringLiteral("HITAG S"), false});
        QCOMPARE(lateDone.code, JournalStatus::Lost);
        QCOMPARE(b.cardHistory(0x20000001).value(0).outcome, JournalOutcome::Writing);
        // The check finds the number on it: done with that card, nothing written a second time.
        CHECK(b.settle(ids[0], r.entryId, Journal::Verdict::Held,
                       {0x20000001, QStringLiteral("HITAG S"), false}));
        const Journal::Record checked = b.cardHistory(0x20000001).value(0);
        QCOMPARE(checked.outcome, JournalOutcome::Done);
        QCOMPARE(checked.checkedUtc, now);
        QCOMPARE(checked.checkedBy, QStringLiteral("desk-b"));
        QVERIFY(b.unsure().isEmpty());
        r = a.claim(ids[0], list[0]);
        QCOMPARE(r.result, Journal::ClaimResult::DoneBy);
        QCOMPARE(r.desk, QStringLiteral("desk-a"));

        // A claim that ran out before its card was begun is free: another desk takes it over, and the
        // first one is refused its card.
        QCOMPARE(a.claim(ids[1], list[1]).result, Journal::ClaimResult::Claimed);
        now += Journal::defaultLease + 1;
        r = b.claim(ids[1], list[1]);
        QCOMPARE(r.result, Journal::ClaimResult::Claimed);
        QVERIFY(r.tookOver);
        QCOMPARE(r.entryId, 0);
        QCOMPARE(a.beginWrite(ids[1], 0x20000004, QStringLiteral("HITAG S")).status.code,
                 JournalStatus::Lost);
        CHECK(b.beginWrite(ids[1], 0x20000005, QStringLiteral("HITAG S")).status);
        CHECK(b.finish(ids[1], JournalOutcome::Done, {0x20000005, QStringLiteral("HITAG S"), false}));

        // The card of an unsure attempt not at hand: the operator has the number written again, and the
        // record says so; the card found holding nothing frees the number.
        QCOMPARE(a.claim(ids[2], list[2]).result, Journal::ClaimResult::Claimed);
        CHECK(a.beginWrite(ids[2], 0x20000006, QStringLiteral("HITAG S")).status);
        now += Journal::defaultLease + 1;
        r = b.claim(ids[2], list[2], Journal::Check);
        QCOMPARE(r.result, Journal::ClaimResult::Claimed);
        CHECK(b.settle(ids[2], r.entryId, Journal::Verdict::NotAtHand, {}));
        QCOMPARE(b.cardHistory(0x20000006).value(0).outcome, JournalOutcome::Unchecked);
        CHECK(b.beginWrite(ids[2], 0x20000007, QStringLiteral("HITAG S")).status);
        CHECK(b.finish(ids[2], JournalOutcome::Done, {0x20000007, QStringLiteral("HITAG S"), false}));
        QCOMPARE(states(b, batch), (QList<ItemState>{ItemState::Done, ItemState::Done, ItemState::Done}));
        QVERIFY(b.unsure().isEmpty());
    }

    // A claim is the number's, across every batch: a number being written in one batch is taken in
    // another, one done in one batch is done in the other (saying where), an unsure one is unsure in
    // both; Generate's question counts all three.
    void numberAcrossBatches()
    {
        NEW_JOURNAL(tj);
        Journal a, b;
        OPEN(a, tj, QStringLiteral("desk-a"));
        OPEN(b, tj, QStringLiteral("desk-b"));
        const QStringList list = numbers(1, 3);
        qint64 batchA = 0, batchB = 0;
        const QList<qint64> first = addBatch(a, list, &batchA);
        const QList<qint64> second = addBatch(b, list, &batchB);

        QVERIFY(writeDone(a, first[0], list[0], 0x20000001));
        QCOMPARE(a.claim(first[1], list[1]).result, Journal::ClaimResult::Claimed);
        QCOMPARE(a.claim(first[2], list[2]).result, Journal::ClaimResult::Claimed);
        CHECK(a.beginWrite(first[2], 0x20000003, QStringLiteral("HITAG S")).status);

        Journal::ClaimResult r = b.claim(second[0], list[0]);
        QCOMPARE(r.result, Journal::ClaimResult::DoneBy);
        QCOMPARE(r.desk, QStringLiteral("desk-a"));
        QCOMPARE(r.batchId, batchA);
        r = b.claim(second[1], list[1]);
        QCOMPARE(r.result, Journal::ClaimResult::TakenBy);
        QCOMPARE(r.desk, QStringLiteral("desk-a"));
        const JournalBatches::Batch shown = JournalBatches(b).load(batchB);
        QCOMPARE(states(b, batchB), (QList<ItemState>{ItemState::Done, ItemState::Taken, ItemState::Taken}));
        QCOMPARE(shown.items[0].rowBatch, batchA);

        const JournalBatches::Duplicates dup = JournalBatches(b).written(list);
        QCOMPARE(dup.found.size(), 3);
        QCOMPARE(dup.found[0].kind, JournalBatches::Duplicate::Done);
        QCOMPARE(dup.found[1].kind, JournalBatches::Duplicate::Claimed);
        QCOMPARE(dup.found[2].kind, JournalBatches::Duplicate::Claimed);

        // desk-a dies in the middle of the third card: unsure in both batches.
        a.close();
        now += Journal::defaultLease + 1;
        r = b.claim(second[2], list[2]);
        QCOMPARE(r.result, Journal::ClaimResult::Unsure);
        QCOMPARE(r.serial, 0x20000003u);
        QCOMPARE(states(b, batchA)[2], ItemState::Unsure);
        QCOMPARE(states(b, batchB)[2], ItemState::Unsure);
        QCOMPARE(JournalBatches(b).written({list[2]}).found.value(0).kind, JournalBatches::Duplicate::Unsure);
        // The second number's claim ran out before its card: free in either batch.
        QCOMPARE(b.claim(second[1], list[1]).result, Journal::ClaimResult::Claimed);
    }

    // Anti-Repeat through the record: a card that holds a done number of the item's batch is refused
    // (nothing recorded); a card of another batch, or holding this very number, is written over.
    void keepBatchCards()
    {
        NEW_JOURNAL(tj);
        Journal j;
        OPEN(j, tj, QStringLiteral("desk-a"));
        const QStringList list = numbers(1, 3);
        const QList<qint64> ids = addBatch(j, list);
        const QList<qint64> other = addBatch(j, numbers(7, 1));
        QVERIFY(writeDone(j, ids[0], list[0], 0x20000001));
        QVERIFY(writeDone(j, other[0], numberOf(7), 0x20000007));

        QCOMPARE(j.claim(ids[1], list[1]).result, Journal::ClaimResult::Claimed);
        const Journal::BeginResult kept = j.beginWrite(ids[1], 0x20000001, QStringLiteral("HITAG S"), true);
        CHECK(kept.status);
        QVERIFY(kept.refused);
        QCOMPARE(kept.entryId, 0);
        QCOMPARE(kept.previous.number, list[0]);
        QCOMPARE(j.cardHistory(0x20000001).size(), 1);
        QCOMPARE(j.cardHistory(0x20000001)[0].outcome, JournalOutcome::Done);
        // Without Anti-Repeat the same card is written over, as recorded.
        const Journal::BeginResult over = j.beginWrite(ids[1], 0x20000001, QStringLiteral("HITAG S"), false);
        CHECK(over.status);
        QVERIFY(!over.refused);
        QCOMPARE(over.previous.number, list[0]);
        CHECK(j.finish(ids[1], JournalOutcome::Skipped));
        // A card of another batch is no card of this order.
        QCOMPARE(j.claim(ids[2], list[2]).result, Journal::ClaimResult::Claimed);
        const Journal::BeginResult foreign =
            j.beginWrite(ids[2], 0x20000007, QStringLiteral("HITAG S"), true);
        CHECK(foreign.status);
        QVERIFY(!foreign.refused);
        QCOMPARE(foreign.previous.number, numberOf(7));
    }

    // The worker's claim is confirmed against a steady clock, not the wall clock: the journal is asked
    // only once a third of the lease has passed since the last confirmation, and then finds a claim that
    // another desk holds now.
    void leaseConfirmation()
    {
        NEW_JOURNAL(tj);
        Journal j;
        OPEN(j, tj, QStringLiteral("desk-r"));
        const QStringList list = numbers(1, 1);
        const QList<qint64> ids = addBatch(j, list);
        qint64 steady = 5000;
        JournalRecorder rec(tj.location(), {QStringLiteral("desk-r"), QStringLiteral("1.0-test")});
        rec.setClock([this] { return now; });
        rec.setSteadyClock([&steady] { return steady; });
        rec.setLease(3000);
        rec.setItems({{101, ids[0]}});
        CardRecorder *cr = &rec;
        QCOMPARE(cr->claim(101, list[0]).status, CardRecorder::Claim::Claimed);
        // Behind the recorder's back, another desk holds the number now (the wall clock stands still).
        QString error;
        QVERIFY2(
            tj.exec({QStringLiteral("UPDATE claims SET holder = 'other', holder_desk = 'desk-x'")}, &error),
            qPrintable(error));
        steady += 999;
        QVERIFY(cr->confirm(101).ok); // within a third of the lease: not asked
        steady += 1;
        const CardRecorder::Result lost = cr->confirm(101);
        QVERIFY(!lost.ok);
        QVERIFY(lost.lost);
        QCOMPARE(lost.desk, QStringLiteral("desk-x"));
        // Held again: a confirmation holds for a third of the lease from before the call that made it.
        QVERIFY2(
            tj.exec(
                {QStringLiteral("UPDATE claims SET holder = '%1', holder_desk = 'desk-r'").arg(j.session())},
                &error),
            qPrintable(error));
        rec.setSession(j.session());
        rec.endPass();
        QCOMPARE(cr->claim(101, list[0]).status, CardRecorder::Claim::Claimed);
        steady += 1001;
        const CardRecorder::Result renewed = cr->confirm(101);
        QVERIFY2(renewed.ok, qPrintable(renewed.error));
        cr->endPass();
    }

    // Which numbers of a list were written (done) before, in list order, each with its first date.
    void duplicates()
    {
        NEW_JOURNAL(tj);
        Journal j;
        OPEN(j, tj, QStringLiteral("desk-a"));
        const QStringList first = numbers(1, 3);
        const QList<qint64> ids = addBatch(j, first);
        const qint64 t1 = now;
        QVERIFY(writeDone(j, ids[0], first[0], 0x20000001));
        now += 1000;
        const qint64 t2 = now;
        QVERIFY(writeDone(j, ids[1], first[1], 0x20000002));
        QCOMPARE(j.claim(ids[2], first[2]).result, Journal::ClaimResult::Claimed);
        CHECK(j.finish(ids[2], JournalOutcome::Skipped)); // not written: no duplicate

        const QStringList second{numberOf(9), first[1], first[2], first[0], first[1]};
        const QList<qint64> again = addBatch(j, second);
        now += 1000;
        QCOMPARE(j.claim(again[1], second[1]).result, Journal::ClaimResult::DoneBy); // done in another batch
        QVERIFY(
            writeDone(j, again[1], second[1], 0x20000003, Journal::Again)); // twice now; the first date stays
        const JournalBatches::Duplicates dup = JournalBatches(j).written(second);
        CHECK(dup.status);
        QCOMPARE(dup.found.size(), 3);
        QCOMPARE(dup.found[0].index, 1);
        QCOMPARE(dup.found[0].number, first[1]);
        QCOMPARE(dup.found[0].firstUtc, t2);
        QCOMPARE(dup.found[1].index, 3);
        QCOMPARE(dup.found[1].firstUtc, t1);
        QCOMPARE(dup.found[2].index, 4);
        QVERIFY(JournalBatches(j).written({}).found.isEmpty());

        // Texts that JSON has to escape travel safely to the database and back.
        const QString odd = QStringLiteral("1\"2\\3\t4");
        const QList<qint64> oddIds = addBatch(j, {odd});
        QCOMPARE(oddIds.size(), 1);
        QCOMPARE(JournalBatches(j).load(JournalBatches(j).current().id).items[0].number, odd);
        QVERIFY(writeDone(j, oddIds[0], odd, 0x20000009));
        const JournalBatches::Duplicates oddDup = JournalBatches(j).written({numberOf(9), odd});
        QCOMPARE(oddDup.found.size(), 1);
        QCOMPARE(oddDup.found[0].number, odd);
    }

    // The CSV export: the header, one row per record row oldest first (by the time of its outcome), fields
    // quoted where RFC 4180 wants it, the whole journal or one batch, to a device or a file.
    void exportCsv()
    {
        NEW_JOURNAL(tj);
        Journal j;
        OPEN(j, tj, QStringLiteral("desk \"A\", hall 1"));
        j.setReader(QStringLiteral("ttyUSB0"), QStringLiteral("RD 2.1\r\nbeta"));
        qint64 batch1 = 0, batch2 = 0;
        const QList<qint64> ids1 = addBatch(j, {numberOf(1), numberOf(2)}, &batch1);
        const QList<qint64> ids2 = addBatch(j, {QStringLiteral("12x")}, &batch2);

        QCOMPARE(j.claim(ids1[0], numberOf(1)).result, Journal::ClaimResult::Claimed);
        CHECK(j.beginWrite(ids1[0], 0x0000ABCD, QStringLiteral("HITAG S")).status);
        now += 1000;
        QCOMPARE(j.claim(ids1[1], numberOf(2)).result, Journal::ClaimResult::Claimed);
        CHECK(j.finish(ids1[1], JournalOutcome::Skipped));
        now += 1000;
        CHECK(j.finish(ids1[0], JournalOutcome::Done, {0x0000ABCD, QStringLiteral("HITAG S"), true}));
        now += 1001;
        QCOMPARE(j.claim(ids2[0], QStringLiteral("12x")).result, Journal::ClaimResult::Claimed);
        CHECK(j.finish(ids2[0], JournalOutcome::Invalid));

        const QByteArray tail = ",ttyUSB0,\"RD 2.1\r\nbeta\",\"desk \"\"A\"\", hall 1\",1.0-test\r\n";
        const QByteArray rowB = QByteArray("2027-01-15T08:00:01.000Z,") + QByteArray::number(batch1)
                                + ",000000000022,22,,,no,skipped" + tail;
        const QByteArray rowA = QByteArray("2027-01-15T08:00:02.000Z,") + QByteArray::number(batch1)
                                + ",000000000012,12,0000ABCD,HITAG S,yes,done" + tail;
        const QByteArray rowC = QByteArray("2027-01-15T08:00:03.001Z,") + QByteArray::number(batch2)
                                + ",12x,0,,,no,invalid" + tail;
        const QByteArray header =
            "time_utc,batch,number,value,card_serial,card_kind,locked,outcome,reader_port,"
            "reader_version,desk,program_version\r\n";

        QBuffer all;
        all.open(QIODevice::WriteOnly);
        const JournalExport::Result res = JournalExport(j).write(&all);
        CHECK(res.status);
        QCOMPARE(res.rows, 3);
        QCOMPARE(QString::fromUtf8(all.data()), QString::fromUtf8(header + rowB + rowA + rowC));

        QBuffer one;
        one.open(QIODevice::WriteOnly);
        CHECK(JournalExport(j).write(&one, batch1).status);
        QCOMPARE(one.data(), header + rowB + rowA);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("export.csv"));
        CHECK(JournalExport(j).writeFile(path, batch2).status);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), header + rowC);
        QCOMPARE(JournalExport(j).writeFile(dir.filePath(QStringLiteral("no/such/folder.csv"))).status.code,
                 JournalStatus::Failed);
    }

    // Generate starts a batch or extends the current one; at the next start the desk's current batch comes
    // back with its ranges, its items in list order and their states, and the counts; batches are listed
    // newest first.
    void batchRestore()
    {
        NEW_JOURNAL(tj);
        Journal j;
        OPEN(j, tj, QStringLiteral("desk-a"));
        JournalBatches batches(j);
        QCOMPARE(batches.current().id, 0);
        const qint64 created = now;
        const JournalBatches::Added first =
            batches.add(0, JournalBatches::Range::make(fmt, 1, 3, 1, 2), numbers(1, 3));
        CHECK(first.status);
        QCOMPARE(batches.current().id, first.batchId);
        now += 1000;
        const JournalBatches::Added second =
            batches.add(first.batchId, JournalBatches::Range::make(QStringLiteral("ZZZZ"), 10, 12, 2, 0),
                        {QStringLiteral("0010"), QStringLiteral("0012")});
        CHECK(second.status);
        QCOMPARE(second.batchId, first.batchId);
        const QList<qint64> ids = first.itemIds + second.itemIds;
        QCOMPARE(ids.size(), 5);

        QVERIFY(writeDone(j, ids[0], numberOf(1), 0x20000001));
        QCOMPARE(j.claim(ids[1], numberOf(2)).result, Journal::ClaimResult::Claimed);
        CHECK(j.finish(ids[1], JournalOutcome::Skipped));
        QCOMPARE(j.claim(ids[2], numberOf(3)).result, Journal::ClaimResult::Claimed);
        CHECK(j.beginWrite(ids[2], 0x20000002, QStringLiteral("HITAG S")).status);
        CHECK(j.finish(ids[2], JournalOutcome::Error, {0x20000002, QStringLiteral("HITAG S"), false}));
        QCOMPARE(j.claim(ids[3], QStringLiteral("0010")).result, Journal::ClaimResult::Claimed);
        CHECK(j.beginWrite(ids[3], 0x20000003, QStringLiteral("HITAG S")).status);
        j.close();

        now += Journal::defaultLease + 1;
        Journal next;
        OPEN(next, tj, QStringLiteral("desk-a"));
        JournalBatches restoredBatches(next);
        const JournalBatches::Info current = restoredBatches.current();
        QCOMPARE(current.id, first.batchId);
        const JournalBatches::Batch b = restoredBatches.load(current.id);
        CHECK(b.status);
        QCOMPARE(b.info.createdUtc, created);
        QCOMPARE(b.info.desk, QStringLiteral("desk-a"));
        QCOMPARE(b.info.format, fmt);
        QCOMPARE(b.info.total, 5);
        QCOMPARE(b.info.done, 1);
        QCOMPARE(b.ranges.size(), 2);
        QCOMPARE(b.ranges[1].format, QStringLiteral("ZZZZ"));
        QCOMPARE(b.ranges[1].start, 10);
        QCOMPARE(b.ranges[1].stop, 12);
        QCOMPARE(b.ranges[1].step, 2);
        QCOMPARE(b.ranges[1].firstPos, 3);
        QCOMPARE(b.ranges[1].count, 2);
        QStringList order;
        for (const auto &item : b.items)
            order << item.number;
        QCOMPARE(order, numbers(1, 3) + QStringList({QStringLiteral("0010"), QStringLiteral("0012")}));
        QCOMPARE(states(next, current.id),
                 (QList<ItemState>{ItemState::Done, ItemState::Skipped, ItemState::Error, ItemState::Unsure,
                                   ItemState::Open}));
        QCOMPARE(b.items[2].serial, 0x20000002u);
        QCOMPARE(b.counts.done, 1);
        QCOMPARE(b.counts.skipped, 1);
        QCOMPARE(b.counts.error, 1);
        QCOMPARE(b.counts.unsure, 1);
        QCOMPARE(b.counts.open, 1);

        const JournalBatches::Added fresh = restoredBatches.create();
        CHECK(fresh.status);
        QCOMPARE(restoredBatches.current().id, fresh.batchId);
        const QList<JournalBatches::Info> all = restoredBatches.list();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].id, fresh.batchId);
        QCOMPARE(all[0].total, 0);
        QCOMPARE(all[1].id, first.batchId);
        QCOMPARE(all[1].total, 5);
        QCOMPARE(all[1].done, 1);

        Journal other;
        OPEN(other, tj, QStringLiteral("desk-b"));
        JournalBatches otherBatches(other);
        QCOMPARE(otherBatches.current().id, 0); // each desk has its own current batch
        CHECK(otherBatches.setCurrent(first.batchId));
        QCOMPARE(otherBatches.current().id, first.batchId);
        QCOMPARE(otherBatches.setCurrent(12345).code, JournalStatus::Failed);
        QCOMPARE(restoredBatches.current().id, fresh.batchId);
    }

    // The worker's side: the recorder maps the list's handles to items, opens its own connection in the
    // worker's thread, and reports what a card held before.
    void recorder()
    {
        NEW_JOURNAL(tj);
        Journal j;
        OPEN(j, tj, QStringLiteral("desk-r"));
        qint64 batch = 0;
        const QStringList list = numbers(1, 2);
        const QList<qint64> ids = addBatch(j, list, &batch);
        const qint64 written = now;

        JournalRecorder rec(tj.location(), {QStringLiteral("desk-r"), QStringLiteral("1.0-test")});
        rec.setClock([this] { return now; });
        rec.setItems({{101, ids[0]}, {102, ids[1]}});
        CardRecorder *cr = &rec;
        QList<CardRecorder::Claim> claims;
        QList<CardRecorder::Begin> begins;
        QList<CardRecorder::Result> results;
        const auto pass = [&] {
            cr->setReader(QStringLiteral("ttyACM0"), QStringLiteral("RD 3"));
            claims << cr->claim(101, list[0]);
            begins << cr->beginWrite(101, 0x20000001, QStringLiteral("HITAG S"), false);
            results << cr->confirm(101);
            results << cr->finish(101, CardRecorder::Outcome::Done,
                                  {0x20000001, QStringLiteral("HITAG S"), true});
            claims << cr->claim(999, list[1]);
            claims << cr->claim(101, list[0]);
            claims << cr->claim(102, list[1]);
            begins << cr->beginWrite(102, 0x20000001, QStringLiteral("HITAG S"), false);
            results << cr->finish(102, CardRecorder::Outcome::Done,
                                  {0x20000001, QStringLiteral("HITAG S"), false});
            cr->endPass();
        };
        QScopedPointer<QThread> worker(QThread::create(pass));
        worker->start();
        QVERIFY(worker->wait(QDeadlineTimer(60000)));

        QCOMPARE(claims.size(), 4);
        QCOMPARE(claims[0].status, CardRecorder::Claim::Claimed);
        QVERIFY(begins[0].result.ok);
        QVERIFY(!begins[0].previous.held);
        for (const auto &r : results)
            QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(claims[1].status, CardRecorder::Claim::Failed);
        QVERIFY2(claims[1].error.startsWith(QStringLiteral("journal error: ")), qPrintable(claims[1].error));
        QCOMPARE(claims[2].status, CardRecorder::Claim::DoneBy);
        QCOMPARE(claims[2].desk, QStringLiteral("desk-r"));
        QCOMPARE(claims[3].status, CardRecorder::Claim::Claimed);
        QVERIFY2(begins[1].result.ok, qPrintable(begins[1].result.error));
        QVERIFY(begins[1].previous.held);
        QCOMPARE(begins[1].previous.number, list[0]);
        QCOMPARE(begins[1].previous.format, fmt);
        QCOMPARE(begins[1].previous.written, QDateTime::fromMSecsSinceEpoch(written, Qt::UTC));

        const QList<Journal::Record> history = j.cardHistory(0x20000001);
        QCOMPARE(history.size(), 2);
        QCOMPARE(history[0].readerPort, QStringLiteral("ttyACM0"));
        QCOMPARE(history[0].readerVersion, QStringLiteral("RD 3"));
        QCOMPARE(history[1].outcome, JournalOutcome::Overwritten);
        QVERIFY(history[1].locked);
        QCOMPARE(states(j, batch), (QList<ItemState>{ItemState::Overwritten, ItemState::Done}));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString child = qEnvironmentVariable("KESTO_JOURNAL_READONLY_CHILD");
    if (!child.isEmpty())
        return readOnlyChild(child);
    TstJournal test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_journal.moc"
