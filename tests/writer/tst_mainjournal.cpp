// The card writer window with its production record: the batch restored at start, the questions of
// Generate and Start, Delete and the Batch menu, the journal's news during a pass, and a journal that
// cannot be written. Each test has a journal file of its own (TestJournal); what a pass writes is left
// to the worker's suite (tst_thr) and the end-to-end suites.

#include <QtTest>

#include <QMenuBar>
#include <QProcess>
#include <QTreeWidget>

#include "app/sqcfg.h"
#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "tests/support/guitest.h"
#include "tests/support/testjournal.h"
#include "worker/events.h"
#include "writer/batchdialog.h"
#include "writer/batchmenu.h"
#include "writer/importdialog.h"
#include <QRadioButton>
#include "writer/carditem.h"
#include "writer/journalsession.h"
#include "writer/main.h"

namespace {

const char *const noSuchPort = "/nonexistent/kesto-test-port";
const QString desk = QStringLiteral("desk-t");
const Journal::Identity identity{desk, QStringLiteral("1.0-test")};
const QString fmt = QStringLiteral("0000000ZZZZV");

// The number the default format makes of k with version 2.
QString numberOf(int k)
{
    return QStringLiteral("0000000%1").arg(k, 4, 10, QLatin1Char('0')) + u'2';
}

QStringList numbers(int first, int last)
{
    QStringList out;
    for (int k = first; k <= last; ++k)
        out << numberOf(k);
    return out;
}

QStringList listNumbers(const Main &w)
{
    QStringList out;
    for (int i = 0; i < w.lv.topLevelItemCount(); ++i)
        out << w.lv.topLevelItem(i)->text(0);
    return out;
}

QStringList statuses(const Main &w)
{
    QStringList out;
    for (int i = 0; i < w.lv.topLevelItemCount(); ++i)
        out << w.lv.topLevelItem(i)->text(1);
    return out;
}

CardItem *row(const Main &w, int i)
{
    return static_cast<CardItem *>(w.lv.topLevelItem(i));
}

void generate(Main &w, int start, int stop)
{
    w.spbStart.setValue(start);
    w.spbStop.setValue(stop);
    w.spbStep.setValue(1);
    w.spbVers.setValue(2);
    w.btnAdd.click();
}

void deliver(Main &w, QEvent *e)
{
    QCoreApplication::postEvent(&w, e);
    QCoreApplication::processEvents();
}

// A session token of this machine whose process has ended: the pid of a program that ran and exited.
QString endedSession()
{
    QProcess p;
    p.start(QStringLiteral("true"), QStringList());
    p.waitForFinished();
    QStringList parts = JournalSession::newSession().split(u':');
    parts[1] = QString::number(p.processId() ? p.processId() : 999999999);
    return parts.join(u':');
}

} // namespace

class TstMainJournal : public SettingsTest
{
    Q_OBJECT

    TestJournal *tj = nullptr;

    JournalSetup setup() const { return {tj->path(), desk, QStringLiteral("1.0-test")}; }

    // The journal as the library sees it, on a connection of the test's own.
    bool open(Journal &j)
    {
        const JournalStatus st = j.open(tj->location(), identity);
        if (!st.ok())
            qWarning() << st.message();
        return st.ok();
    }

    // A batch of the desk with the numbers of first..last (default format, version 2); its item ids.
    QList<qint64> addBatch(Journal &j, int first, int last, qint64 *batch = nullptr)
    {
        const JournalBatches::Added a = JournalBatches(j).add(
            0, JournalBatches::Range::make(fmt, first, last, 1, 2), numbers(first, last));
        if (batch)
            *batch = a.batchId;
        return a.itemIds;
    }

    static bool writeDone(Journal &j, qint64 id, const QString &number, quint32 serial)
    {
        return j.claim(id, number).result == Journal::ClaimResult::Claimed
               && j.beginWrite(id, serial, QStringLiteral("HITAG 2")).status.ok()
               && j.finish(id, JournalOutcome::Done, {serial, QStringLiteral("HITAG 2"), true}).ok();
    }

    void newJournal()
    {
        delete tj;
        tj = new TestJournal(TestJournal::Sqlite);
        QString error;
        QVERIFY2(tj->create(&error), qPrintable(error));
    }

private slots:
    // (init() is the settings' own: every test starts with empty settings.)
    void initTestCase() { newJournal(); }
    void cleanup() { newJournal(); }
    void cleanupTestCase() { delete tj; }

