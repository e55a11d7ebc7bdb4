// Several desks on one batch through a PostgreSQL server of the test's own: two desks, each a worker
// with its own readersim in a process of its own (tests/support/DeskProcess), write one batch of 200
// numbers together. What reached the cards (both simulators' dumps) is checked against the journal:
// every number on exactly one card, recorded done once, by the desk whose simulator holds that card.
// Then once more with one desk killed (SIGKILL) in the middle of a card, the other desk beginning
// then: it writes every other number, but never the killed desk's unsure one, whose card may hold it;
// the killed desk started again checks that card and settles the number on it. Two of the program's
// windows (each a process of its own, as two desks run it) share a batch the same way. And the window's Start while the server is away: refused
// with the reason, accepted again once the server is back.

#include <QtTest>

#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>

#include <atomic>
#include <cstdio>
#include <memory>

#include "app/sqcfg.h"
#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "writer/journalrecorder.h"
#include "tests/support/debugcollector.h"
#include "tests/support/deskprocess.h"
#include "tests/support/eventrecorder.h"
#include "tests/support/guitest.h"
#include "tests/support/pgserver.h"
#include "tests/support/simprocess.h"
#include "tests/support/testjournal.h"
#include "worker/emcode.h"
#include "writer/main.h"

namespace {

constexpr int batchSize = 200;
constexpr qint64 leaseMs = 2000;
constexpr int deskTimeoutMs = 400000;
const QString deskA = QStringLiteral("desk-a");
const QString deskB = QStringLiteral("desk-b");

QString numberOf(int k)
{
    return QString::asprintf("%012llu", 500000000000ull + quint64(k) * 37ull);
}

// A desk's simulator: blank cards enough for the whole batch, serials of its own. HITAG S cards, laid
// at once by default: the worker looks for that kind first, so a card takes no more than its exchanges.
bool startSim(SimProcess &sim, const QString &serials, const QStringList &pace = {"--pause", "0"})
{
    return sim.start(QStringList{"--cards", "hitags:220", "--feed", "--serials", serials} + pace);
}

// The numbers the cards of a dump hold, by serial (cards that hold no code are left out).
QHash<quint64, QString> held(const QList<SimProcess::Card> &cards)
{
    QHash<quint64, QString> out;
    for (const SimProcess::Card &card : cards) {
        uint64_t id = 0;
        if (card.pages.size() >= 6 && EmCode::decodePages(card.pages[4], card.pages[5], &id))
            out.insert(card.serial, QString::asprintf("%012llu", qulonglong(id)));
    }
    return out;
}

} // namespace

constexpr int windowBatch = 40;

