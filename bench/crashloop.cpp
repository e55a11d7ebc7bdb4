// Crash loop: a desk writes a paced batch against readersim and is killed (SIGKILL) at random moments,
// N times. After each kill the simulator's cards (its dump, written on request while it runs on) are
// checked against the journal, and a desk started again goes on, told to have unsure cards checked: the
// card of the attempt the kill cut short still lies on the reader. Once the kills are over, a last desk
// finishes the batch and everything is checked once more. A desk is a worker with the production record
// in a process of its own (tests/support/DeskProcess), so that the kill is real.
//
// What counts as wrong (each must stay 0):
//   - a number on two cards;
//   - a card holding a number the journal does not record on it, other than the card of an unsure
//     attempt at that number (at most one such card may exist right after a kill, none at the end);
//   - a done row whose card does not hold its number.
//
//   bench_crashloop [--kills N] [--cards N] [--seed S] [--pg]     (defaults: 50 kills, 300 numbers)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <cstdio>

#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "tests/support/deskprocess.h"
#include "tests/support/pgserver.h"
#include "tests/support/simprocess.h"
#include "tests/support/testjournal.h"
#include "worker/emcode.h"

namespace {

constexpr qint64 leaseMs = 2000;

struct Options
{
    int kills = 50;
    int cards = 300;
    quint32 seed = 1;
    bool pg = false;
};

bool parse(const QStringList &args, Options *o)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        bool ok = true;
        if (a == "--pg")
            o->pg = true;
        else if (a == "--kills" && i + 1 < args.size())
            o->kills = args.at(++i).toInt(&ok);
        else if (a == "--cards" && i + 1 < args.size())
            o->cards = args.at(++i).toInt(&ok);
        else if (a == "--seed" && i + 1 < args.size())
            o->seed = args.at(++i).toUInt(&ok);
        else
            return false;
        if (!ok)
            return false;
    }
    return o->kills >= 0 && o->cards > 0;
}

struct Check
{
    int twice = 0;      // numbers on more than one card
    int unrecorded = 0; // cards holding a number not recorded on them (not an unsure attempt's)
    int lacking = 0;    // done rows whose card does not hold the number
    int unsure = 0;     // cards holding a number only an unsure attempt records on them
    int done = 0;       // done rows
    QStringList what;   // the wrong ones, for the log
    int wrong() const { return twice + unrecorded + lacking; }
};

