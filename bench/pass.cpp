// Writing pass benchmark: the worker writes a pile of cards (HITAG 2 and HITAG S alternating) against
// readersim, once with the line paced at 19200 baud plus radio time, once more paced with the production
// journal recording every card (an SQLite file in a temporary folder, as the program keeps it), and once
// with an immediate simulator. The journal's cost is the paced pass with it against the one without.
// With --pg, also: the journal's own cost per card (claim, "writing" row, done: three commits) on the
// SQLite file and on a local PostgreSQL server of its own (every commit on the disk, as on a real
// server), and the paced pass with the journal on that server.
//
// The floor of the paced pass is what the line and the loop itself demand: every byte exchanged during
// the pass (both directions, 10 bits a byte at 19200 baud), the simulator's radio time for each answered
// card command, and the 300 ms pauses that the card loop prescribes (one per "SOUND 1000, 1" and per
// change-card wait). The ratio measured / floor shows what the worker adds. The paced pass runs once
// more with the line monitor open (a LineRing as the worker's line tap, recording every exchange), against
// the pass with it closed.
//
//   bench_pass [--cards N] [--pause MS] [--pg]  (defaults: 200 cards, the simulator's own card pause)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <ctime>

#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "reader/linering.h"
#include "writer/journalrecorder.h"
#include "tests/support/eventrecorder.h"
#include "tests/support/pgserver.h"
#include "tests/support/simpass.h"
#include "tests/support/simprocess.h"
#include "tests/support/testjournal.h"
#include "tests/support/testthr.h"

namespace {

constexpr int baud = 19200;
constexpr int rfMs = 5;

struct Figures
{
    bool ok = false;
    int cards = 0;
    double measuredS = 0;
    double cpuS = 0; // this process's CPU time during the pass (the simulator is a process of its own)
    double lineS = 0;
    double radioS = 0;
    double pauseS = 0;
    long long bytes = 0;
    int pauses = 0;
};

bool isCardCommand(const QByteArray &command)
{
    return command.startsWith("CATR") || command.startsWith("CSELECT") || command.startsWith("CREAD")
           || command.startsWith("CWRITE");
}

const Journal::Identity desk{QStringLiteral("bench-desk"), QStringLiteral("bench")};

// Creates the journal of `tj`, opens it in `j` and adds one batch of `numbers`: their item ids, in
// order; empty on a failure (said on stderr).
QList<qint64> newBatch(TestJournal &tj, Journal &j, const QStringList &numbers)
{
    QString error;
    JournalBatches::Added added;
    const int count = int(numbers.size());
    if (tj.create(&error) && j.open(tj.location(), desk).ok())
        added = JournalBatches(j).add(
            0, JournalBatches::Range::make(QStringLiteral("ZZZZZZZZZZZZ"), 0, count - 1, 1, 0), numbers);
    if (added.itemIds.size() != count) {
        fprintf(stderr, "journal: %s\n", qPrintable(error + added.status.message()));
        return {};
    }
    return added.itemIds;
}

// Milliseconds per card of the journal's three commits for a card (claim, "writing" row, done) on a
// fresh journal of `backend`, over `count` numbers; -1 on a failure.
double commitsPerCard(TestJournal::Backend backend, PgServer *server, int count)
{
    TestJournal tj(backend, server);
    Journal j;
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers.append(QString::asprintf("%012d", 200000000 + i));
    const QList<qint64> ids = newBatch(tj, j, numbers);
    if (ids.isEmpty())
        return -1;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        const qint64 id = ids[i];
        const quint32 serial = 0x60000000u + quint32(i);
        if (j.claim(id, numbers[i]).result != Journal::ClaimResult::Claimed
            || !j.beginWrite(id, serial, QStringLiteral("HITAG S")).status.ok()
            || !j.finish(id, JournalOutcome::Done, {serial, QStringLiteral("HITAG S"), false}).ok()) {
            fprintf(stderr, "journal: card %d not recorded\n", i);
            return -1;
        }
    }
    return t.nsecsElapsed() / 1e6 / count;
}

