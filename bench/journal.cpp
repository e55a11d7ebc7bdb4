// The production record at size: a journal of ROWS record rows (default 1,000,000: as many numbers in
// batches of 1000, each written once) against an empty one.
//   - open + restore: opening the journal and loading the desk's current batch (120 numbers, 37 done),
//     on the large journal and on an empty one with the same batch; the ratio;
//   - quick_check: PRAGMA quick_check on the large SQLite journal, which the first open of a journal
//     file for writing runs (and so the open + restore and opening the program figures include);
//   - export: the whole record as CSV to a null device, rows per second;
//   - duplicate check: 100,000 numbers (half of them written before) against the record, and for
//     comparison the time to make those number texts and to add them to a batch (Generate's share in
//     the journal).
// And the program on it (the card writer window with its JournalSession):
//   - opening the program: building the window, which opens the journal and restores the desk's current
//     batch into the list, on the large journal and on the empty one; the ratio;
//   - Generate of 100,000 new numbers in the window (the duplicate check, recording them in the batch,
//     listing them), against the duplicate check of the same numbers alone; the ratio.
// SQLite in a temporary folder; with --pg also on a PostgreSQL server of its own (tests/support/PgServer).
// Wall and CPU time are printed side by side: the machine may be shared.
//
//   bench_journal [rows] [--pg]

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "journal/journalexport.h"
#include "tests/support/guitest.h"
#include "tests/support/pgserver.h"
#include "tests/support/testjournal.h"
#include "writer/main.h"

namespace {

// CPU seconds of this process (the machine may be shared: wall time alone can mislead).
double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

const Journal::Identity desk{QStringLiteral("bench-desk"), QStringLiteral("bench")};

QStringList numberTexts(qint64 first, int count)
{
    QStringList out;
    out.reserve(count);
    for (qint64 k = first; k < first + count; ++k)
        out << QStringLiteral("%1").arg(k, 12, 10, QLatin1Char('0'));
    return out;
}

bool check(const JournalStatus &st, const char *what)
{
    if (!st.ok())
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(st.message()));
    return st.ok();
}

// The desk's current batch: 120 numbers after everything else, 37 of them written.
bool addCurrentBatch(Journal &j, qint64 first)
{
    JournalBatches batches(j);
    const JournalBatches::Added added =
        batches.add(0, JournalBatches::Range::make(QStringLiteral("ZZZZZZZZZZZZ"), first, first + 119, 1, 0),
                    numberTexts(first, 120));
    if (!check(added.status, "current batch"))
        return false;
    for (int i = 0; i < 37; ++i) {
        const QString number = numberTexts(first + i, 1)[0];
        if (j.claim(added.itemIds[i], number).result != Journal::ClaimResult::Claimed
            || !check(j.beginWrite(added.itemIds[i], 0x40000000u + i, QStringLiteral("HITAG S")).status,
                      "begin")
            || !check(j.finish(added.itemIds[i], JournalOutcome::Done,
                               {0x40000000u + quint32(i), QStringLiteral("HITAG S"), false}),
                      "finish"))
            return false;
    }
    return true;
}

// Milliseconds for opening the journal and restoring the current batch: the fastest of nine (the least
// disturbed by whatever else runs on the machine).
double openAndRestore(const JournalLocation &where, int *restoredDone)
{
    QList<double> ms;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer t;
        t.start();
        Journal j;
        if (!check(j.open(where, desk), "open"))
            return -1;
        JournalBatches batches(j);
        const JournalBatches::Batch b = batches.load(batches.current().id);
        if (!check(b.status, "restore"))
            return -1;
        *restoredDone = b.counts.done;
        ms << t.nsecsElapsed() / 1e6;
    }
    return *std::min_element(ms.begin(), ms.end());
}

// Milliseconds (wall, CPU) for building the program's window on the journal: the fastest of five.
QPair<double, double> openProgram(const QString &where, int *listed)
{
    QList<QPair<double, double>> runs;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        const double cpu = cpuSeconds();
        Main w(JournalSetup{where, desk.desk, desk.programVersion});
        QCoreApplication::processEvents();
        runs.append({t.nsecsElapsed() / 1e6, (cpuSeconds() - cpu) * 1000});
        *listed = w.lv.topLevelItemCount();
    }
    return *std::min_element(runs.begin(), runs.end());
}