// The dump against the journal's done and "writing" rows.
Check check(const QList<SimProcess::Card> &cards, TestJournal &tj)
{
    Check c;
    QHash<quint64, QString> onCard; // serial -> number it holds
    QHash<QString, int> holders;    // number -> cards holding it
    for (const SimProcess::Card &card : cards) {
        uint64_t id = 0;
        if (card.pages.size() >= 6 && EmCode::decodePages(card.pages[4], card.pages[5], &id)) {
            const QString number = QString::asprintf("%012llu", qulonglong(id));
            onCard.insert(card.serial, number);
            ++holders[number];
        }
    }
    for (auto it = holders.cbegin(); it != holders.cend(); ++it) {
        if (it.value() > 1) {
            ++c.twice;
            c.what << QStringLiteral("%1 on %2 cards").arg(it.key()).arg(it.value());
        }
    }
    QSet<QString> done, writing; // "serial number"
    QSqlQuery q(tj.raw());
    q.exec(QStringLiteral("SELECT card_serial, number, outcome FROM entries WHERE outcome IN ('done', 'writing')"));
    while (q.next()) {
        const quint64 serial = q.value(0).toULongLong();
        const QString key = QString::number(serial, 16) + u' ' + q.value(1).toString();
        if (q.value(2).toString() == QLatin1String("done")) {
            ++c.done;
            done.insert(key);
            if (onCard.value(serial) != q.value(1).toString()) {
                ++c.lacking;
                c.what << QStringLiteral("done %1 on card %2, which holds '%3'")
                              .arg(q.value(1).toString())
                              .arg(serial, 8, 16, QLatin1Char('0'))
                              .arg(onCard.value(serial));
            }
        } else {
            writing.insert(key);
        }
    }
    for (auto it = onCard.cbegin(); it != onCard.cend(); ++it) {
        const QString key = QString::number(it.key(), 16) + u' ' + it.value();
        if (done.contains(key))
            continue;
        if (writing.contains(key)) {
            ++c.unsure;
            continue;
        }
        ++c.unrecorded;
        c.what << QStringLiteral("card %1 holds %2, not recorded").arg(it.key(), 8, 16, QLatin1Char('0')).arg(it.value());
    }
    return c;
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
    Options o;
    if (!parse(app.arguments(), &o)) {
        std::fprintf(stderr, "usage: bench_crashloop [--kills N] [--cards N] [--seed S] [--pg]\n");
        return 2;
    }
    PgServer server;
    if (o.pg) {
        QString error;
        if (!PgServer::missing().isEmpty() || !server.start(&error)) {
            std::fprintf(stderr, "PostgreSQL: %s%s\n", qPrintable(PgServer::missing()), qPrintable(error));
            return 1;
        }
    }
    TestJournal tj(o.pg ? TestJournal::Postgres : TestJournal::Sqlite, &server);
    QString error;
    qint64 batch = 0;
    if (tj.create(&error)) {
        Journal j;
        QStringList numbers;
        for (int i = 0; i < o.cards; ++i)
            numbers << QString::asprintf("%012llu", 700000000000ull + quint64(i) * 7919ull);
        if (j.open(tj.location(), {QStringLiteral("setup"), QStringLiteral("bench")}).ok())
            batch = JournalBatches(j)
                        .add(0, JournalBatches::Range::make(QStringLiteral("ZZZZZZZZZZZZ"), 0, o.cards - 1, 1, 0),
                             numbers)
                        .batchId;
    }
    if (!batch) {
        std::fprintf(stderr, "no journal: %s\n", qPrintable(error));
        return 1;
    }
    // Paced as a real reader's line; HITAG 2 and HITAG S alternating; spares for the cards a kill spoils.
    QStringList pile;
    for (int i = 0; i < o.cards + o.kills + 10; ++i)
        pile << (i % 2 ? QStringLiteral("hitags:1") : QStringLiteral("hitag2:1"));
    SimProcess sim;
    if (!sim.start({"--cards", pile.join(u','), "--feed", "--pause", "20", "--baud", "19200", "--rf-ms", "5"})) {
        std::fprintf(stderr, "readersim did not start\n");
        return 1;
    }

    QRandomGenerator rng(o.seed);
    QElapsedTimer clock;
    clock.start();
    int wrong = 0, maxUnsure = 0, killedMidCard = 0;
    const DeskProcess::Setup setup{tj.text(), batch, QStringLiteral("crash-desk"), sim.path(), leaseMs,
                                   o.cards * 5000 + 60000, true};
    for (int k = 0; k < o.kills; ++k) {
        DeskProcess desk;
        if (!desk.start(setup)) {
            std::fprintf(stderr, "the desk did not start\n");
            return 1;
        }
        // A random moment of the pass: the first ones fall into the desk's start, most into cards.
        QThread::msleep(300 + rng.bounded(2700));
        if (!desk.running()) {
            std::fprintf(stderr, "the batch was done before kill %d: give more --cards\n", k + 1);
            break;
        }
        desk.kill();
        bool ok = false;
        const Check c = check(sim.dumpNow(&ok), tj);
        if (!ok) {
            std::fprintf(stderr, "no dump after kill %d\n", k + 1);
            return 1;
        }
        // The kill came in the middle of a card: its attempt is left "writing".
        if (tj.value(QStringLiteral("SELECT COUNT(*) FROM entries WHERE outcome = 'writing'")).toInt() > 0)
            ++killedMidCard;
        maxUnsure = std::max(maxUnsure, c.unsure);
        wrong += c.wrong();
        std::printf("kill %2d at %6.1f s: %3d done, %d unsure card(s), wrong %d%s%s\n", k + 1,
                    clock.elapsed() / 1000.0, c.done, c.unsure, c.wrong(), c.what.isEmpty() ? "" : ": ",
                    qPrintable(c.what.join(QStringLiteral("; "))));
        std::fflush(stdout);
    }
    // The last desk finishes the batch, its unsure card checked first.
    DeskProcess last;
    if (!last.start(setup) || !last.waitForEnd(o.cards * 5000 + 90000)) {
        std::fprintf(stderr, "the last desk did not finish: %s\n", qPrintable(last.output()));
        return 1;
    }
    bool ok = false;
    const Check end = check(sim.dumpNow(&ok), tj);
    const int unsureRows = tj.value(QStringLiteral("SELECT COUNT(*) FROM entries WHERE outcome = 'writing'")).toInt();
    wrong += end.wrong();
    std::printf("crash loop: %d kills, %d numbers, %s journal, %.1f s\n", o.kills, o.cards,
                o.pg ? "PostgreSQL" : "SQLite", clock.elapsed() / 1000.0);
    std::printf("  %d kills in the middle of a card; after each kill at most %d unsure card(s)\n", killedMidCard,
                maxUnsure);
    std::printf("  at the end: %d done of %d, %d unsure rows, %d unsure cards\n", end.done, o.cards, unsureRows,
                end.unsure);
    std::printf("  wrong: %d (numbers on two cards %d, cards not in the journal %d, done rows whose card lacks "
                "the number %d at the end)%s%s\n",
                wrong, end.twice, end.unrecorded, end.lacking, end.what.isEmpty() ? "" : ": ",
                qPrintable(end.what.join(QStringLiteral("; "))));
    tj.closeRaw();
    sim.stop();
    return ok && wrong == 0 && end.done == o.cards && unsureRows == 0 && end.unsure == 0 ? 0 : 1;
}