// A window child: the program's window (Main with its journal and worker) on the journal, port and
// settings given, as desk `desk`. Batch 0: it generates the batch (and prints "batch ID"); otherwise
// it opens that batch. Then it connects, prints "ready" once its reader is online and waits for a line
// on standard input, the go of the test; then Start (leaving out the numbers done already), and once
// the pass is over one line "status TEXT" per list item.
int windowChild(const QString &given)
{
    const QStringList parts = given.split(QChar(0x1f));
    if (parts.size() != 5)
        return 2;
    // The worker's debug lines (several per card) would bury the test's own output.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    freshSettings(parts[3]);
    cfg.set("port", parts[1].toUtf8().constData());
    Main w(JournalSetup{parts[0], parts[2], QStringLiteral("1.0-test")});
    w.show();
    const qint64 batch = parts[4].toLongLong();
    if (batch) {
        // As Batch > Open batch... does.
        w.journal->openBatch(batch);
        w.updateListButtons();
    } else {
        w.spbStart.setValue(1);
        w.spbStop.setValue(windowBatch);
        w.spbStep.setValue(1);
        w.spbVers.setValue(2);
        w.btnAdd.click();
        std::printf("batch %lld\n", w.journal->batchId());
        std::fflush(stdout);
    }
    // Both desks press Start together, once both readers are online and the test says so: a desk
    // that started alone could write the whole batch before the other one got going.
    w.btnPort.setChecked(true);
    if (!QTest::qWaitFor([&] { return w.board.lblPrompt.text().startsWith(QStringLiteral("Reader online")); },
                         60000))
        return 6;
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 5;
    Asked asked;
    QPointer<QTimer> answer = answerNextBox(&asked, QStringLiteral("Leave out"));
    w.btnRun.click();
    if (!asked.seen)
        delete answer;
    if (!w.btnRun.isChecked()) {
        std::fprintf(stderr, "%s: Start refused: %s\n", qPrintable(parts[2]),
                     qPrintable(logLines(w.logBox()).join(QStringLiteral(" | "))));
        return 3;
    }
    QDeadlineTimer deadline(240000);
    while (w.btnRun.isChecked() && !deadline.hasExpired())
        QTest::qWait(20);
    // Still connected, the window follows the journal while the other desk finishes its numbers.
    const auto othersBusy = [&] {
        for (int i = 0; i < w.lv.topLevelItemCount(); ++i)
            if (w.lv.topLevelItem(i)->text(1).startsWith(QLatin1String("taken by")))
                return true;
        return false;
    };
    while (othersBusy() && !deadline.hasExpired())
        QTest::qWait(50);
    for (int i = 0; i < w.lv.topLevelItemCount(); ++i)
        std::printf("status %s\n", qPrintable(w.lv.topLevelItem(i)->text(1)));
    std::printf("progress %s\n", qPrintable(w.board.lblProgress.text()));
    std::printf("title %s\n", qPrintable(w.windowTitle()));
    std::fflush(stdout);
    // KESTO_DESKS_SHOT=<folder>: each window's picture at the end, for the README.
    if (const QString shot = qEnvironmentVariable("KESTO_DESKS_SHOT"); !shot.isEmpty())
        w.grab().save(shot + QStringLiteral("/desk-") + parts[2] + QStringLiteral(".png"));
    w.btnPort.setChecked(false);
    return deadline.hasExpired() ? 4 : 0;
}

QProcess *startWindow(const QStringList &parts)
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTO_DESKS_WINDOW"), parts.join(QChar(0x1f)));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), QStringList());
    return p;
}

QStringList statusLines(const QByteArray &output)
{
    QStringList out;
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith("status "))
            out << QString::fromUtf8(line.mid(7));
    return out;
}

class TstDesks : public SettingsTest
{
    Q_OBJECT

    PgServer pg;

    // A new database with one batch of batchSize numbers; its id.
    qint64 makeBatch(TestJournal &tj)
    {
        Journal j;
        if (!j.open(tj.location(), {QStringLiteral("desk-setup"), QStringLiteral("1.0-test")}).ok())
            return 0;
        QStringList numbers;
        for (int k = 0; k < batchSize; ++k)
            numbers << numberOf(k);
        const JournalBatches::Added added = JournalBatches(j).add(
            0, JournalBatches::Range::make(QStringLiteral("ZZZZZZZZZZZZ"), 0, batchSize - 1, 1, 0), numbers);
        return added.status.ok() ? added.batchId : 0;
    }