// Fills the journal with `rows` numbers in batches of 1000, each written once (rows of the record made
// in bulk by SQL: a million single transactions would only measure the disk's flushes).
bool fill(Journal &j, TestJournal &tj, qint64 rows)
{
    JournalBatches batches(j);
    for (qint64 first = 0; first < rows; first += 1000) {
        const int count = int(std::min<qint64>(1000, rows - first));
        if (!check(batches
                       .add(0,
                            JournalBatches::Range::make(QStringLiteral("ZZZZZZZZZZZZ"), first,
                                                        first + count - 1, 1, 0),
                            numberTexts(first, count))
                       .status,
                   "fill"))
            return false;
    }
    QString error;
    const bool ok = tj.exec(
        {QStringLiteral(
             "INSERT INTO entries (id, time_utc, batch_id, item_id, number, value, card_serial, card_kind, "
             "locked, "
             "outcome, reader_port, reader_version, desk, program_version) "
             "SELECT id, 1800000000000 + id * 1000, batch_id, id, number, value, id, 'HITAG S', 0, 'done', "
             "'ttyUSB0', 'RD 2.1', 'bench-desk', 'bench' FROM items"),
         QStringLiteral("UPDATE items SET state = 'done', entry_id = id")},
        &error);
    if (!ok)
        std::fprintf(stderr, "fill: %s\n", qPrintable(error));
    if (ok && tj.backend() == TestJournal::Postgres)
        tj.exec({QStringLiteral(
                     "SELECT setval(pg_get_serial_sequence('entries', 'id'), (SELECT MAX(id) FROM entries))"),
                 QStringLiteral("VACUUM ANALYZE")},
                &error);
    tj.closeRaw();
    return ok;
}

// Generate of 100,000 numbers in the window on the large journal, against its duplicate check alone:
// numbers the journal has not seen, and numbers half of which were written (answered "Add all").
int generateInWindow(const char *name, TestJournal &large, qint64 rows)
{
    Main w(JournalSetup{large.text(), desk.desk, desk.programVersion});
    w.ledFormat.setText(QStringLiteral("ZZZZZZZZZZZZ"));
    QFocusEvent left(QEvent::FocusOut);
    QCoreApplication::sendEvent(&w.ledFormat, &left);
    w.spbStep.setValue(1);
    for (const qint64 first : {rows + 100000, rows - 50000}) {
        const bool repeats = first < rows;
        w.spbStart.setValue(int(first));
        w.spbStop.setValue(int(first + 99999));
        const int before = w.lv.topLevelItemCount();
        Asked asked;
        QPointer<QTimer> answer = answerNextBox(&asked, QStringLiteral("Add all"));
        QElapsedTimer t;
        t.start();
        double cpu = cpuSeconds();
        w.btnAdd.click();
        const double genMs = t.nsecsElapsed() / 1e6;
        const double genCpuMs = (cpuSeconds() - cpu) * 1000;
        delete answer;
        if (w.lv.topLevelItemCount() != before + 100000 || asked.seen != repeats) {
            std::fprintf(stderr, "Generate listed %d numbers\n", w.lv.topLevelItemCount() - before);
            return 1;
        }
        const QStringList generated = numberTexts(first, 100000);
        t.restart();
        cpu = cpuSeconds();
        const JournalBatches::Duplicates dup = JournalBatches(w.journal->journal()).written(generated);
        const double checkMs = t.nsecsElapsed() / 1e6;
        const double checkCpuMs = (cpuSeconds() - cpu) * 1000;
        if (!check(dup.status, "duplicates"))
            return 1;
        std::printf(
            "%s: Generate of 100000 numbers (%lld written before) in the window %.1f ms (%.1f ms CPU); "
            "its duplicate check alone %.1f ms (%.1f ms CPU), ratio %.2f\n",
            name, qint64(dup.found.size()), genMs, genCpuMs, checkMs, checkCpuMs, checkMs / genMs);
    }
    return 0;
}