    // The desk's current batch comes back with every item's state; a card that an ended instance was
    // writing reads unsure at once, in the list and in the log, with its serial.
    void restoredAtStart()
    {
        {
            Journal j;
            QVERIFY(open(j));
            const QList<qint64> ids = addBatch(j, 1, 5);
            QVERIFY(writeDone(j, ids[0], numberOf(1), 0x20000001));
            QCOMPARE(j.claim(ids[1], numberOf(2)).result, Journal::ClaimResult::Claimed);
            QVERIFY(j.finish(ids[1], JournalOutcome::Skipped).ok());
            Journal crashed;
            crashed.setSession(endedSession());
            QVERIFY(open(crashed));
            QCOMPARE(crashed.claim(ids[2], numberOf(3)).result, Journal::ClaimResult::Claimed);
            QVERIFY(crashed.beginWrite(ids[2], 0x20000003, QStringLiteral("HITAG S")).status.ok());
            // A live instance's claim stands.
            Journal live;
            QVERIFY(open(live));
            QCOMPARE(live.claim(ids[3], numberOf(4)).result, Journal::ClaimResult::Claimed);
        }
        Main w(setup());
        QCOMPARE(listNumbers(w), numbers(1, 5));
        QCOMPARE(statuses(w),
                 (QStringList{"done", "skipped", "unsure — check this card", "taken by desk-t", ""}));
        QVERIFY(showsPicture(row(w, 0)->icon(1), "Ok_16x16.png"));
        QCOMPARE(row(w, 0)->writtenText(), QStringLiteral("HITAG 2 · serial 20000001 · locked"));
        QCOMPARE(row(w, 2)->toolTip(1), QStringLiteral("card 20000003"));
        const QStringList log = logLines(w.logBox());
        QCOMPARE(log.value(0), QStringLiteral("journal ") + tj->path());
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^batch of \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d restored: 1 of 5 done$"))
                     .match(log.value(1))
                     .hasMatch(),
                 qPrintable(log.join(u'\n')));
        QCOMPARE(log.value(2), QStringLiteral("unsure — check this card 20000003 (0000000 0003 2)"));
        QVERIFY(w.btnRun.isEnabled() && w.btnDel.isEnabled());
        auto *bar = w.findChild<QMenuBar *>(QStringLiteral("mbMnu"));
        QCOMPARE(bar->actions().value(1)->text(), QStringLiteral("Batch"));
    }

    // Generate asks before it adds numbers that were written before or that stand in the list: Only new
    // ones (the default), Add all, Cancel. Nothing is asked on an empty journal and an empty list.
    void generateAsksAboutRepeats()
    {
        Main w(setup());
        Asked none;
        QPointer<QTimer> watch = answerNextBox(&none, QString());
        generate(w, 1, 3);
        QVERIFY(!none.seen);
        delete watch;
        QCOMPARE(listNumbers(w), numbers(1, 3));

        Journal j;
        QVERIFY(open(j));
        const JournalBatches::Batch b = JournalBatches(j).load(w.journal->batchId());
        QCOMPARE(b.items.size(), 3);
        QVERIFY(writeDone(j, b.items[0].id, numberOf(1), 0x20000001));
        QVERIFY(writeDone(j, b.items[1].id, numberOf(2), 0x20000002));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

        Asked asked;
        answerNextBox(&asked, QStringLiteral("Only new ones"));
        generate(w, 3, 6);
        QCOMPARE(asked.name, QStringLiteral("msgRepeated"));
        QCOMPARE(asked.text,
                 QStringLiteral("1 of the 4 numbers stand in the list already (first: 0000000 0003 "
                                "2). Add them anyway?"));
        QCOMPARE(asked.defaultButton, QStringLiteral("Only new ones"));
        QCOMPARE(asked.escapeButton, QStringLiteral("Cancel"));
        QCOMPARE(listNumbers(w), numbers(1, 6));

        answerNextBox(&asked, QStringLiteral("Cancel"));
        generate(w, 1, 10);
        QCOMPARE(asked.text,
                 QStringLiteral("2 of the 10 numbers were already written to cards (first: 0000000 "
                                "0001 2, %1), 4 more stand in the list already. Add them anyway?")
                     .arg(today));
        QCOMPARE(listNumbers(w), numbers(1, 6));

        // A new batch: the written numbers are asked about across batches.
        answerNextBox(&asked, QStringLiteral("Yes"));
        Asked named;
        answerNextInput(&named, QString("Order 9"));
        w.journal->newBatch();
        QCOMPARE(asked.text,
                 QStringLiteral("The current batch is not finished: 0 of 6 numbers are done. Start a "
                                "new batch?"));
        QCOMPARE(w.lv.topLevelItemCount(), 0);
        answerNextBox(&asked, QStringLiteral("Add all"));
        generate(w, 2, 4);
        QCOMPARE(asked.text,
                 QStringLiteral("1 of the 3 numbers were already written to cards (first: 0000000 "
                                "0002 2, %1). Add them anyway?")
                     .arg(today));
        QCOMPARE(listNumbers(w), numbers(2, 4));
        QCOMPARE(JournalBatches(j).load(w.journal->batchId()).items.size(), 3);
        JournalBatches::Batch first = JournalBatches(j).load(b.info.id);
        QCOMPARE(first.items.size(), 6);
    }

    // Start with done items in the list asks once: Leave out (the default) hands the worker the others
    // only, Write again all of them, Cancel starts nothing.
    void startAsksAboutDoneItems_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("handed");
        QTest::addColumn<bool>("writing");
        QTest::newRow("leave out") << "Leave out" << QStringList{numberOf(2), numberOf(4)} << true;
        QTest::newRow("write again") << "Write again" << numbers(1, 4) << true;
        QTest::newRow("cancel") << "Cancel" << QStringList() << false;
    }
    void startAsksAboutDoneItems()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, handed);
        QFETCH(bool, writing);
        {
            Journal j;
            QVERIFY(open(j));
            const QList<qint64> ids = addBatch(j, 1, 4);
            QVERIFY(writeDone(j, ids[0], numberOf(1), 0x20000001));
            QVERIFY(writeDone(j, ids[2], numberOf(3), 0x20000003));
        }
        cfg.set("port", noSuchPort);
        Main w(setup());
        Asked asked;
        answerNextBox(&asked, answer);
        w.btnRun.click();
        QCOMPARE(asked.name, QStringLiteral("msgDone"));
        QCOMPARE(asked.text,
                 QStringLiteral("2 of the 4 numbers in the list are already done. Leave them out?"));
        QCOMPARE(asked.defaultButton, QStringLiteral("Leave out"));
        QCOMPARE(asked.escapeButton, QStringLiteral("Cancel"));
        QCOMPARE(w.btnRun.isChecked(), writing);
        QStringList got;
        if (writing)
            for (const Thr::Card &c : w.pass.cards())
                got << c.number;
        QCOMPARE(got, handed);
        QCOMPARE(w.btnPort.isChecked(), writing);
        w.btnRun.setChecked(false);
        w.btnPort.setChecked(false);
    }

    // A journal that cannot be opened, or only read: the window starts, says why, fills the list on
    // Generate, and Start writes nothing.
    void writingRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logged");
        QTest::newRow("cannot be opened") << "blocked"
                                          << "journal error: cannot create the folder";
        QTest::newRow("newer than the program") << "newer"
                                                << "journal is read-only: the journal";
    }
    void writingRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, logged);
        JournalSetup s = setup();
        if (kind == QLatin1String("blocked")) {
            // A folder that runs through a regular file cannot be made, not even by root.
            QFile plain(tmp.filePath(QStringLiteral("plain")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            s.location = plain.fileName() + QStringLiteral("/sub/journal.sqlite");
        } else {
            {
                Journal j;
                QVERIFY(open(j));
                addBatch(j, 1, 2);
            }
            QString error;
            QVERIFY2(tj->exec({QStringLiteral("PRAGMA user_version = 99")}, &error), qPrintable(error));
            tj->closeRaw();
        }
        cfg.set("port", noSuchPort);
        Main w(s);
        const QString first = logLines(w.logBox()).join(u'\n');
        QVERIFY2(first.contains(logged) && first.contains(QStringLiteral(" — cards cannot be written")),
                 qPrintable(first));
        generate(w, 5, 6);
        QVERIFY(listNumbers(w).contains(numberOf(6)));
        const int before = w.logBox()->count();
        Asked none;
        QPointer<QTimer> watch = answerNextBox(&none, QString());
        w.btnRun.click();
        QVERIFY(!none.seen);
        delete watch;
        QVERIFY(!w.btnRun.isChecked());
        QVERIFY(!w.btnPort.isChecked());
        QVERIFY(!w.thr.isRunning());
        const QString refused = logLines(w.logBox()).value(before);
        QVERIFY2(refused.startsWith(logged.left(10))
                     && refused.endsWith(QStringLiteral(" — cards cannot be written")),
                 qPrintable(refused));
        auto *menu = w.findChild<BatchMenu *>();
        QVERIFY(menu);
        QVERIFY(!menu->actNew->isEnabled());
        QCOMPARE(menu->actExport->isEnabled(), kind == QLatin1String("newer"));
    }

    // What other desks do to the batch shows when a pass ends and at Start, not at every card: done by
    // them, taken by them, unsure after their writer stopped, free again when their claim ran out.
    // Start counts their done items as done; Open batch shows them too.
    void otherDesks()
    {
        QList<qint64> ids;
        {
            Journal j;
            QVERIFY(open(j));
            ids = addBatch(j, 1, 5);
        }
        Main w(setup());
        QCOMPARE(statuses(w), QStringList(5, QString()));
        // A pass begins (on a port that does not open: no card is written here).
        cfg.set("port", noSuchPort);
        w.btnRun.setChecked(true);
        QVERIFY(w.btnRun.isChecked());
        Journal other;
        QVERIFY(other.open(tj->location(), {QStringLiteral("desk-b"), QStringLiteral("1.0-test")}).ok());
        QVERIFY(writeDone(other, ids[0], numberOf(1), 0x30000001));
        QCOMPARE(other.claim(ids[1], numberOf(2)).result, Journal::ClaimResult::Claimed);
        QCOMPARE(other.claim(ids[2], numberOf(3)).result, Journal::ClaimResult::Claimed);
        QVERIFY(other.beginWrite(ids[2], 0x30000003, QStringLiteral("HITAG S")).status.ok());
        QCOMPARE(other.claim(ids[3], numberOf(4)).result, Journal::ClaimResult::Claimed);
        QCOMPARE(other.claim(ids[4], numberOf(5)).result, Journal::ClaimResult::Claimed);
        QString error;
        // desk-b's writer of item 3 stopped long ago.
        QVERIFY2(
            tj->exec({QStringLiteral("UPDATE claims SET lease_until = 0 WHERE item_id = %1").arg(ids[2])},
                     &error),
            qPrintable(error));
        QCOMPARE(statuses(w), QStringList(5, QString()));

        // A pass that ends shows what the other desks did meanwhile.
        w.btnRun.setChecked(false);
        const QStringList seen{"done by desk-b", "taken by desk-b", "unsure — check this card",
                               "taken by desk-b", "taken by desk-b"};
        QCOMPARE(statuses(w), seen);
        QVERIFY(row(w, 0)->isWritten());
        QCOMPARE(row(w, 2)->toolTip(1), QStringLiteral("card 30000003"));
        // Numbers of another desk are counted apart, never as skipped.
        QCOMPARE(w.board.lblProgress.text(), QStringLiteral("0 of 5 done \u00B7 4 by desk-b"));

        // desk-b's claim on item 4 runs out; it finishes item 2. The window's own card events do not
        // read the journal again.
        QVERIFY2(
            tj->exec({QStringLiteral("UPDATE claims SET lease_until = 0 WHERE item_id = %1").arg(ids[3])},
                     &error),
            qPrintable(error));
        QVERIFY(other.beginWrite(ids[1], 0x30000002, QStringLiteral("HITAG S")).status.ok());
        QVERIFY(
            other.finish(ids[1], JournalOutcome::Done, {0x30000002, QStringLiteral("HITAG S"), false}).ok());
        deliver(w, new CardEvent(cardStarted, row(w, 4)->handle()));
        QCOMPARE(statuses(w), seen);

        // Start looks first: the two done by desk-b are done.
        Asked asked;
        answerNextBox(&asked, QStringLiteral("Cancel"));
        w.btnRun.click();
        QVERIFY(asked.seen);
        QCOMPARE(asked.text,
                 QStringLiteral("2 of the 5 numbers in the list are already done. Leave them out?"));
        QVERIFY(!w.btnRun.isChecked());
        QCOMPARE(statuses(w), (QStringList{"done by desk-b", "done by desk-b", "unsure — check this card", "",
                                           "taken by desk-b"}));
        QCOMPARE(w.board.lblProgress.text(), QStringLiteral("0 of 5 done \u00B7 3 by desk-b"));

        // While idle, the list follows the journal by itself: desk-b takes the free number up and
        // finishes the last one.
        QCOMPARE(other.claim(ids[3], numberOf(4)).result, Journal::ClaimResult::Claimed);
        QVERIFY(other.beginWrite(ids[4], 0x30000005, QStringLiteral("HITAG S")).status.ok());
        QVERIFY(
            other.finish(ids[4], JournalOutcome::Done, {0x30000005, QStringLiteral("HITAG S"), false}).ok());
        w.journalTick.start(10);
        QTRY_COMPARE(statuses(w).mid(3), (QStringList{"taken by desk-b", "done by desk-b"}));
        QTRY_COMPARE(w.board.lblProgress.text(), QStringLiteral("0 of 5 done \u00B7 4 by desk-b"));
        w.journalTick.stop();

        // Opened again, the batch says the same.
        w.journal->openBatch(w.journal->batchId());
        QCOMPARE(statuses(w).mid(0, 3),
                 (QStringList{"done by desk-b", "done by desk-b", "unsure — check this card"}));
    }

    // The worker's journal news: a record that failed stops the pass with a log line and a message box
    // (and marks the card at hand unsure when it may hold the number); a card that held a number says
    // which, and that number's item is no longer shown done; another desk's items say so.
    void journalNews()
    {
        {
            Journal j;
            QVERIFY(open(j));
            const QList<qint64> ids = addBatch(j, 1, 4);
            QVERIFY(writeDone(j, ids[0], numberOf(1), 0x20000001));
        }
        Main w(setup());
        const quint64 first = row(w, 0)->handle();
        const quint64 second = row(w, 1)->handle();
        const quint64 third = row(w, 2)->handle();
        deliver(w, new CardEvent(cardStarted, second));
        auto *over = new JournalEvent(JournalEvent::Overwrote, second);
        over->serial = 0x20000001;
        over->number = numberOf(1);
        over->format = fmt;
        over->written = QDateTime(QDate(2026, 12, 12), QTime(14, 3)).toUTC();
        over->previousItem = first;
        deliver(w, over);
        QStringList log = logLines(w.logBox());
        QCOMPARE(log.mid(log.size() - 2),
                 (QStringList{"card 20000001 held 0000000 0001 2 (written 2026-12-12 14:03)",
                              "writing card 0000000 0002  2 ... "}));
        QCOMPARE(row(w, 0)->text(1), QStringLiteral("overwritten"));
        QVERIFY(!row(w, 0)->isWritten());

        deliver(w, new CardEvent(cardStarted, third));
        auto *taken = new JournalEvent(JournalEvent::Taken, third);
        taken->desk = QStringLiteral("desk-b");
        deliver(w, taken);
        deliver(w, new ValEvent(evtSkip, third));
        QCOMPARE(row(w, 2)->text(1), QStringLiteral("taken by desk-b"));
        log = logLines(w.logBox());
        QCOMPARE(log.mid(log.size() - 2),
                 (QStringList{"writing card 0000000 0003  2 ... taken by desk-b", "skipped"}));

        auto *stopped = new JournalEvent(JournalEvent::Stopped, second);
        stopped->text = QStringLiteral("journal error: disk I/O error");
        stopped->unsure = true;
        Asked asked;
        answerNextBox(&asked, QStringLiteral("OK"));
        deliver(w, stopped);
        deliver(w, new ValEvent(evtSkip, second));
        QTRY_VERIFY(asked.seen);
        QCOMPARE(asked.name, QStringLiteral("msgJournal"));
        QCOMPARE(asked.text, QStringLiteral("journal error: disk I/O error — pass stopped"));
        QCOMPARE(w.board.lblPrompt.text(), QStringLiteral("Journal error — pass stopped"));

        // A server's message of several lines: one log line, the whole in its tool tip and the box.
        w.pass.begin(w.cardSnapshot(), QDateTime::currentDateTime());
        w.board.writing(true);
        deliver(w, new CardEvent(cardStarted, third));
        auto *lost = new JournalEvent(JournalEvent::Stopped, third);
        const QString server = QStringLiteral("journal unreachable: could not connect to server\n\tIs the "
                                              "server running and accepting connections on port 5432?");
        lost->text = server;
        Asked box;
        answerNextBox(&box, QStringLiteral("OK"));
        deliver(w, lost);
        QTRY_VERIFY(box.seen);
        QVERIFY(box.text.contains(server));
        QCOMPARE(logLines(w.logBox()).constLast(),
                 QStringLiteral("journal unreachable: could not connect to server — pass stopped"));
        QVERIFY(w.logBox()->itemData(w.logBox()->count() - 1, Qt::ToolTipRole).toString().contains(server));
        QCOMPARE(w.board.lblPrompt.text(), QStringLiteral("Journal unreachable — pass stopped"));
        QVERIFY(logLines(w.logBox()).contains(asked.text));
        QCOMPARE(row(w, 1)->text(1), QStringLiteral("unsure — check this card"));
    }

    // A session counts as ended only when it ran in this very place (machine, boot, process namespace)
    // and its process is gone: a cloned machine or a container on this kernel shares the machine id (or
    // the boot) but counts its process ids apart, and its live claims must stand.
    void sessionEnded()
    {
        const QStringList dead = endedSession().split(u':');
        const QStringList place = dead[0].split(u'/');
        const auto other = [&](int part) {
            QStringList p = place;
            p[part] += QStringLiteral("x");
            return QStringList{p.join(u'/'), dead[1], dead[2]}.join(u':');
        };
        QVERIFY(JournalSession::sessionEnded(dead.join(u':')));
        QVERIFY(!JournalSession::newSession().isEmpty());
        QVERIFY(!JournalSession::sessionEnded(JournalSession::newSession())); // this very process
        for (int part = 0; part < place.size(); ++part)
            QVERIFY2(!JournalSession::sessionEnded(other(part)), qPrintable(other(part)));
#ifdef Q_OS_LINUX
        QCOMPARE(place.size(), 3); // machine, boot, process namespace
#endif
    }

    // The journal's news about unsure numbers and checks: a number left unsure says so with its card;
    // the worker asking for the card of an unsure attempt shows the prompt and a question whose answer
    // reaches the worker, closed when the check is over; a card that held the number is done; a number
    // done in another batch says which; a good card of the batch refused says what it holds.
    void unsureNews()
    {
        {
            Journal j;
            QVERIFY(open(j));
            addBatch(j, 1, 4);
        }
        Main w(setup());
        const quint64 first = row(w, 0)->handle();
        const quint64 second = row(w, 1)->handle();
        const quint64 third = row(w, 2)->handle();
        deliver(w, new CardEvent(cardStarted, first));
        auto *unsure = new JournalEvent(JournalEvent::Unsure, first);
        unsure->serial = 0x20000001;
        deliver(w, unsure);
        deliver(w, new ValEvent(evtSkip, first));
        QCOMPARE(row(w, 0)->text(1), QStringLiteral("unsure — check this card"));
        QCOMPARE(row(w, 0)->toolTip(1), QStringLiteral("card 20000001"));

        // The prompt as in a pass.
        w.board.connecting(QStringLiteral("ttyS9"));
        deliver(w, new ValEvent(evtDevOnline, QStringLiteral("readersim 1.0")));
        w.board.writing(true);
        deliver(w, new CardEvent(cardStarted, second));
        auto *check = new JournalEvent(JournalEvent::Check, second);
        check->serial = 0x20000002;
        deliver(w, check);
        QCOMPARE(w.board.lblPrompt.text(), QStringLiteral("Lay card 20000002 to check 0000000 0002 2"));
        auto *box = w.findChild<QMessageBox *>(QStringLiteral("msgCheck"));
        QVERIFY(box && box->isVisible());
        QVERIFY(!box->isModal());
        for (QAbstractButton *b : box->buttons())
            if (b->text() == QLatin1String("Card not at hand: write again"))
                QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(w.thr.checkAnswer.load(), int(Thr::checkWriteAgain));
        w.thr.checkAnswer = Thr::checkNone;
        QTRY_VERIFY(!w.findChild<QMessageBox *>(QStringLiteral("msgCheck")));

        deliver(w, new CardEvent(cardStarted, third));
        check = new JournalEvent(JournalEvent::Check, third);
        check->serial = 0x20000003;
        deliver(w, check);
        QVERIFY(w.findChild<QMessageBox *>(QStringLiteral("msgCheck")));
        auto *checked = new JournalEvent(JournalEvent::Checked, third);
        checked->serial = 0x20000003;
        checked->verdict = int(CardRecorder::Verdict::Held);
        deliver(w, checked);
        auto *done = new CardEvent(cardDone, third);
        done->serial = 0x20000003;
        done->kind = CardKind::HitagS;
        deliver(w, done);
        QTRY_VERIFY(!w.findChild<QMessageBox *>(QStringLiteral("msgCheck")));
        QStringList log = logLines(w.logBox());
        QVERIFY2(log.contains(QStringLiteral("lay card 20000003 to check 0000000 0003 2")),
                 qPrintable(log.join(u'\n')));
        QVERIFY2(log.contains(QStringLiteral("card 20000003 holds 0000000 0003 2: done")),
                 qPrintable(log.join(u'\n')));
        QCOMPARE(row(w, 2)->text(1), QStringLiteral("done"));
        QCOMPARE(w.thr.checkAnswer.load(), int(Thr::checkNone));

        const quint64 fourth = row(w, 3)->handle();
        deliver(w, new CardEvent(cardStarted, fourth));
        auto *elsewhere = new JournalEvent(JournalEvent::DoneElsewhere, fourth);
        elsewhere->desk = QStringLiteral("desk-b");
        elsewhere->batch = 77;
        deliver(w, elsewhere);
        deliver(w, new ValEvent(evtSkip, fourth));
        QCOMPARE(row(w, 3)->text(1), QStringLiteral("done in batch 77"));
        auto *holds = new JournalEvent(JournalEvent::HoldsDone, fourth);
        holds->serial = 0x20000009;
        holds->number = numberOf(1);
        holds->format = fmt;
        deliver(w, holds);
        log = logLines(w.logBox());
        QVERIFY2(log.contains(QStringLiteral("card holds 0000000 0001 2 of this batch")),
                 qPrintable(log.join(u'\n')));
    }

    // A card done stays done when Stop or Skip comes at its very end (the worker then follows its done
    // with a skip): the card holds the number and the record says so.
    // What the journal knows of the first number (0000000 0001 2), as this desk's window shows it: the
    // item's status, the progress line, and the line that follows a card laid while idle.
    void journalStates_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<quint32>("serial");   // of the card laid while idle; 0: the reader did not say
        QTest::addColumn<QString>("cardLine"); // a pattern
        QTest::addColumn<bool>("trouble");     // the prompt says it too
        const QString when = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d");
        QTest::newRow("done here") << "here"
                                   << "done"
                                   << "1 of 3 done" << quint32(0x20000001)
                                   << "0000000 0001 2 — batch \\d+, done " + when + " by desk-t on this card"
                                   << false;
        QTest::newRow("done by another desk")
            << "other"
            << "done by desk-b"
            << "0 of 3 done \u00B7 1 by desk-b" << quint32(0)
            << "0000000 0001 2 — batch Order 9, done " + when + " by desk-b on card 30000001" << false;
        QTest::newRow("being written by another desk")
            << "claimed"
            << "taken by desk-b"
            << "0 of 3 done \u00B7 1 by desk-b" << quint32(0x30000001) << "not in the journal" << false;
        QTest::newRow("unsure") << "unsure"
                                << "unsure — check this card"
                                << "0 of 3 done" << quint32(0) << "not in the journal" << false;
        QTest::newRow("not in the journal")
            << "none"
            << ""
            << "0 of 3 done" << quint32(0x20000010) << "not in the journal" << false;
        QTest::newRow("the journal has it on another card")
            << "here"
            << "done"
            << "1 of 3 done" << quint32(0x20000010)
            << "the journal has this number on card 20000001, this card is 20000010 — check it" << true;
        QTest::newRow("on two cards")
            << "twice"
            << "done"
            << "1 of 3 done" << quint32(0x20000001)
            << "the journal has this number on 2 cards: 30000002, 20000001 — check them" << true;
    }
    void journalStates()
    {
        QFETCH(QString, state);
        QFETCH(QString, status);
        QFETCH(QString, progress);
        QFETCH(quint32, serial);
        QFETCH(QString, cardLine);
        QFETCH(bool, trouble);
        {
            Journal j;
            QVERIFY(open(j));
            const QList<qint64> ids = addBatch(j, 1, 3);
            Journal other;
            QVERIFY(other.open(tj->location(), {QStringLiteral("desk-b"), QStringLiteral("1.0-test")}).ok());
            if (state == QLatin1String("here") || state == QLatin1String("twice"))
                QVERIFY(writeDone(j, ids[0], numberOf(1), 0x20000001));
            if (state == QLatin1String("other")) {
                QVERIFY(writeDone(other, ids[0], numberOf(1), 0x30000001));
                CHECK(JournalBatches(j).rename(JournalBatches(j).current().id, QStringLiteral("Order 9")));
            }
            if (state == QLatin1String("claimed") || state == QLatin1String("unsure"))
                QCOMPARE(other.claim(ids[0], numberOf(1)).result, Journal::ClaimResult::Claimed);
            if (state == QLatin1String("unsure")) {
                QVERIFY(other.beginWrite(ids[0], 0x30000001, QStringLiteral("HITAG 2")).status.ok());
                QString error;
                QVERIFY2(tj->exec({QStringLiteral("UPDATE claims SET lease_until = 0")}, &error),
                         qPrintable(error));
            }
            if (state == QLatin1String("twice")) {
                // The number written once more, on another card, by the other desk in a batch of its own.
                const QList<qint64> again =
                    JournalBatches(other)
                        .add(0, JournalBatches::Range::make(fmt, 1, 1, 1, 2), numbers(1, 1))
                        .itemIds;
                QCOMPARE(other.claim(again.value(0), numberOf(1), Journal::Again).result,
                         Journal::ClaimResult::Claimed);
                QVERIFY(other.beginWrite(again.value(0), 0x30000002, QStringLiteral("HITAG 2")).status.ok());
                QVERIFY(other
                            .finish(again.value(0), JournalOutcome::Done,
                                    {0x30000002, QStringLiteral("HITAG 2"), false})
                            .ok());
            }
        }
        Main w(setup());
        QCOMPARE(row(w, 0)->text(1), status);
        QCOMPARE(w.board.lblProgress.text(), progress);
        // The card laid while idle: the log's card line stays as it is, the journal's words follow it.
        deliver(w, new ReadEvent(1 * 10 + 2, false, serial));
        const QStringList log = logLines(w.logBox());
        QCOMPARE(log.value(log.size() - 2), QStringLiteral("card dec:000000000012 / hex:0000000C"));
        QVERIFY2(QRegularExpression(QLatin1Char('^') + cardLine + QLatin1Char('$'))
                     .match(log.constLast())
                     .hasMatch(),
                 qPrintable(log.constLast()));
        // A card that must be looked at says so in the prompt too.
        QCOMPARE(w.board.lblPrompt.text() == log.constLast(), trouble);
    }

    void doneStaysDone()
    {
        Main w(setup());
        generate(w, 1, 2);
        const quint64 first = row(w, 0)->handle();
        deliver(w, new CardEvent(cardStarted, first));
        auto *done = new CardEvent(cardDone, first);
        done->serial = 0x20000001;
        done->kind = CardKind::Hitag2;
        deliver(w, done);
        deliver(w, new ValEvent(evtSkip, first));
        QCOMPARE(row(w, 0)->text(1), QStringLiteral("done"));
        QVERIFY(row(w, 0)->isWritten());
        QCOMPARE(logLines(w.logBox()).constLast(), QStringLiteral("skipped"));
        // A card never done still reads skipped.
        deliver(w, new CardEvent(cardStarted, row(w, 1)->handle()));
        deliver(w, new ValEvent(evtSkip, row(w, 1)->handle()));
        QCOMPARE(row(w, 1)->text(1), QStringLiteral("skipped"));
    }

    // Start names the numbers whose earlier attempt may be on a card, once: leave them out, or have
    // their cards checked during the pass. A number done in another batch reads "done in batch N".
    void startAsksAboutUnsure()
    {
        qint64 otherBatch = 0;
        {
            Journal j;
            QVERIFY(open(j));
            const QList<qint64> old = addBatch(j, 3, 3, &otherBatch);
            QVERIFY(writeDone(j, old[0], numberOf(3), 0x20000003));
            const QList<qint64> ids = addBatch(j, 1, 4);
            Journal crashed;
            QVERIFY(open(crashed));
            crashed.setSession(endedSession());
            QCOMPARE(crashed.claim(ids[1], numberOf(2)).result, Journal::ClaimResult::Claimed);
            QVERIFY(crashed.beginWrite(ids[1], 0x20000002, QStringLiteral("HITAG S")).status.ok());
        }
        Main w(setup());
        QCOMPARE(statuses(w), (QStringList{"", "unsure — check this card",
                                           QStringLiteral("done in batch %1").arg(otherBatch), ""}));
        cfg.set("port", noSuchPort);
        Asked done, asked;
        answerNextBox(&done, QStringLiteral("Leave out"), [&] {
            QTimer::singleShot(50, [&] { answerNextBox(&asked, QStringLiteral("Leave out")); });
        });
        w.btnRun.click();
        QTRY_VERIFY(asked.seen);
        QCOMPARE(asked.name, QStringLiteral("msgUnsure"));
        QVERIFY2(asked.text.startsWith(QStringLiteral(
                     "These numbers may already be on a card, as an attempt to write them ended without an "
                     "outcome: 0000000 0002 2 on card 20000002.")),
                 qPrintable(asked.text));
        QStringList handed;
        for (const Thr::Card &c : w.pass.cards())
            handed << c.number;
        QCOMPARE(handed, (QStringList{numberOf(1), numberOf(4)}));
        w.btnRun.setChecked(false);

        // Cancel starts nothing.
        answerNextBox(&done, QStringLiteral("Leave out"), [&] {
            QTimer::singleShot(50, [&] { answerNextBox(&asked, QStringLiteral("Cancel")); });
        });
        asked = Asked();
        w.btnRun.click();
        QTRY_VERIFY(asked.seen);
        QVERIFY(!w.btnRun.isChecked());
    }

    // Deleted items leave the batch; New batch asks while the batch is unfinished, then for its name,
    // which the title shows; Open batch... lists and filters the batches and brings an earlier one back;
    // Rename batch... names it; Export journal... writes the record.
    void batchMenu()
    {
        {
            Main w(setup());
            generate(w, 1, 5);
            w.lv.topLevelItem(1)->setSelected(true);
            w.lv.topLevelItem(3)->setSelected(true);
            w.btnDel.click();
            QCOMPARE(listNumbers(w), (QStringList{numberOf(1), numberOf(3), numberOf(5)}));
        }
        Main w(setup());
        QCOMPARE(listNumbers(w), (QStringList{numberOf(1), numberOf(3), numberOf(5)}));
        const qint64 old = w.journal->batchId();

        auto *menu = w.findChild<BatchMenu *>(QStringLiteral("popBatch"));
        QVERIFY(menu);
        Asked asked;
        answerNextBox(&asked, QStringLiteral("No"));
        menu->actNew->trigger();
        QCOMPARE(asked.name, QStringLiteral("msgNewBatch"));
        QCOMPARE(asked.text,
                 QStringLiteral("The current batch is not finished: 0 of 3 numbers are done. Start a "
                                "new batch?"));
        QCOMPARE(w.lv.topLevelItemCount(), 3);
        answerNextBox(&asked, QStringLiteral("Yes"));
        Asked named;
        answerNextInput(&named, QStringLiteral(" Order 4711 "));
        menu->actNew->trigger();
        QCOMPARE(named.name, QStringLiteral("dlgBatchName"));
        QCOMPARE(w.lv.topLevelItemCount(), 0);
        QVERIFY(!w.btnRun.isEnabled());
        QCOMPARE(w.windowTitle(), QStringLiteral("Kesto Desk Control \u2014 desk-t \u2014 Order 4711"));
        generate(w, 7, 7);

        QStringList shown;
        QTimer::singleShot(0, &w, [&] {
            auto *dlg = qobject_cast<BatchDialog *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            for (int i = 0; i < dlg->twBatches->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *r = dlg->twBatches->topLevelItem(i);
                shown << QStringList{r->text(1), r->text(3), r->text(4), r->text(6), r->text(7)}.join(u'|');
            }
            // The filter leaves the rows that hold its text; the batch chosen is one of them.
            dlg->ledFilter->setText(QStringLiteral("order 47"));
            QCOMPARE(dlg->chosen(), w.journal->batchId());
            dlg->ledFilter->setText(QStringLiteral("1\u20135"));
            QCOMPARE(dlg->chosen(), old);
            dlg->accept();
        });
        menu->actOpen->trigger();
        QCOMPARE(shown, (QStringList{"Order 4711|desk-t|0000000ZZZZV 7\u20137|0|1",
                                     "|desk-t|0000000ZZZZV 1\u20135|0|3"}));
        QCOMPARE(w.journal->batchId(), old);
        QCOMPARE(w.windowTitle(), QStringLiteral("Kesto Desk Control \u2014 desk-t"));
        answerNextInput(&named, QStringLiteral("Order 4700"));
        menu->actRename->trigger();
        QCOMPARE(named.defaultButton, QString()); // it had no name
        QCOMPARE(w.windowTitle(), QStringLiteral("Kesto Desk Control \u2014 desk-t \u2014 Order 4700"));
        JournalStatus st;
        QCOMPARE(w.journal->batchList(&st).constLast().name, QStringLiteral("Order 4700"));
        QCOMPARE(listNumbers(w), (QStringList{numberOf(1), numberOf(3), numberOf(5)}));
        QVERIFY(w.btnRun.isEnabled());

        const QString csv = tmp.filePath(QStringLiteral("out.csv"));
        QVERIFY(w.journal->exportTo(csv).status.ok());
        QVERIFY(
            fileText(csv).startsWith("time_utc,batch,number,value,card_serial,card_kind,locked,outcome,"));
        QVERIFY(logLines(w.logBox()).constLast().startsWith(QStringLiteral("journal exported to ")));

        // While a pass runs, the list stays: no new batch, no other batch.
        cfg.set("port", noSuchPort);
        w.btnRun.setChecked(true);
        QVERIFY(!menu->actNew->isEnabled() && !menu->actOpen->isEnabled() && menu->actExport->isEnabled());
        w.btnRun.setChecked(false);
        QVERIFY(menu->actNew->isEnabled() && menu->actOpen->isEnabled());
        w.btnPort.setChecked(false);
    }

    // Import numbers...: the refused lines are shown and may be left out, numbers already in the list go
    // through the Generate question, the others are listed whole and recorded with the file they came
    // from; into a new batch, the list is replaced.
    void importNumbers()
    {
        Main w(setup());
        generate(w, 1, 3);
        const QString path = tmp.filePath(QStringLiteral("order.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("number\n" + numberOf(2) + "\n777\nabc\n").toUtf8());
        file.close();
        auto *menu = w.findChild<BatchMenu *>(QStringLiteral("popBatch"));
        QVERIFY(menu);
        const auto fillDialog = [&](bool newBatch, const QString &name) {
            QTimer::singleShot(0, &w, [=] {
                auto *dlg = qobject_cast<ImportDialog *>(QApplication::activeModalWidget());
                QVERIFY(dlg);
                QVERIFY(dlg->rbCurrent->isEnabled());
                dlg->ledFile->setText(path);
                (newBatch ? dlg->rbNew : dlg->rbCurrent)->setChecked(true);
                dlg->ledName->setText(name);
                dlg->accept();
            });
        };
        Asked refused, repeated;
        answerNextBox(&refused, QStringLiteral("Import the good ones"), [&] {
            QTimer::singleShot(50, [&] { answerNextBox(&repeated, QStringLiteral("Only new ones")); });
        });
        fillDialog(false, QString());
        menu->actImport->trigger();
        QCOMPARE(refused.name, QStringLiteral("msgImportRefused"));
        QVERIFY2(refused.text.contains(QStringLiteral("line 4: abc")), qPrintable(refused.text));
        QTRY_VERIFY(repeated.seen);
        QCOMPARE(repeated.text, QStringLiteral("1 of the 2 numbers stand in the list already (first: %1). "
                                               "Add them anyway?")
                                    .arg(numberOf(2)));
        QCOMPARE(listNumbers(w), (QStringList{numberOf(1), numberOf(2), numberOf(3), "000000000777"}));
        const auto *imported = static_cast<CardItem *>(w.lv.topLevelItem(3));
        QCOMPARE(imported->pre(), QStringLiteral("000000000777")); // whole: no running number highlighted
        QCOMPARE(logLines(w.logBox()).constLast(), QStringLiteral("1 numbers imported from order.csv"));
        const JournalBatches::Batch b = JournalBatches(w.journal->journal()).load(w.journal->batchId());
        QCOMPARE(b.ranges.constLast().source, QStringLiteral("order.csv"));
        QCOMPARE(b.ranges.constLast().sourceLines, 4);

        // Into a new batch: the list holds the file's numbers only, the title names the batch.
        answerNextBox(&refused, QStringLiteral("Import the good ones"));
        fillDialog(true, QStringLiteral("Order 4712"));
        menu->actImport->trigger();
        QCOMPARE(listNumbers(w), (QStringList{numberOf(2), "000000000777"}));
        QCOMPARE(w.windowTitle(), QStringLiteral("Kesto Desk Control \u2014 desk-t \u2014 Order 4712"));
    }

    // A pass that went through its list says how the batch ended: what is left, or, once every item is
    // done by whichever desk, "Batch complete" with a summary line in the log and the report offered; on
    // both desks that show the batch. Stop mid-list says nothing.
    void batchEnd()
    {
        QList<qint64> ids;
        {
            Journal j;
            QVERIFY(open(j));
            ids = addBatch(j, 1, 3);
        }
        Journal other;
        QVERIFY(other.open(tj->location(), {QStringLiteral("desk-b"), QStringLiteral("1.0-test")}).ok());
        QVERIFY(writeDone(other, ids[0], numberOf(1), 0x30000001));
        Main w(setup());
        cfg.set("port", noSuchPort);
        // A pass over the numbers not done yet.
        const auto pass = [&](bool throughList) {
            Asked done;
            answerNextBox(&done, QStringLiteral("Leave out"));
            w.btnRun.setChecked(true);
            QVERIFY(w.btnRun.isChecked());
            if (throughList)
                deliver(w, new QEvent(eventType(evtListDone)));
            else
                w.btnRun.setChecked(false);
            QVERIFY(!w.btnRun.isChecked());
        };
        pass(false);
        QVERIFY(!w.board.lblPrompt.text().startsWith(QStringLiteral("Batch")));
        pass(true);
        QCOMPARE(w.board.lblPrompt.text(),
                 QStringLiteral("Batch not complete: 1 of 3 done, 2 left (2 not written yet)"));
        QCOMPARE(w.board.prompt.current(0).tone, NextStepPrompt::Tone::Trouble);

        // desk-b writes the rest.
        QVERIFY(writeDone(other, ids[1], numberOf(2), 0x30000002));
        QVERIFY(writeDone(other, ids[2], numberOf(3), 0x30000003));
        // The delivery report is offered, its kinds asked for.
        pass(true);
        auto *offer = w.findChild<QMessageBox *>(QStringLiteral("msgBatchComplete"));
        QVERIFY(offer && offer->isVisible() && !offer->isModal());
        QCOMPARE(offer->text(), QStringLiteral("Batch complete: 3 of 3 done. Make the delivery report now?"));
        Asked kinds;
        answerNextBox(&kinds, QStringLiteral("Cancel"));
        for (QAbstractButton *b : offer->buttons())
            if (b->text() == QLatin1String("Report..."))
                b->click();
        QTRY_VERIFY(kinds.seen);
        QCOMPARE(kinds.name, QStringLiteral("msgReport"));
        // A second desk that shows the batch hears the same at the end of its pass.
        {
            Main w2(JournalSetup{tj->path(), QStringLiteral("desk-u"), QStringLiteral("1.0-test")});
            w2.journal->openBatch(w.journal->batchId());
            Asked done2;
            answerNextBox(&done2, QStringLiteral("Leave out"));
            w2.btnRun.setChecked(true);
            deliver(w2, new QEvent(eventType(evtListDone)));
            QCOMPARE(w2.board.lblPrompt.text(), QStringLiteral("Batch complete: 3 of 3 done"));
            w2.btnPort.setChecked(false);
        }
        QCOMPARE(w.board.lblPrompt.text(), QStringLiteral("Batch complete: 3 of 3 done"));
        QVERIFY2(logLines(w.logBox())
                     .constLast()
                     .startsWith(QStringLiteral("batch complete: 3 done, 0 errors, 0 skipped, 0 unsure; ")),
                 qPrintable(logLines(w.logBox()).constLast()));
        const QString csv = tmp.filePath(QStringLiteral("delivery.csv"));
        w.journal->reportTo(csv, JournalSession::ReportKind::Csv);
        QCOMPARE(fileText(csv).count('\n'), 4); // the header and the three cards
        QCOMPARE(logLines(w.logBox()).constLast(),
                 QStringLiteral("delivery list of batch %1 written to %2: 3 cards")
                     .arg(w.journal->batchId())
                     .arg(csv));
        // The next change of the list ends it.
        generate(w, 4, 4);
        QVERIFY(!w.board.lblPrompt.text().startsWith(QStringLiteral("Batch")));
        w.btnPort.setChecked(false);
    }

    // The series fields are kept when the window closes and come back with the next one.
    void seriesRemembered()
    {
        {
            Main w;
            w.ledFormat.setText(QStringLiteral("12ZZZZZV"));
            QFocusEvent left(QEvent::FocusOut);
            QCoreApplication::sendEvent(&w.ledFormat, &left); // the limits follow the format
            w.spbStart.setValue(40000);
            w.spbStop.setValue(40100);
            w.spbStep.setValue(5);
            w.spbVers.setValue(7);
            w.chkLock.setChecked(true);
            w.chkRpt.setCheckState(Qt::PartiallyChecked);
            w.show();
            QVERIFY(w.close());
        }
        delete cfg.root;
        cfg.root = new SQCfgNode("root", nullptr, nullptr);
        QCOMPARE(cfg.read(cfgPath), 0);
        Main w;
        QCOMPARE(w.ledFormat.text(), QStringLiteral("12ZZZZZV"));
        QCOMPARE(w.spbStart.maximum(), 99999);
        QCOMPARE(w.spbStart.value(), 40000);
        QCOMPARE(w.spbStop.value(), 40100);
        QCOMPARE(w.spbStep.value(), 5);
        QCOMPARE(w.spbVers.value(), 7);
        QVERIFY(w.chkLock.isChecked());
        QCOMPARE(w.chkRpt.checkState(), Qt::PartiallyChecked);
        QVERIFY(w.thr.antiRepeat());
    }
};

QTEST_MAIN(TstMainJournal)
#include "tst_mainjournal.moc"