    // Checks the journal against the dumps of the desks' simulators (stopped here): every number of
    // the batch recorded done exactly once, on a card of the recording desk's simulator that holds it;
    // a card that holds a number without a done row has that desk's "writing" row for that card and
    // number (an unsure card), and there are at most `unsure` of those. Empty when all is well.
    QString checkCards(TestJournal &tj, const QHash<QString, SimProcess *> &sims, int unsure = 0,
                       int count = batchSize)
    {
        QHash<QString, QHash<quint64, QString>> onCards;
        for (auto it = sims.cbegin(); it != sims.cend(); ++it) {
            if (it.value()->stop() != 0)
                return QStringLiteral("the simulator of %1 did not end cleanly").arg(it.key());
            bool ok = false;
            onCards.insert(it.key(), held(it.value()->dump(&ok)));
            if (!ok)
                return QStringLiteral("the dump of %1 cannot be read").arg(it.key());
        }
        QSqlQuery q(tj.raw());
        if (!q.exec(QStringLiteral("SELECT number, card_serial, desk FROM entries WHERE outcome = 'done'")))
            return QStringLiteral("the journal cannot be read");
        QSet<QString> done;
        QSet<QString> doneCards; // desk, serial, number of every done row
        int recorded = 0;
        while (q.next()) {
            const QString number = q.value(0).toString();
            const quint64 serial = q.value(1).toULongLong();
            const QString desk = q.value(2).toString();
            ++recorded;
            if (done.contains(number))
                return QStringLiteral("%1 recorded done twice").arg(number);
            done.insert(number);
            doneCards.insert(desk + u' ' + QString::number(serial, 16) + u' ' + number);
            if (onCards.value(desk).value(serial) != number)
                return QStringLiteral("%1 done by %2 on card %3, which holds '%4'")
                    .arg(number, desk)
                    .arg(serial, 8, 16, QLatin1Char('0'))
                    .arg(onCards.value(desk).value(serial));
        }
        if (recorded != count)
            return QStringLiteral("%1 numbers recorded done, not %2").arg(recorded).arg(count);
        q.finish();
        QSet<QString> writing; // desk, serial, number of every "writing" row
        if (!q.exec(
                QStringLiteral("SELECT desk, card_serial, number FROM entries WHERE outcome = 'writing'")))
            return QStringLiteral("the journal cannot be read");
        while (q.next())
            writing.insert(q.value(0).toString() + u' ' + QString::number(q.value(1).toULongLong(), 16) + u' '
                           + q.value(2).toString());
        int cards = 0, unsureCards = 0;
        for (auto it = onCards.cbegin(); it != onCards.cend(); ++it) {
            for (auto card = it.value().cbegin(); card != it.value().cend(); ++card) {
                const QString key = it.key() + u' ' + QString::number(card.key(), 16) + u' ' + card.value();
                if (doneCards.contains(key))
                    ++cards;
                else if (writing.contains(key))
                    ++unsureCards;
                else
                    return QStringLiteral("card %1 holds %2, which is not recorded").arg(key, card.value());
            }
        }
        if (unsureCards > unsure)
            return QStringLiteral("%1 unsure cards, more than %2").arg(unsureCards).arg(unsure);
        // As many cards hold a number as numbers are done, and each done one is on a card: once each.
        if (cards != count)
            return QStringLiteral("%1 cards hold a number, not %2").arg(cards).arg(count);
        return QString();
    }