// journal: 0 none, else the back end + 1 (TestJournal::Sqlite + 1, TestJournal::Postgres + 1).
// tap: the worker's line tap (the line monitor open); null: none.
Figures runPass(int count, const QStringList &simOptions, int journal = 0, PgServer *server = nullptr,
                LineTap *tap = nullptr)
{
    Figures f;
    // The journal: the numbers in a batch, a recorder for the pass that maps the list's handles to them.
    TestJournal tj(journal == TestJournal::Postgres + 1 ? TestJournal::Postgres : TestJournal::Sqlite,
                   server);
    std::shared_ptr<JournalRecorder> recorder;
    QStringList pile;
    for (int i = 0; i < count; ++i)
        pile.append(i % 2 ? QStringLiteral("hitags:1") : QStringLiteral("hitag2:1"));

    SimProcess sim;
    if (!sim.start(QStringList{"--cards", pile.join(','), "--feed"} + simOptions)) {
        fprintf(stderr, "readersim did not start\n");
        return f;
    }
    QList<Thr::Card> cards;
    for (int i = 0; i < count; ++i)
        cards.append({quint64(i + 1), QString::asprintf("%012llu", 100000000000ull + quint64(i) * 7919ull)});

    if (journal) {
        Journal j;
        QStringList numbers;
        for (const Thr::Card &c : std::as_const(cards))
            numbers.append(c.number);
        const QList<qint64> ids = newBatch(tj, j, numbers);
        if (ids.isEmpty())
            return f;
        QHash<quint64, qint64> items;
        for (int i = 0; i < count; ++i)
            items.insert(cards[i].handle, ids[i]);
        recorder = std::make_shared<JournalRecorder>(tj.location(), desk);
        recorder->setItems(items);
    }

    EventRecorder events;
    TestThr thr(&events);
    thr.realPauses = true;
    thr.setRecorder(recorder);
    thr.setLineTap(tap);
    const std::clock_t cpu = std::clock();
    const SimPassResult result = runSimPass(thr, events, sim, cards, count * 20000 + 60000);
    f.cpuS = double(std::clock() - cpu) / CLOCKS_PER_SEC;
    thr.stop();
    sim.stop();
    if (!result.ok) {
        fprintf(stderr, "pass failed: %s\n", qPrintable(result.error));
        return f;
    }
    f.cards = int(events.starting(QStringLiteral("Card 2 ")).size());
    f.ok = f.cards == count && result.removals == 0;
    if (journal) {
        const int recorded =
            tj.value(QStringLiteral("SELECT COUNT(*) FROM entries WHERE outcome = 'done'")).toInt();
        tj.closeRaw();
        if (recorded != count) {
            fprintf(stderr, "journal: %d of %d cards recorded done\n", recorded, count);
            f.ok = false;
        }
    }
    f.measuredS = double(result.passNs) / 1e9;
    for (unsigned ms : thr.pauses()) {
        if (ms == 300)
            ++f.pauses;
    }

    // The bytes of the pass: from the command that starts it to the one that ends it.
    bool inPass = false;
    QByteArray lastCommand;
    int radio = 0;
    for (const SimProcess::Line &line : sim.transcript()) {
        if (line.kind == '>') {
            if (line.text == "LED 3C4S")
                inPass = true;
            else if (line.text == "LED 4C")
                inPass = false;
            lastCommand = line.text;
            if (!inPass || line.text == "LED 3C4S")
                continue;
            f.bytes += line.text == "<ESC>" ? 1 : line.text.size() + 2; // the command and CR LF
        } else if (line.kind == '<' && inPass && lastCommand != "LED 3C4S") {
            f.bytes += line.text == "<SUB>" ? 1 : line.text.size() + 3; // the answer, CR LF and SUB
            if (isCardCommand(lastCommand))
                ++radio;
        }
    }
    f.lineS = double(f.bytes) * 10.0 / baud;
    f.radioS = simOptions.contains("--rf-ms") ? radio * rfMs / 1000.0 : 0.0;
    f.pauseS = f.pauses * 0.3;
    return f;
}

