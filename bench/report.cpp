// The delivery report of a large batch: CARDS written cards (default 100,000) of two desks, and every
// 1000th number of the batch left open, in a temporary SQLite journal opened for reading as the command
// line opens it. Timed, each the best of ROUNDS runs (default 3), wall and CPU time side by side (the
// machine may be shared):
//   - the baseline: the journal's own CSV export of the same batch (JournalExport), one row per record
//     row, to a file;
//   - the delivery list (CSV) to a file: rows per second, its size, and its time against the baseline;
//   - the report (PDF on A4): pages per second, the file's size, and its time against the baseline.
// The peak memory (VmHWM of /proc/self/status) is reset before each kind of work (writing 5 to
// /proc/self/clear_refs) and read after it, beside the memory in use before it (VmRSS).
//
//   bench_report [cards] [rounds]

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>

#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "journal/journalexport.h"
#include "orders/deliveryreport.h"
#include "tests/support/testjournal.h"

namespace {

struct Timing
{
    double wallMs = 1e300;
    double cpuMs = 1e300;
    qint64 peakKb = 0;   // VmHWM after the work
    qint64 beforeKb = 0; // VmRSS before it
};

double cpuMs()
{
    return double(std::clock()) * 1000 / CLOCKS_PER_SEC;
}

// A line of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 where there is none.
qint64 statusKb(const QByteArray &name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts the peak memory anew at what is in use now; false where the kernel does not allow it (the peak
// is then the whole run's so far).
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1 && f.flush();
}

// The best of `rounds` runs of `work` (false: it failed).
Timing best(int rounds, const std::function<bool()> &work, bool *ok)
{
    Timing t;
    if (!resetPeak())
        std::printf("(the peak memory could not be reset: it is the whole run's)\n");
    t.beforeKb = statusKb("VmRSS");
    for (int round = 0; round < rounds && *ok; ++round) {
        QElapsedTimer wall;
        const double cpu = cpuMs();
        wall.start();
        *ok = work();
        t.wallMs = qMin(t.wallMs, wall.nsecsElapsed() / 1e6);
        t.cpuMs = qMin(t.cpuMs, cpuMs() - cpu);
    }
    t.peakKb = statusKb("VmHWM");
    return t;
}

// A batch of `cards` done cards and cards / 1000 open numbers (every 1000th), written by two desks that
// take turns, 3 seconds apart each: the items through the journal, the record rows straight into its
// tables in one transaction.
qint64 fill(Journal &j, TestJournal &tj, int cards)
{
    const int total = cards + cards / 1000;
    QStringList numbers;
    numbers.reserve(total);
    for (int k = 0; k < total; ++k)
        numbers << QStringLiteral("00%1").arg(100000000 + k, 9, 10, QLatin1Char('0')) + u'1';
    const JournalBatches::Added added = JournalBatches(j).add(
        0,
        JournalBatches::Range::make(QStringLiteral("00ZZZZZZZZZV"), 100000000, 100000000 + total - 1, 1, 1),
        numbers, QStringLiteral("BENCH-ORDER"));
    if (!added.status.ok()) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(added.status.message()));
        return 0;
    }
    QString error;
    const QString done = QStringLiteral("pos % 1000 <> 999");
    if (!tj.exec({QStringLiteral("BEGIN"),
                  QStringLiteral(
                      "INSERT INTO entries (id, time_utc, batch_id, item_id, number, value, card_serial, "
                      "card_kind, locked, outcome, reader_port, reader_version, desk, program_version) "
                      "SELECT id, 1800000000000 + pos * 1500, batch_id, id, number, value, "
                      "536870912 + id, 'HITAG S', 1, 'done', 'ttyUSB0', 'RD 2.1', "
                      "CASE WHEN pos % 2 = 0 THEN 'desk-a' ELSE 'desk-b' END, 'bench' FROM items WHERE ")
                      + done,
                  QStringLiteral("UPDATE items SET state = 'done', entry_id = id WHERE ") + done,
                  QStringLiteral("COMMIT")},
                 &error)) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(error));
        return 0;
    }
    tj.closeRaw();
    return added.batchId;
}

