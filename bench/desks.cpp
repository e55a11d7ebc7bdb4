// Two desks on one batch against one desk: cards per minute. Each desk is a worker with its own paced
// readersim (--feed --baud 19200 --rf-ms 5) in a process of its own (tests/support/DeskProcess), on a
// PostgreSQL server of the benchmark's own with every commit on the disk. One desk writes a batch of N
// numbers alone; then two desks write another batch of N together, both walking the list from the top
// (so they meet on every number and leave each other's). A desk's time runs from its first card's
// start to its last card's done; the pair's from the earlier start to the later end. The pair should
// write at least 1.9 times the cards per minute of one desk: the desks must not wait on each other.
//
//   bench_desks [--cards N]     (default 100)

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "tests/support/deskprocess.h"
#include "tests/support/pgserver.h"
#include "tests/support/simprocess.h"
#include "tests/support/testjournal.h"

namespace {

struct Run
{
    bool ok = false;
    int cards = 0;
    double minutes = 0;
    QList<int> perDesk;
    QList<double> spansS;    // each desk's own time from its first card to its last
    double startSpreadS = 0; // how much later the last desk began than the first
};

// `desks` desks on a new batch of `count` numbers.
Run runDesks(PgServer &server, int desks, int count)
{
    Run run;
    TestJournal tj(TestJournal::Postgres, &server);
    QString error;
    qint64 batch = 0;
    if (tj.create(&error)) {
        Journal j;
        QStringList numbers;
        for (int i = 0; i < count; ++i)
            numbers.append(QString::asprintf("%012d", 300000000 + i * 11));
        if (j.open(tj.location(), {QStringLiteral("bench-setup"), QStringLiteral("bench")}).ok())
            batch =
                JournalBatches(j)
                    .add(0, JournalBatches::Range::make(QStringLiteral("ZZZZZZZZZZZZ"), 0, count - 1, 1, 0),
                         numbers)
                    .batchId;
    }
    if (!batch) {
        std::fprintf(stderr, "journal: %s\n", qPrintable(error));
        return run;
    }
    QList<SimProcess *> sims;
    QList<DeskProcess *> procs;
    const auto cleanUp = [&] {
        qDeleteAll(procs);
        qDeleteAll(sims);
    };
    for (int d = 0; d < desks; ++d) {
        auto *sim = new SimProcess;
        sims.append(sim);
        // HITAG 2 and HITAG S alternating, as bench_pass lays them: the kinds take different times to
        // find, and each desk's share should be the same mix as one desk's whole batch.
        QStringList pile;
        for (int i = 0; i < count + 10; ++i)
            pile.append(i % 2 ? QStringLiteral("hitags:1") : QStringLiteral("hitag2:1"));
        if (!sim->start({"--cards", pile.join(u','), "--feed", "--baud", "19200", "--rf-ms", "5", "--serials",
                         QString::number(0x100000 * d, 16)})) {
            std::fprintf(stderr, "readersim did not start\n");
            cleanUp();
            return run;
        }
    }
    for (int d = 0; d < desks; ++d) {
        auto *p = new DeskProcess;
        procs.append(p);
        if (!p->start({tj.text(), batch, QStringLiteral("bench-desk-%1").arg(d + 1), sims[d]->path(), 0,
                       count * 5000 + 60000})) {
            std::fprintf(stderr, "desk %d did not start\n", d + 1);
            cleanUp();
            return run;
        }
    }
    qint64 first = 0, last = 0, lastFirst = 0;
    run.ok = true;
    for (DeskProcess *p : std::as_const(procs)) {
        const bool ended = p->waitForEnd(count * 5000 + 90000);
        const DeskProcess::Report r = p->report();
        if (!ended || !r.error.isEmpty()) {
            std::fprintf(stderr, "a desk failed: %s\n", qPrintable(r.error + p->output()));
            run.ok = false;
            continue;
        }
        run.cards += r.cards;
        run.perDesk.append(r.cards);
        run.spansS.append(double(r.lastMs - r.firstMs) / 1000.0);
        first = first ? std::min(first, r.firstMs) : r.firstMs;
        lastFirst = std::max(lastFirst, r.firstMs);
        last = std::max(last, r.lastMs);
    }
    const int done = tj.value(QStringLiteral("SELECT COUNT(*) FROM entries WHERE outcome = 'done'")).toInt();
    tj.closeRaw();
    if (run.ok && (done != count || run.cards != count)) {
        std::fprintf(stderr, "%d cards written, %d recorded done, of %d\n", run.cards, done, count);
        run.ok = false;
    }
    run.minutes = double(last - first) / 60000.0;
    run.startSpreadS = double(lastFirst - first) / 1000.0;
    cleanUp();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int child = DeskProcess::runChildIfAsked();
    if (child >= 0)
        return child;

    int count = 100;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--cards" && i + 1 < args.size())
            count = args[++i].toInt();
        else
            count = 0;
    }
    if (count < 2) {
        std::fprintf(stderr, "usage: bench_desks [--cards N]\n");
        return 2;
    }
    if (!PgServer::missing().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(PgServer::missing()));
        return 1;
    }
    PgServer server;
    server.setDurable(true);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "PostgreSQL: %s\n", qPrintable(error));
        return 1;
    }
    const Run one = runDesks(server, 1, count);
    if (!one.ok)
        return 1;
    const Run two = runDesks(server, 2, count);
    if (!two.ok)
        return 1;
    const double perMinOne = one.cards / one.minutes;
    const double perMinTwo = two.cards / two.minutes;
    std::printf("desks on one batch of %d numbers, readersim --feed --baud 19200 --rf-ms 5, PostgreSQL\n",
                count);
    std::printf("  one desk:  %.1f cards/min (%.1f s)\n", perMinOne, one.minutes * 60);
    std::printf("  two desks: %.1f cards/min (%.1f s; %d + %d cards in %.1f s and %.1f s, the second desk "
                "began %.1f s after the first)\n",
                perMinTwo, two.minutes * 60, two.perDesk.value(0), two.perDesk.value(1), two.spansS.value(0),
                two.spansS.value(1), two.startSpreadS);
    std::printf("  ratio %.2f (target >= 1.9)\n", perMinTwo / perMinOne);
    return 0;
}