// The paced pass again with the line monitor open, printed against `closed`; false on a failure.
bool monitorOpen(int count, const QStringList &simOptions, const Figures &closed)
{
    LineRing ring;
    const Figures open = runPass(count, simOptions, 0, nullptr, &ring);
    if (!open.ok) {
        fprintf(stderr, "paced pass with the line monitor: %d of %d cards written\n", open.cards, count);
        return false;
    }
    printf("line monitor open vs closed (paced): %.1f ms/card (%.2f ms CPU/card, ratio to floor %.3f) vs %.1f "
           "ms/card (%.2f ms CPU/card), ratio %.3f; %llu exchanges recorded\n",
           open.measuredS * 1000 / count, open.cpuS * 1000 / count,
           open.measuredS / (open.lineS + open.radioS + open.pauseS), closed.measuredS * 1000 / count,
           closed.cpuS * 1000 / count, open.measuredS / closed.measuredS, ring.newest());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });

    int count = 200;
    bool pg = false;
    QStringList extra;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--pg")
            pg = true;
        else if (args[i] == "--cards" && i + 1 < args.size())
            count = args[++i].toInt();
        else if (args[i] == "--pause" && i + 1 < args.size())
            extra << "--pause" << args[++i];
        else
            count = 0;
    }
    if (count < 1) {
        fprintf(stderr, "usage: bench_pass [--cards N] [--pause MS] [--pg]\n");
        return 2;
    }
    PgServer server;
    if (pg) {
        QString error;
        server.setDurable(true);
        if (!PgServer::missing().isEmpty() || !server.start(&error)) {
            fprintf(stderr, "PostgreSQL: %s\n", qPrintable(PgServer::missing() + error));
            return 1;
        }
        const double sqliteMs = commitsPerCard(TestJournal::Sqlite, nullptr, count);
        const double pgMs = commitsPerCard(TestJournal::Postgres, &server, count);
        if (sqliteMs < 0 || pgMs < 0)
            return 1;
        printf("journal commits per card (claim + writing row + done), %d cards: SQLite %.2f ms/card, "
               "PostgreSQL (local server, fsync on) %.2f ms/card, ratio %.2f\n",
               count, sqliteMs, pgMs, pgMs / sqliteMs);
    }

    const Figures paced = runPass(
        count, QStringList{"--baud", QString::number(baud), "--rf-ms", QString::number(rfMs)} + extra);
    if (!paced.ok) {
        fprintf(stderr, "paced pass: %d of %d cards written\n", paced.cards, count);
        return 1;
    }
    const double floorS = paced.lineS + paced.radioS + paced.pauseS;
    printf("writing pass, %d cards, readersim --feed --baud %d --rf-ms %d%s%s\n", count, baud, rfMs,
           extra.isEmpty() ? "" : " ", qPrintable(extra.join(' ')));
    printf("  bytes on the line %lld (%.1f ms/card), radio %.1f ms/card, loop pauses %d (%.1f ms/card)\n",
           paced.bytes, paced.lineS * 1000 / count, paced.radioS * 1000 / count, paced.pauses,
           paced.pauseS * 1000 / count);
    printf("  measured %.1f ms/card, floor %.1f ms/card, ratio %.3f\n", paced.measuredS * 1000 / count,
           floorS * 1000 / count, paced.measuredS / floorS);

    if (!monitorOpen(count, QStringList{"--baud", QString::number(baud), "--rf-ms", QString::number(rfMs)} + extra,
                     paced))
        return 1;

    const Figures recorded =
        runPass(count, QStringList{"--baud", QString::number(baud), "--rf-ms", QString::number(rfMs)} + extra,
                TestJournal::Sqlite + 1);
    if (!recorded.ok) {
        fprintf(stderr, "paced pass with the journal: %d of %d cards written\n", recorded.cards, count);
        return 1;
    }
    printf("journal on vs off (paced): %.1f ms/card (%.2f ms CPU/card) vs %.1f ms/card (%.2f ms CPU/card), "
           "ratio %.3f\n",
           recorded.measuredS * 1000 / count, recorded.cpuS * 1000 / count, paced.measuredS * 1000 / count,
           paced.cpuS * 1000 / count, recorded.measuredS / paced.measuredS);

    if (pg) {
        const Figures onServer = runPass(
            count, QStringList{"--baud", QString::number(baud), "--rf-ms", QString::number(rfMs)} + extra,
            TestJournal::Postgres + 1, &server);
        if (!onServer.ok) {
            fprintf(stderr, "paced pass with the journal on PostgreSQL: %d of %d cards written\n",
                    onServer.cards, count);
            return 1;
        }
        printf("journal on PostgreSQL vs off (paced): %.1f ms/card (%.2f ms CPU/card) vs %.1f ms/card, ratio "
               "%.3f (target <= 1.03)\n",
               onServer.measuredS * 1000 / count, onServer.cpuS * 1000 / count,
               paced.measuredS * 1000 / count, onServer.measuredS / paced.measuredS);
    }

    const Figures fast = runPass(count, extra);
    if (!fast.ok) {
        fprintf(stderr, "immediate pass: %d of %d cards written\n", fast.cards, count);
        return 1;
    }
    printf("immediate simulator (no pacing): %.1f ms/card, of which loop pauses %.1f ms/card, the rest %.1f "
           "ms/card\n",
           fast.measuredS * 1000 / count, fast.pauseS * 1000 / count,
           (fast.measuredS - fast.pauseS) * 1000 / count);
    return 0;
}