// A journal in `tj` with the batch of `cards` (above), made by a desk of its own that is closed again; the
// batch's id, 0 on a failure.
qint64 makeJournal(TestJournal &tj, int cards)
{
    QString error;
    if (!tj.create(&error)) {
        std::fprintf(stderr, "no temporary journal: %s\n", qPrintable(error));
        return 0;
    }
    QElapsedTimer made;
    made.start();
    qint64 batchId = 0;
    {
        Journal writer;
        const JournalStatus st =
            writer.open(tj.location(), {QStringLiteral("desk-a"), QStringLiteral("bench")});
        if (!st.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(st.message()));
            return 0;
        }
        batchId = fill(writer, tj, cards);
    }
    if (batchId)
        std::printf("journal: %d cards and %d open numbers in one batch, made in %.1f s, file %.1f MB\n",
                    cards, cards / 1000, made.elapsed() / 1000.0, QFileInfo(tj.path()).size() / 1e6);
    return batchId;
}

void print(const char *what, const Timing &t)
{
    std::printf("%-30s %9.1f ms  (cpu %9.1f ms)   memory before %6.1f MB, peak %6.1f MB\n", what, t.wallMs,
                t.cpuMs, t.beforeKb / 1024.0, t.peakKb / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts, no display: the offscreen platform unless another one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int cards = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    if (cards < 1 || cards > 2000000 || rounds < 1) {
        std::fprintf(stderr, "bench_report [cards 1 to 2000000] [rounds]\n");
        return 2;
    }
    QTemporaryDir dir;
    TestJournal tj(TestJournal::Sqlite);
    const qint64 batchId = dir.isValid() ? makeJournal(tj, cards) : 0;
    Journal j;
    const JournalStatus opened =
        batchId ? j.open(tj.location(), {QString(), QString()}, Journal::OpenMode::Read) : JournalStatus();
    if (!batchId || !opened.ok()) {
        std::fprintf(stderr, "no journal to read: %s\n", qPrintable(opened.message()));
        return 1;
    }

    const QString exportPath = dir.filePath(QStringLiteral("export.csv"));
    const QString csvPath = dir.filePath(QStringLiteral("delivery.csv"));
    const QString pdfPath = dir.filePath(QStringLiteral("delivery.pdf"));
    bool ok = true;
    JournalStatus failed;
    const auto check = [&](const JournalStatus &st) {
        if (!st.ok())
            failed = st;
        return st.ok();
    };
    JournalExport::Result exported;
    DeliveryReport::Result csv;
    DeliveryReport::Result pdf;
    const Timing base = best(
        rounds, [&] { return check((exported = JournalExport(j).writeFile(exportPath, batchId)).status); },
        &ok);
    const Timing list = best(
        rounds, [&] { return check((csv = DeliveryReport::writeCsvFile(j, batchId, csvPath)).status); }, &ok);
    DeliveryReport::Options a4;
    a4.pageSize = QPageSize(QPageSize::A4);
    const Timing report = best(
        rounds, [&] { return check((pdf = DeliveryReport::writePdf(j, batchId, pdfPath, a4)).status); }, &ok);
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(failed.message()));
        return 1;
    }
    print("journal export (baseline)", base);
    print("delivery list (CSV)", list);
    print("report (PDF, A4)", report);
    std::printf("export:  %lld rows, %.1f MB, %.0f rows/s\n", exported.rows,
                QFileInfo(exportPath).size() / 1e6, exported.rows * 1000.0 / base.wallMs);
    std::printf("list:    %lld rows, %.1f MB, %.0f rows/s, ratio to the export %.2f\n", csv.rows,
                QFileInfo(csvPath).size() / 1e6, csv.rows * 1000.0 / list.wallMs, list.wallMs / base.wallMs);
    std::printf(
        "report:  %lld rows on %d pages, %lld bytes (%.1f MB), %.1f pages/s, ratio to the export %.2f\n",
        pdf.rows, pdf.pages, QFileInfo(pdfPath).size(), QFileInfo(pdfPath).size() / 1e6,
        pdf.pages * 1000.0 / report.wallMs, report.wallMs / base.wallMs);
    return 0;
}
