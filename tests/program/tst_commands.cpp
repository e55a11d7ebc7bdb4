// The program's commands without a window, run as the operator runs them: a customer's number list
// imported into a batch (refused lines, numbers done before), the batches listed, the settings' journal
// and --desk, and command lines whose options do not go together refused before anything opens.

#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "journal/journallocation.h"

#ifndef KESTO_PROGRAM
#error "KESTO_PROGRAM is set by tests/CMakeLists.txt"
#endif

namespace {

struct Run
{
    int code = -1;
    QByteArray out, err;
};

} // namespace

class TstCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

    QString path(const char *name) const { return tmp.filePath(QString::fromLatin1(name)); }

    Run run(QStringList args, const QByteArray &input = QByteArray())
    {
        args << QStringLiteral("--settings") << path("kestodesk.cfg") << QStringLiteral("--journal")
             << path("journal.sqlite");
        return runAsIs(args, input);
    }

    // The program with these arguments only, in the folder `where` (empty: this test's).
    Run runAsIs(const QStringList &args, const QByteArray &input = QByteArray(), const QString &where = {})
    {
        QProcess p;
        p.setWorkingDirectory(where);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KESTO_PROGRAM), args);
        Run r;
        if (!p.waitForStarted(30000))
            return r;
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return r;
        r.code = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // The CSV lines of --list-batches after its header.
    QList<QByteArray> batches()
    {
        const Run r = run({QStringLiteral("--list-batches")});
        if (r.code != 0)
            return {"failed: " + r.err};
        QList<QByteArray> lines = r.out.trimmed().split('\n');
        lines.removeFirst();
        for (QByteArray &l : lines)
            l = l.trimmed();
        return lines;
    }

private slots:
    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::newRow("--batch alone") << QStringList{"--batch", "1"} << "--batch goes with";
        QTest::newRow("--hex alone") << QStringList{"--hex"} << "--hex goes with --import";
        QTest::newRow("two commands")
            << QStringList{"--list-batches", "--import", "x.csv"} << "one command at a time";
        QTest::newRow("--batch no number")
            << QStringList{"--import", "x.csv", "--batch", "x"} << "--batch needs a batch number";
        QTest::newRow("--column 0") << QStringList{"--import", "x.csv", "--column", "0"}
                                    << "--column needs a column number";
        QTest::newRow("--batch and --new-batch")
            << QStringList{"--import", "x.csv", "--batch", "1", "--new-batch", "A"} << "exclude each other";
        QTest::newRow("--journal empty") << QStringList{"--list-batches", "--journal", ""}
                                         << "--journal needs a value";
        QTest::newRow("--desk blank") << QStringList{"--list-batches", "--desk", " "} << "--desk needs a value";
        QTest::newRow("--port empty, window") << QStringList{"--port="} << "--port needs a value";
    }
    void badCommandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        const Run r = run(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(says.toUtf8()), r.err.constData());
    }

    // The settings' journal is found beside the settings file, from whatever folder the program starts
    // in; --desk names this run's desk (its current batch) and leaves the settings file as it was.
    void settingsJournalAndRunOnlyDesk()
    {
        QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("desk/elsewhere")));
        const QString settings = path("desk/kestodesk.cfg");
        const QByteArray content = "desk=A\njournal=j.sqlite\n";
        {
            QFile f(settings);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QFile list(path("desk/list.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("111\n222\n");
        list.close();
        const QStringList common{QStringLiteral("--settings"), settings};
        Run r = runAsIs(common + QStringList{"--import", path("desk/list.txt"), "--new-batch", "B2", "--desk", "D2"},
                        {}, path("desk/elsewhere"));
        QCOMPARE(r.code, 0);
        QVERIFY(QFile::exists(path("desk/j.sqlite")));
        QVERIFY(!QFile::exists(path("desk/elsewhere/j.sqlite")));
        r = runAsIs(common + QStringList{"--report", "-", "--desk", "D2"});
        QVERIFY2(r.code == 0, r.err.constData());
        r = runAsIs(common + QStringList{"--report", "-"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("this desk has no current batch"), r.err.constData());
        QFile kept(settings);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
    }

    void importAndList()
    {
        QFile list(path("order.csv"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("name;number\r\nDoe;12345\r\nRoe;67890\r\nPoe;12x\r\n");
        list.close();

        // A refused line stops the import unless the good lines are asked for.
        Run r = run({QStringLiteral("--import"), path("order.csv"), QStringLiteral("--new-batch"),
                     QStringLiteral("Order 4711")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("order.csv:4: 12x: not a number"), r.err.constData());
        QVERIFY(!QFile::exists(path("journal.sqlite"))); // read first: the journal is not even made
        r = run({QStringLiteral("--import"), path("order.csv"), QStringLiteral("--new-batch"),
                 QStringLiteral("Order 4711"), QStringLiteral("--skip-bad")});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains("2 numbers imported into batch 1"), r.out.constData());
        QList<QByteArray> rows = batches();
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows[0].startsWith("1,Order 4711,") && rows[0].contains(",imported from order.csv,,0,2,"),
                 rows[0].constData());

        // 12345 goes onto a card; the same list again, from the standard input into the current batch.
        {
            Journal j;
            QVERIFY(j.open(JournalLocation::parse(path("journal.sqlite")), {"desk-t", "test"}).ok());
            const JournalBatches::Batch b = JournalBatches(j).load(1);
            QVERIFY(b.status.ok());
            const JournalBatches::Item &item = b.items[0];
            QCOMPARE(item.number, QStringLiteral("000000012345"));
            QCOMPARE(j.claim(item.id, item.number).result, Journal::ClaimResult::Claimed);
            QVERIFY(j.beginWrite(item.id, 0x20000001, QStringLiteral("HITAG S")).status.ok());
            QVERIFY(
                j.finish(item.id, JournalOutcome::Done, {0x20000001, QStringLiteral("HITAG S"), false}).ok());
        }
        const QByteArray again = "12345\n55555\n";
        r = run({QStringLiteral("--import"), QStringLiteral("-")}, again);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("1 of the 2 numbers are done"), r.err.constData());
        r = run({QStringLiteral("--import"), QStringLiteral("-"), QStringLiteral("--only-new")}, again);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains("1 numbers imported into batch 1"), r.out.constData());
        rows = batches();
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows[0].contains(",1,3,"), rows[0].constData());

        // The delivery list of the desk's current batch: the one card done, in every form of its number;
        // the report as PDF.
        r = run({QStringLiteral("--report"), QStringLiteral("-")});
        QCOMPARE(r.code, 0);
        const QList<QByteArray> delivery = r.out.split('\n');
        QCOMPARE(delivery.size(), 3); // header, one card, the last line end
        QVERIFY2(
            delivery[1].startsWith("000000012345,0000003039,0000012345,00012345,00000.12345,\"000,12345\","
                                   "20000001,HITAG S,no,"),
            delivery[1].constData());
        r = run({QStringLiteral("--report"), path("delivery.pdf"), QStringLiteral("--batch"),
                 QStringLiteral("1")});
        QCOMPARE(r.code, 0);
        QFile pdf(path("delivery.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QCOMPARE(run({QStringLiteral("--report"), path("delivery.txt")}).code, 2);
        r = run({QStringLiteral("--export-journal"), QStringLiteral("-")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith("time_utc,batch,number,"));
        QCOMPARE(r.out.count("\r\n"), 2); // the header and the one card's row
    }
};

QTEST_GUILESS_MAIN(TstCommands)
#include "tst_commands.moc"