int bench(TestJournal::Backend backend, PgServer *server, qint64 rows)
{
    const char *name = backend == TestJournal::Sqlite ? "SQLite" : "PostgreSQL";
    QString error;
    TestJournal empty(backend, server), large(backend, server);
    if (!empty.create(&error) || !large.create(&error)) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(error));
        return 1;
    }
    {
        Journal j;
        if (!check(j.open(empty.location(), desk), "open") || !addCurrentBatch(j, 5000000))
            return 1;
    }
    QElapsedTimer t;
    t.start();
    {
        Journal j;
        if (!check(j.open(large.location(), desk), "open") || !fill(j, large, rows)
            || !addCurrentBatch(j, 5000000))
            return 1;
    }
    std::printf("%s: filled %lld rows in %.1f s\n", name, rows, t.elapsed() / 1000.0);
    if (backend == TestJournal::Sqlite) {
        Journal j;
        if (!check(j.open(large.location(), desk), "open"))
            return 1;
        QSqlQuery q(j.database());
        t.restart();
        const double cpu = cpuSeconds();
        const bool sound = q.exec(QStringLiteral("PRAGMA quick_check")) && q.next()
                           && q.value(0).toString() == QStringLiteral("ok");
        const double ms = t.nsecsElapsed() / 1e6;
        const double cpuMs = (cpuSeconds() - cpu) * 1000;
        if (!sound) {
            std::fprintf(stderr, "quick_check: %s\n", qPrintable(q.value(0).toString()));
            return 1;
        }
        std::printf("%s: quick_check of %lld rows: %.1f ms (%.1f ms CPU), file %.0f MB\n", name, rows, ms,
                    cpuMs, QFileInfo(large.path()).size() / 1e6);
    }

    int doneEmpty = 0, doneLarge = 0;
    const double msEmpty = openAndRestore(empty.location(), &doneEmpty);
    const double msLarge = openAndRestore(large.location(), &doneLarge);
    std::printf("%s: open + restore (37 of 120 done: %d, %d): empty %.2f ms, %lld rows %.2f ms, ratio %.2f\n",
                name, doneEmpty, doneLarge, msEmpty, rows, msLarge, msLarge / msEmpty);
    int listedEmpty = 0, listedLarge = 0;
    const QPair<double, double> progEmpty = openProgram(empty.text(), &listedEmpty);
    const QPair<double, double> progLarge = openProgram(large.text(), &listedLarge);
    std::printf("%s: opening the program (%d, %d numbers listed): empty journal %.1f ms (%.1f ms CPU), "
                "%lld rows %.1f ms (%.1f ms CPU), ratio %.2f\n",
                name, listedEmpty, listedLarge, progEmpty.first, progEmpty.second, rows, progLarge.first,
                progLarge.second, progLarge.first / progEmpty.first);

    if (generateInWindow(name, large, rows) != 0)
        return 1;

    Journal j;
    if (!check(j.open(large.location(), desk), "open"))
        return 1;
    QFile null(QStringLiteral("/dev/null"));
    null.open(QIODevice::WriteOnly);
    t.restart();
    double cpu = cpuSeconds();
    const JournalExport::Result exported = JournalExport(j).write(&null);
    const double exportS = t.nsecsElapsed() / 1e9;
    cpu = cpuSeconds() - cpu;
    if (!check(exported.status, "export"))
        return 1;
    std::printf("%s: export %lld rows in %.2f s (%.2f s CPU), %.0f rows/s\n", name, exported.rows, exportS,
                cpu, exported.rows / exportS);

    // Half of the list was written before, half is new.
    t.restart();
    const QStringList list = numberTexts(rows - 50000, 100000);
    const double makeMs = t.nsecsElapsed() / 1e6;
    t.restart();
    cpu = cpuSeconds();
    const JournalBatches::Duplicates dup = JournalBatches(j).written(list);
    const double dupMs = t.nsecsElapsed() / 1e6;
    const double dupCpuMs = (cpuSeconds() - cpu) * 1000;
    if (!check(dup.status, "duplicates"))
        return 1;
    t.restart();
    const JournalBatches::Added added = JournalBatches(j).add(
        0, JournalBatches::Range::make(QStringLiteral("ZZZZZZZZZZZZ"), rows - 50000, rows + 49999, 1, 0),
        list);
    const double addMs = t.nsecsElapsed() / 1e6;
    if (!check(added.status, "add"))
        return 1;
    std::printf("%s: duplicate check of 100000 numbers: %lld found in %.1f ms (%.1f ms CPU); making the "
                "texts %.1f ms, "
                "adding them to a batch %.1f ms\n",
                name, qint64(dup.found.size()), dupMs, dupCpuMs, makeMs, addMs);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's debug lines are no figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    qint64 rows = 1000000;
    bool pg = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--pg")
            pg = true;
        else
            rows = std::max<qint64>(100000, QByteArray(argv[i]).toLongLong());
    }
    int rc = bench(TestJournal::Sqlite, nullptr, rows);
    if (pg) {
        PgServer server;
        QString error;
        if (!server.start(&error)) {
            std::fprintf(stderr, "PostgreSQL: %s\n", qPrintable(error));
            return 1;
        }
        rc |= bench(TestJournal::Postgres, &server, rows);
    }
    return rc;
}