    // Waits until desk `a` has done a few cards and is caught, frozen (SIGSTOP), in the middle of one:
    // its "writing" row still says so 200 ms after the freeze (otherwise the card was finished meanwhile,
    // and it goes on to the next). The row and its item in *entry and *item; false when never caught.
    bool catchMidCard(DeskProcess &a, TestJournal &tj, qint64 *entry, qint64 *item)
    {
        QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired()) {
            if (!a.running())
                return false;
            QSqlQuery q(tj.raw());
            if (tj.value(QStringLiteral("SELECT COUNT(*) FROM entries WHERE outcome = 'done'")).toInt() >= 3
                && q.exec(QStringLiteral("SELECT id, item_id FROM entries WHERE outcome = 'writing'"))
                && q.next()) {
                const qint64 id = q.value(0).toLongLong();
                if (!a.freeze())
                    return false;
                // A commit already on its way has arrived by now.
                QTest::qWait(200);
                if (tj.value(QStringLiteral("SELECT outcome FROM entries WHERE id = %1").arg(id)).toString()
                    == QLatin1String("writing")) {
                    *entry = id;
                    *item = q.value(1).toLongLong();
                    return true;
                }
                if (!a.thaw())
                    return false;
            }
            QTest::qWait(2);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        if (!PgServer::missing().isEmpty())
            QSKIP(qPrintable(PgServer::missing()));
        QString error;
        QVERIFY2(pg.start(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        QString error;
        QVERIFY2(pg.stop(&error), qPrintable(error));
    }

    void twoDesks()
    {
        TestJournal tj(TestJournal::Postgres, &pg);
        QString error;
        QVERIFY2(tj.create(&error), qPrintable(error));
        const qint64 batch = makeBatch(tj);
        QVERIFY(batch);
        SimProcess simA, simB;
        QVERIFY(startSim(simA, QStringLiteral("0")));
        QVERIFY(startSim(simB, QStringLiteral("100000")));

        // Both begin together once both readers are online: a desk that started first on a busy machine
        // could write most of the batch before the other got going.
        DeskProcess a, b;
        DeskProcess::Setup setupA{tj.text(), batch, deskA, simA.path(), leaseMs, deskTimeoutMs};
        DeskProcess::Setup setupB{tj.text(), batch, deskB, simB.path(), leaseMs, deskTimeoutMs};
        setupA.go = setupB.go = tmp.filePath(QStringLiteral("go"));
        QVERIFY(a.start(setupA));
        QVERIFY(b.start(setupB));
        QVERIFY(DeskProcess::startTogether({setupA, setupB}, 120000));
        QVERIFY2(a.waitForEnd(deskTimeoutMs + 30000), qPrintable(a.output()));
        QVERIFY2(b.waitForEnd(deskTimeoutMs + 30000), qPrintable(b.output()));
        const DeskProcess::Report ra = a.report(), rb = b.report();
        qInfo("desk-a wrote %d cards in %d passes, desk-b %d in %d", ra.cards, ra.passes, rb.cards,
              rb.passes);
        QCOMPARE(ra.cards + rb.cards, batchSize);
        // Both worked at once: each desk's first card was done before the other's last, so neither waited
        // for the other to finish. (How the cards were shared out depends on the machine's load.)
        QVERIFY(ra.cards > 0 && rb.cards > 0);
        const auto doneTime = [&](const char *which, const QString &desk) {
            return tj
                .value(
                    QStringLiteral("SELECT %1(time_utc) FROM entries WHERE outcome = 'done' AND desk = '%2'")
                        .arg(QLatin1String(which), desk))
                .toLongLong();
        };
        QVERIFY(doneTime("MIN", deskA) < doneTime("MAX", deskB));
        QVERIFY(doneTime("MIN", deskB) < doneTime("MAX", deskA));
        QCOMPARE(checkCards(tj, {{deskA, &simA}, {deskB, &simB}}), QString());
    }

    // Two batches of the same numbers, each desk writing its own at the same time: the claims belong to
    // the numbers, so every number goes onto one card of one desk, and both batches end done, the
    // numbers of the other desk "done in batch N".
    void sameNumbersInTwoBatches()
    {
        TestJournal tj(TestJournal::Postgres, &pg);
        QString error;
        QVERIFY2(tj.create(&error), qPrintable(error));
        const qint64 batchA = makeBatch(tj), batchB = makeBatch(tj);
        QVERIFY(batchA && batchB && batchA != batchB);
        SimProcess simA, simB;
        QVERIFY(startSim(simA, QStringLiteral("0")));
        QVERIFY(startSim(simB, QStringLiteral("100000")));

        DeskProcess a, b;
        QVERIFY(a.start({tj.text(), batchA, deskA, simA.path(), leaseMs, deskTimeoutMs}));
        QVERIFY(b.start({tj.text(), batchB, deskB, simB.path(), leaseMs, deskTimeoutMs}));
        QVERIFY2(a.waitForEnd(deskTimeoutMs + 30000), qPrintable(a.output()));
        QVERIFY2(b.waitForEnd(deskTimeoutMs + 30000), qPrintable(b.output()));
        const DeskProcess::Report ra = a.report(), rb = b.report();
        qInfo("desk-a wrote %d cards of batch %lld, desk-b %d of batch %lld", ra.cards, batchA, rb.cards,
              batchB);
        QCOMPARE(ra.cards + rb.cards, batchSize);
        {
            Journal j;
            QVERIFY(j.open(tj.location(), {deskA, QStringLiteral("1.0-test")}).ok());
            for (const qint64 batch : {batchA, batchB})
                QCOMPARE(JournalBatches(j).load(batch).counts.done, batchSize);
        }
        QCOMPARE(checkCards(tj, {{deskA, &simA}, {deskB, &simB}}), QString());
    }

    // A desk stopped (SIGSTOP) in the middle of a card for longer than its lease: the other desk does
    // not take the number over (the card may hold it) and writes the rest; the stopped desk, going on,
    // finds its claim still its own and finishes the card. Every number on one card.
    void deskStalledPastLease()
    {
        TestJournal tj(TestJournal::Postgres, &pg);
        QString error;
        QVERIFY2(tj.create(&error), qPrintable(error));
        const qint64 batch = makeBatch(tj);
        QVERIFY(batch);
        SimProcess simA, simB;
        QVERIFY(startSim(simA, QStringLiteral("0"), {"--pause", "0", "--baud", "19200", "--rf-ms", "5"}));
        QVERIFY(startSim(simB, QStringLiteral("100000")));
        DeskProcess a, b;
        QVERIFY(a.start({tj.text(), batch, deskA, simA.path(), leaseMs, deskTimeoutMs}));

        qint64 entry = 0, item = 0;
        QVERIFY2(catchMidCard(a, tj, &entry, &item), "desk-a was never caught in the middle of a card");
        // desk-b writes everything else while desk-a stands still, its lease long run out.
        QVERIFY(b.start({tj.text(), batch, deskB, simB.path(), leaseMs, deskTimeoutMs}));
        QVERIFY2(b.waitForEnd(deskTimeoutMs + 30000), qPrintable(b.output()));
        QCOMPARE(tj.value(QStringLiteral("SELECT COUNT(*) FROM entries WHERE item_id = %1 AND desk = '%2'")
                              .arg(item)
                              .arg(deskB))
                     .toInt(),
                 0);
        QVERIFY(a.thaw());
        QVERIFY2(a.waitForEnd(deskTimeoutMs + 30000), qPrintable(a.output()));
        QCOMPARE(tj.value(QStringLiteral("SELECT outcome FROM entries WHERE id = %1").arg(entry)).toString(),
                 QStringLiteral("done"));
        QCOMPARE(checkCards(tj, {{deskA, &simA}, {deskB, &simB}}), QString());
    }

    void oneDeskKilled()
    {
        TestJournal tj(TestJournal::Postgres, &pg);
        QString error;
        QVERIFY2(tj.create(&error), qPrintable(error));
        const qint64 batch = makeBatch(tj);
        QVERIFY(batch);
        // desk-a's line paced as a real reader's, so that a card's page writes take long enough to be
        // caught; desk-b, at full speed, begins once desk-a is dead (the two at once are twoDesks).
        SimProcess simA, simB;
        QVERIFY(startSim(simA, QStringLiteral("0"), {"--pause", "0", "--baud", "19200", "--rf-ms", "5"}));
        QVERIFY(startSim(simB, QStringLiteral("100000")));

        DeskProcess a, b;
        QVERIFY(a.start({tj.text(), batch, deskA, simA.path(), leaseMs, deskTimeoutMs}));

        // Once desk-a has done a few cards: killed in the middle of one.
        qint64 entry = 0, item = 0;
        QVERIFY2(catchMidCard(a, tj, &entry, &item), "desk-a was never caught in the middle of a card");
        QVERIFY(a.kill());
        QVERIFY(b.start({tj.text(), batch, deskB, simB.path(), leaseMs, deskTimeoutMs}));
        const quint64 serial =
            tj.value(QStringLiteral("SELECT card_serial FROM entries WHERE id = %1").arg(entry))
                .toULongLong();

        QVERIFY2(b.waitForEnd(deskTimeoutMs + 30000), qPrintable(b.output()));
        const DeskProcess::Report rb = b.report();
        qInfo("desk-a killed in the middle of card %08llX, desk-b wrote %d cards in %d passes",
              qulonglong(serial), rb.cards, rb.passes);

        // desk-b never takes the number over: desk-a's card may hold it. The number stays unsure, desk-a's
        // attempt still "writing", and desk-b is through with every other number.
        QVERIFY(
            tj.value(QStringLiteral("SELECT COUNT(*) FROM entries WHERE item_id = %1 AND outcome = 'done'")
                         .arg(item))
                .toInt()
            == 0);
        QCOMPARE(tj.value(QStringLiteral("SELECT outcome FROM entries WHERE id = %1").arg(entry)).toString(),
                 QStringLiteral("writing"));
        {
            Journal j;
            QVERIFY(j.open(tj.location(), {deskB, QStringLiteral("1.0-test")}).ok());
            JournalStatus st;
            const QList<Journal::Record> unsure = j.unsure(&st);
            QVERIFY2(st.ok(), qPrintable(st.message()));
            QCOMPARE(unsure.size(), 1);
            QCOMPARE(unsure[0].id, entry);
            QCOMPARE(unsure[0].desk, deskA);
            QCOMPARE(quint64(unsure[0].serial), serial);
            const JournalBatches::Batch loaded = JournalBatches(j).load(batch);
            QCOMPARE(loaded.counts.done, batchSize - 1);
            QCOMPARE(loaded.counts.unsure, 1);
        }

        // desk-a started again, told to check cards: the card still lies on its reader and settles the
        // number there, holding it or written with it; no other card gets it.
        DeskProcess again;
        DeskProcess::Setup checking{tj.text(), batch, deskA, simA.path(), leaseMs, deskTimeoutMs};
        checking.check = true;
        QVERIFY(again.start(checking));
        QVERIFY2(again.waitForEnd(deskTimeoutMs + 30000), qPrintable(again.output()));
        QCOMPARE(
            tj.value(QStringLiteral("SELECT card_serial FROM entries WHERE item_id = %1 AND outcome = 'done'")
                         .arg(item))
                .toULongLong(),
            serial);
        QCOMPARE(checkCards(tj, {{deskA, &simA}, {deskB, &simB}}), QString());
    }

    // Two of the program's windows share a batch: the first generates it and starts, the second opens
    // it and starts too. Every number is written once; each window shows the other's numbers as
    // taken or done by the other desk.
    void twoWindows()
    {
        TestJournal tj(TestJournal::Postgres, &pg);
        QString error;
        QVERIFY2(tj.create(&error), qPrintable(error));
        SimProcess simA, simB;
        // Cards laid 100 ms apart: a window's worker looks at its list once per cycle, and at once a
        // desk could write the whole list in the time the other one takes to begin its pass.
        QVERIFY(startSim(simA, QStringLiteral("0"), {"--pause", "100"}));
        QVERIFY(startSim(simB, QStringLiteral("100000"), {"--pause", "100"}));

        std::unique_ptr<QProcess> a(startWindow(
            {tj.text(), simA.path(), deskA, tmp.filePath(QStringLiteral("a.cfg")), QStringLiteral("0")}));
        QVERIFY(a->waitForStarted());
        QByteArray outA;
        qint64 batch = 0;
        QDeadlineTimer deadline(60000);
        while (!batch && !deadline.hasExpired()) {
            QVERIFY(a->state() == QProcess::Running);
            a->waitForReadyRead(100);
            outA += a->readAllStandardOutput();
            for (const QByteArray &line : outA.split('\n'))
                if (line.startsWith("batch "))
                    batch = line.mid(6).toLongLong();
        }
        QVERIFY2(batch > 0, "the first window made no batch");
        std::unique_ptr<QProcess> b(startWindow(
            {tj.text(), simB.path(), deskB, tmp.filePath(QStringLiteral("b.cfg")), QString::number(batch)}));
        QVERIFY(b->waitForStarted());
        QByteArray outB;
        while (!(outA.contains("ready\n") && outB.contains("ready\n")) && !deadline.hasExpired()) {
            QVERIFY(a->state() == QProcess::Running);
            QVERIFY(b->state() == QProcess::Running);
            b->waitForReadyRead(50);
            a->waitForReadyRead(50);
            outA += a->readAllStandardOutput();
            outB += b->readAllStandardOutput();
        }
        QVERIFY2(!deadline.hasExpired(), "the windows did not get ready");
        // Written out now: QProcess buffers what it is given until its events are handled, and the
        // waits below would hand B its line only once A has ended.
        for (QProcess *desk : {a.get(), b.get()}) {
            desk->write("go\n");
            QVERIFY(desk->waitForBytesWritten(10000));
            desk->closeWriteChannel();
        }
        QVERIFY(a->waitForFinished(300000));
        QVERIFY(b->waitForFinished(300000));
        outA += a->readAllStandardOutput();
        outB += b->readAllStandardOutput();
        QCOMPARE(a->exitCode(), 0);
        QCOMPARE(b->exitCode(), 0);

        const QStringList shownA = statusLines(outA), shownB = statusLines(outB);
        QCOMPARE(shownA.size(), windowBatch);
        QCOMPARE(shownB.size(), windowBatch);
        // To the end, each window shows the other's work as it is: done by the other desk.
        const QStringList allowedA{"done", "done by desk-b"};
        const QStringList allowedB{"done", "done by desk-a"};
        for (const QString &t : shownA)
            QVERIFY2(allowedA.contains(t), qPrintable(t));
        for (const QString &t : shownB)
            QVERIFY2(allowedB.contains(t), qPrintable(t));
        const int doneA = int(shownA.count(QStringLiteral("done")));
        const int doneB = int(shownB.count(QStringLiteral("done")));
        qInfo("desk-a wrote %d cards, desk-b %d", doneA, doneB);
        QVERIFY(doneA > 0 && doneB > 0);
        QCOMPARE(doneA + doneB, windowBatch);
        // The progress line counts the other desk's numbers apart, never as skipped; the titles name
        // the desks.
        const auto line = [](const QByteArray &out, const char *what) {
            for (const QByteArray &l : out.split('\n'))
                if (l.startsWith(what))
                    return QString::fromUtf8(l.mid(qstrlen(what)));
            return QString();
        };
        const QString progressA = line(outA, "progress "), progressB = line(outB, "progress ");
        QVERIFY2(
            progressA.startsWith(
                QStringLiteral("%1 of %2 done \u00B7 %3 by desk-b").arg(doneA).arg(windowBatch).arg(doneB)),
            qPrintable(progressA));
        QVERIFY2(
            progressB.startsWith(
                QStringLiteral("%1 of %2 done \u00B7 %3 by desk-a").arg(doneB).arg(windowBatch).arg(doneA)),
            qPrintable(progressB));
        QVERIFY(!progressA.contains(QLatin1String("skipped"))
                && !progressB.contains(QLatin1String("skipped")));
        QVERIFY2(line(outA, "title ").startsWith(QStringLiteral("Kesto Desk Control \u2014 desk-a")),
                 qPrintable(line(outA, "title ")));
        QVERIFY2(line(outB, "title ").startsWith(QStringLiteral("Kesto Desk Control \u2014 desk-b")),
                 qPrintable(line(outB, "title ")));
        QCOMPARE(checkCards(tj, {{deskA, &simA}, {deskB, &simB}}, 0, windowBatch), QString());
    }

    // The server goes away in the middle of a pass (its connections cut) and comes back: the pass
    // stops, the desk goes on once the journal answers again, and every card that holds a number is
    // recorded done: a card whose outcome the server did not get was unsure, and its check settled it.
    void serverAwayMidPass()
    {
        TestJournal tj(TestJournal::Postgres, &pg);
        QString error;
        QVERIFY2(tj.create(&error), qPrintable(error));
        const qint64 batch = makeBatch(tj);
        QVERIFY(batch);
        SimProcess sim;
        QVERIFY(startSim(sim, QStringLiteral("0")));
        // The desk has the card it was writing when the server went (still on its reader) checked.
        DeskProcess a;
        DeskProcess::Setup setup{tj.text(), batch, deskA, sim.path(), leaseMs, deskTimeoutMs};
        setup.check = true;
        QVERIFY(a.start(setup));
        QTRY_VERIFY_WITH_TIMEOUT(
            tj.value(QStringLiteral("SELECT COUNT(*) FROM entries WHERE outcome = 'done'")).toInt() >= 10,
            120000);
        tj.closeRaw();
        QVERIFY2(pg.stop(&error), qPrintable(error));
        QVERIFY2(pg.start(&error), qPrintable(error));
        QVERIFY2(a.waitForEnd(deskTimeoutMs + 30000), qPrintable(a.output()));
        const DeskProcess::Report r = a.report();
        qInfo("%d cards in %d passes, %d stopped by the journal", r.cards, r.passes, r.stops);
        QVERIFY(r.stops >= 1);
        QCOMPARE(checkCards(tj, {{deskA, &sim}}), QString());
    }

    // The server stops answering (every process of it stopped) while the worker is inside a journal call,
    // the claim of the second item: Disconnect (Thr::stop with the window's limit) ends the run in time,
    // the call cut; the pass stops with the journal unreachable, and the cut claim left nothing behind.
    void stopWhileServerFrozen()
    {
        TestJournal tj(TestJournal::Postgres, &pg);
        QString error;
        QVERIFY2(tj.create(&error), qPrintable(error));
        const qint64 batch = makeBatch(tj);
        QVERIFY(batch);
        Journal j;
        const Journal::Identity identity{deskA, QStringLiteral("1.0-test")};
        QVERIFY(j.open(tj.location(), identity).ok());
        const QList<JournalBatches::Item> items = JournalBatches(j).load(batch).items.mid(0, 3);
        QCOMPARE(items.size(), 3);
        QList<Thr::Card> cards;
        QHash<quint64, qint64> ids;
        for (const JournalBatches::Item &item : items) {
            cards.append({quint64(item.id), item.number});
            ids.insert(quint64(item.id), item.id);
        }

        // Freezes the server right before the claim of item `at`, in the worker's thread: the worker is
        // then inside a call that the server does not answer.
        struct FreezingRecorder : JournalRecorder
        {
            using JournalRecorder::JournalRecorder;
            PgServer *server = nullptr;
            quint64 at = 0;
            std::atomic<bool> frozen{false};
            Claim claim(quint64 handle, const QString &number) override
            {
                if (handle == at)
                    frozen = server->freeze();
                return JournalRecorder::claim(handle, number);
            }
        };
        auto recorder = std::make_shared<FreezingRecorder>(tj.location(), identity);
        recorder->server = &pg;
        recorder->at = cards[1].handle;
        recorder->setSession(j.session());
        recorder->setItems(ids);

        SimProcess sim;
        QVERIFY(startSim(sim, QStringLiteral("0")));
        DebugCollector debug;
        EventRecorder events;
        Thr thr(&events);
        thr.setPortName(sim.path());
        thr.setRecorder(recorder);
        const auto thawAnyway = qScopeGuard([&] { pg.thaw(); });
        thr.start();
        QTRY_VERIFY_WITH_TIMEOUT(!events.starting(QStringLiteral("DevOnline")).isEmpty(), 30000);
        thr.beginWriting(cards, false);
        QTRY_VERIFY_WITH_TIMEOUT(recorder->frozen, 60000);

        thr.stop(Thr::stopLimit);
        QVERIFY2(debug.contains(QStringLiteral("Thr::stop() OK")), qPrintable(debug.lines().join(u'\n')));
        QVERIFY(!thr.isRunning());
        QTRY_VERIFY(events.ended());
        QCOMPARE(events.starting(QStringLiteral("Journal stopped")),
                 QStringList{
                     QStringLiteral("Journal stopped #%1: journal unreachable: %2: the call was interrupted")
                         .arg(cards[1].handle)
                         .arg(tj.location().display())});
        QVERIFY(pg.thaw());
        const QList<JournalBatches::Item> after = JournalBatches(j).load(batch).items.mid(0, 3);
        QCOMPARE(after.size(), 3);
        QCOMPARE(after[0].state, ItemState::Done);
        QCOMPARE(after[1].state, ItemState::Open);
        QCOMPARE(after[2].state, ItemState::Open);
        j.close();
        QCOMPARE(sim.stop(), 0);
    }

    // (Last: it stops the server for a while.)
    void startWhileServerAway()
    {
        TestJournal tj(TestJournal::Postgres, &pg);
        QString error;
        QVERIFY2(tj.create(&error), qPrintable(error));
        cfg.set("port", "/nonexistent/kesto-test-port");
        Main w(JournalSetup{tj.text(), QStringLiteral("desk-w"), QStringLiteral("1.0-test")});
        w.spbStart.setValue(1);
        w.spbStop.setValue(3);
        w.btnAdd.click();
        QCOMPARE(w.lv.topLevelItemCount(), 3);

        QVERIFY2(pg.stop(&error), qPrintable(error));
        w.btnRun.click();
        QVERIFY(!w.btnRun.isChecked());
        QVERIFY(!w.btnPort.isChecked());
        const QString refused = logLines(w.logBox()).constLast();
        QVERIFY2(refused.startsWith(QStringLiteral("journal unreachable: ") + tj.location().display())
                     && refused.endsWith(QStringLiteral(" — cards cannot be written")),
                 qPrintable(refused));

        QVERIFY2(pg.start(&error), qPrintable(error));
        w.btnRun.click();
        QVERIFY(w.btnRun.isChecked());
        w.btnRun.setChecked(false);
        w.btnPort.setChecked(false);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString window = qEnvironmentVariable("KESTO_DESKS_WINDOW");
    if (!window.isEmpty())
        return windowChild(window);
    const int child = DeskProcess::runChildIfAsked();
    if (child >= 0)
        return child;
    TstDesks test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_desks.moc"
