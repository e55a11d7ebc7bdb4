// Claims per number must scale: 1, 2, 4, 8 and 16 desks on one batch, cards per minute and the time of
// a claim. Each desk is a worker with its own paced readersim (--feed --baud 19200 --rf-ms 5) in a
// process of its own (tests/support/DeskProcess), on one PostgreSQL server of the benchmark's own with
// every commit on the disk. A run of D desks writes one batch of D x N numbers, every desk walking the
// list from the top (so they meet on every number and leave each other's); the desks begin together
// once their readers are online. A run's time runs from the earliest first card's start to the latest
// last card's done. Printed per run: cards per minute, its ratio to one desk (the target for 16 desks:
// at least 15), the claim's time (its transaction, commit included: median and 99th percentile over
// every claim of the run), and the numbers found on more than one card of all the desks' simulators
// (must be 0).
//
//   bench_desks [--cards N] [--desks 1,2,4,8,16]     (N per desk, default 30)

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <QTemporaryDir>
#include <QStringList>

#include <algorithm>
#include <cstdio>

#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "tests/support/deskprocess.h"
#include "tests/support/pgserver.h"
#include "tests/support/simprocess.h"
#include "tests/support/testjournal.h"
#include "worker/emcode.h"

namespace {

struct Run
{
    bool ok = false;
    int cards = 0;
    double minutes = 0;
    QList<double> claimMs;
    int onTwoCards = 0;
    int recordedDone = 0;
};

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype i = std::min(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return values[i];
}

// `desks` desks on a new batch of desks x perDesk numbers.
Run runDesks(PgServer &server, int desks, int perDesk)
{
    Run run;
    const int count = desks * perDesk;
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
        // find, and each desk's share should be the same mix as one desk's whole batch. A desk may write
        // more than its share, up to the whole batch.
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
    // Every desk begins once all of them have found their readers.
    QTemporaryDir goDir;
    QList<DeskProcess::Setup> setups;
    for (int d = 0; d < desks; ++d) {
        auto *p = new DeskProcess;
        procs.append(p);
        DeskProcess::Setup setup{tj.text(), batch, QStringLiteral("bench-desk-%1").arg(d + 1), sims[d]->path(),
                                 0, count * 5000 + 60000};
        setup.go = goDir.filePath(QStringLiteral("go"));
        setups.append(setup);
        if (!p->start(setup)) {
            std::fprintf(stderr, "desk %d did not start\n", d + 1);
            cleanUp();
            return run;
        }
    }
    if (!DeskProcess::startTogether(setups, 120000)) {
        std::fprintf(stderr, "the desks' readers did not come online\n");
        cleanUp();
        return run;
    }
    qint64 first = 0, last = 0;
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
        run.claimMs += r.claimMs;
        if (r.cards) {
            first = first ? std::min(first, r.firstMs) : r.firstMs;
            last = std::max(last, r.lastMs);
        }
    }
    run.recordedDone = tj.value(QStringLiteral("SELECT COUNT(*) FROM entries WHERE outcome = 'done'")).toInt();
    tj.closeRaw();
    // What reached the cards: every number on one card of one desk.
    QHash<QString, int> holders;
    for (SimProcess *sim : std::as_const(sims)) {
        sim->stop();
        for (const SimProcess::Card &card : sim->dump()) {
            uint64_t id = 0;
            if (card.pages.size() >= 6 && EmCode::decodePages(card.pages[4], card.pages[5], &id))
                ++holders[QString::number(id)];
        }
    }
    for (const int n : std::as_const(holders))
        run.onTwoCards += n > 1;
    if (run.ok && (run.recordedDone != count || run.cards != count || holders.size() != count)) {
        std::fprintf(stderr, "%d cards written, %d recorded done, %lld numbers on cards, of %d\n", run.cards,
                     run.recordedDone, qlonglong(holders.size()), count);
        run.ok = false;
    }
    run.minutes = double(last - first) / 60000.0;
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
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });

    int perDesk = 30;
    QList<int> deskCounts{1, 2, 4, 8, 16};
    bool usage = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--cards" && i + 1 < args.size()) {
            perDesk = args[++i].toInt();
        } else if (args[i] == "--desks" && i + 1 < args.size()) {
            deskCounts.clear();
            for (const QString &n : args[++i].split(u','))
                deskCounts.append(n.toInt());
        } else {
            usage = true;
        }
    }
    if (usage || perDesk < 2 || deskCounts.isEmpty() || deskCounts.contains(0)) {
        std::fprintf(stderr, "usage: bench_desks [--cards N] [--desks 1,2,4,8,16]\n");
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
    std::printf("desks on one batch of %d numbers per desk, readersim --feed --baud 19200 --rf-ms 5, "
                "PostgreSQL (commits on the disk)\n",
                perDesk);
    double one = 0;
    bool ok = true;
    for (const int desks : std::as_const(deskCounts)) {
        const Run r = runDesks(server, desks, perDesk);
        if (!r.ok) {
            ok = false;
            continue;
        }
        const double perMin = r.cards / r.minutes;
        if (desks == 1)
            one = perMin;
        std::printf("  %2d desk(s): %7.1f cards/min (%d cards in %.1f s)%s; claim %.2f ms median, %.2f ms "
                    "99th percentile (%lld claims); numbers on two cards: %d\n",
                    desks, perMin, r.cards, r.minutes * 60,
                    one > 0 ? qPrintable(QStringLiteral(", %1 x one desk").arg(perMin / one, 0, 'f', 2)) : "",
                    percentile(r.claimMs, 0.5), percentile(r.claimMs, 0.99), qlonglong(r.claimMs.size()),
                    r.onTwoCards);
        std::fflush(stdout);
        ok = ok && r.onTwoCards == 0;
    }
    std::printf("  target: 16 desks >= 15 x one desk, 0 numbers on two cards\n");
    return ok ? 0 : 1;
}
