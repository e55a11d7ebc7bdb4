// The production journal end to end: the real window with its journal and worker writes a series of
// ten numbers against readersim and is killed (SIGKILL) in the middle of the pass; the window started
// again on the same journal restores the list, has the card that was being written checked before its
// number goes anywhere (it holds the number, or is written with it), continues without writing a done
// number again, asks about an overlapping Generate, and `kestodesk --export-journal` writes a record that
// matches what the simulator's cards hold: every card with a number is recorded with it.
//
// The killed program is this test program in a child mode (KESTO_JOURNAL_E2E_CHILD): it builds the
// real window (Main with its JournalSession and worker) as the program does, generates and starts,
// and runs until the parent kills it. The parent watches the journal file to kill it once four cards
// are done, preferably while a fifth is being written.

#include <QtTest>

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "app/sqcfg.h"
#include "tests/support/cardcheck.h"
#include "tests/support/guitest.h"
#include "tests/support/simprocess.h"
#include "worker/emcode.h"
#include "writer/carditem.h"
#include "writer/main.h"

#ifndef KESTO_PROGRAM
#error "KESTO_PROGRAM (the kestodesk program) is set by tests/CMakeLists.txt"
#endif

namespace {

constexpr int passMs = 60000;
const QString desk = QStringLiteral("desk-e2e");

void generate(Main &w, int start, int stop)
{
    w.spbStart.setValue(start);
    w.spbStop.setValue(stop);
    w.spbStep.setValue(1);
    w.spbVers.setValue(2);
    w.btnAdd.click();
}

// The child: the program's window on the journal and port given, writing 1..10.
int runChild(const QString &given)
{
    const QStringList parts = given.split(u'|');
    freshSettings(parts.value(2));
    cfg.set("port", parts.value(1).toUtf8().constData());
    Main w(JournalSetup{parts.value(0), desk, QStringLiteral("1.0-test")});
    w.show();
    generate(w, 1, 10);
    w.btnRun.click();
    return QCoreApplication::exec();
}

// Counts of the journal's rows by outcome, read on a connection of the test's own.
struct Rows
{
    int done = 0;
    int writing = 0;
};

Rows countRows(const QString &path)
{
    Rows r;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("watch"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT outcome, COUNT(*) FROM entries GROUP BY outcome"))) {
                while (q.next()) {
                    if (q.value(0).toString() == QLatin1String("done"))
                        r.done = q.value(1).toInt();
                    else if (q.value(0).toString() == QLatin1String("writing"))
                        r.writing = q.value(1).toInt();
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("watch"));
    return r;
}

QStringList statuses(const Main &w)
{
    QStringList out;
    for (int i = 0; i < w.lv.topLevelItemCount(); ++i)
        out << w.lv.topLevelItem(i)->text(1);
    return out;
}

// One CSV line's fields (the export quotes nothing in these rows: no comma, quote or line break).
// One CSV line's fields: a field in double quotes may hold commas, a doubled quote is a quote.
QList<QByteArray> csvFields(const QByteArray &line)
{
    QList<QByteArray> out{QByteArray()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"')
            out.last().append(line[++i]);
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            out.append(QByteArray());
        else
            out.last().append(c);
    }
    return out;
}

QMap<QString, QString> fields(const QByteArray &header, const QByteArray &line)
{
    QMap<QString, QString> out;
    const QList<QByteArray> names = csvFields(header.trimmed());
    const QList<QByteArray> values = csvFields(line.trimmed());
    for (qsizetype i = 0; i < names.size(); ++i)
        out.insert(QString::fromUtf8(names[i]), QString::fromUtf8(values.value(i)));
    return out;
}

} // namespace

class TstJournalE2e : public SettingsTest
{
    Q_OBJECT

private slots:
    // A card written here and laid again while idle: the worker tells its serial, and the line after
    // the card's log line says the journal has its number on this very card.
    void idleCardChecked()
    {
        SimProcess sim;
        QVERIFY(sim.start({"--cards", "hitag2=00000B01", "--feed"}));
        cfg.set("port", sim.path().toUtf8().constData());
        const QString journal = tmp.filePath(QStringLiteral("idle.sqlite"));
        Main w(JournalSetup{journal, desk, QStringLiteral("1.0-test")});
        w.show();
        generate(w, 1, 1);
        w.btnRun.click();
        QVERIFY(w.btnRun.isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(!w.btnRun.isChecked(), passMs);
        QCOMPARE(statuses(w), QStringList{QStringLiteral("done")});
        QVERIFY(sim.console("remove"));
        QVERIFY(sim.console("place hitag2 00000B01"));
        const QRegularExpression onThisCard(
            QStringLiteral("^0000000 0001 2 \u2014 batch \\d+, done .* by %1 on this card$").arg(desk));
        QTRY_VERIFY_WITH_TIMEOUT(onThisCard.match(logLines(w.logBox()).constLast()).hasMatch(), passMs);
        const QStringList log = logLines(w.logBox());
        QCOMPARE(log.value(log.size() - 2), QStringLiteral("card dec:000000000012 / hex:0000000C"));
        w.btnPort.setChecked(false);
    }

    void killedAndContinued()
    {
        SimProcess sim;
        QVERIFY(sim.start(
            {"--cards", "hitag2:7,hitags:7", "--feed", "--pause", "80", "--baud", "19200", "--rf-ms", "5"}));
        const QString journal = tmp.filePath(QStringLiteral("journal.sqlite"));

        // The first program, killed in the middle of its pass.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTO_JOURNAL_E2E_CHILD"),
                   journal + u'|' + sim.path() + u'|' + tmp.filePath(QStringLiteral("child.cfg")));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        QElapsedTimer since;
        bool killed = false;
        for (QElapsedTimer t; !t.isValid() || t.elapsed() < passMs;) {
            if (!t.isValid())
                t.start();
            const Rows r = countRows(journal);
            if (r.done >= 4 && !since.isValid())
                since.start();
            // Best in the middle of a card; after a while, at any moment.
            if (r.done >= 4 && (r.writing > 0 || since.elapsed() > 3000)) {
                child.kill();
                killed = true;
                break;
            }
            QVERIFY2(child.state() == QProcess::Running, "the first program ended by itself");
            QTest::qWait(5);
        }
        QVERIFY2(killed, "four cards were not done in time");
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const Rows atKill = countRows(journal);
        qInfo("killed with %d cards done and %d being written", atKill.done, atKill.writing);
        QVERIFY(atKill.done >= 4 && atKill.done < 10);
        QVERIFY(atKill.writing <= 1);

        // The second program: the list as it was, at most one card unsure.
        cfg.set("port", sim.path().toUtf8().constData());
        QStringList numbers;
        {
            Main w(JournalSetup{journal, desk, QStringLiteral("1.0-test")});
            w.show();
            QCOMPARE(w.lv.topLevelItemCount(), 10);
            for (int i = 0; i < 10; ++i)
                numbers << w.lv.topLevelItem(i)->text(0);
            const QStringList shown = statuses(w);
            QCOMPARE(int(shown.count(QStringLiteral("done"))), atKill.done);
            QCOMPARE(int(shown.count(QStringLiteral("unsure — check this card"))), atKill.writing);
            const QString restored = QStringLiteral(" restored: %1 of 10 done").arg(atKill.done);
            const QStringList log = logLines(w.logBox());
            QVERIFY2(
                std::any_of(log.cbegin(), log.cend(), [&](const QString &l) { return l.endsWith(restored); }),
                qPrintable(log.join(u'\n')));

            // Start leaves the done ones out.
            QStringList open;
            for (int i = 0; i < 10; ++i)
                if (!static_cast<CardItem *>(w.lv.topLevelItem(i))->isWritten())
                    open << numbers[i];
            // The card that was being written is asked for and checked before its number goes anywhere:
            // it still lies on the reader.
            Asked asked, unsure;
            answerNextBox(&asked, QStringLiteral("Leave out"), [&] {
                if (atKill.writing > 0)
                    QTimer::singleShot(50, [&] { answerNextBox(&unsure, QStringLiteral("Check cards")); });
            });
            w.btnRun.click();
            QCOMPARE(asked.text,
                     QStringLiteral("%1 of the 10 numbers in the list are already done. Leave them out?")
                         .arg(atKill.done));
            QTRY_VERIFY_WITH_TIMEOUT(unsure.seen == (atKill.writing > 0) && w.btnRun.isChecked(), 10000);
            if (atKill.writing > 0)
                QCOMPARE(unsure.name, QStringLiteral("msgUnsure"));
            QStringList handed;
            for (const Thr::Card &c : w.pass.cards())
                handed << c.number;
            QCOMPARE(handed, open);
            QTRY_VERIFY_WITH_TIMEOUT(!w.btnRun.isChecked(), passMs);
            QCOMPARE(statuses(w), QStringList(10, QStringLiteral("done")));
            const QStringList passLog = logLines(w.logBox());
            const auto logged = [&](const char *text) {
                return std::any_of(passLog.cbegin(), passLog.cend(),
                                   [&](const QString &l) { return l.contains(QLatin1String(text)); });
            };
            QCOMPARE(logged(" to check "), atKill.writing > 0);
            if (atKill.writing > 0)
                QVERIFY2(logged(": done") || logged(": written as usual"), qPrintable(passLog.join(u'\n')));

            // An overlapping Generate asks.
            answerNextBox(&asked, QStringLiteral("Only new ones"));
            generate(w, 8, 12);
            QCOMPARE(asked.text,
                     QStringLiteral(
                         "3 of the 5 numbers were already written to cards (first: 0000000 0008 2, %1). "
                         "Add them anyway?")
                         .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
            QCOMPARE(w.lv.topLevelItemCount(), 12);
            w.btnPort.setChecked(false);
        }

        // The record as CSV, from the program's command line, against the cards.
        QProcess exporter;
        const QString csv = tmp.filePath(QStringLiteral("journal.csv"));
        exporter.setProcessChannelMode(QProcess::ForwardedChannels);
        exporter.start(QStringLiteral(KESTO_PROGRAM),
                       {QStringLiteral("--export-journal"), csv, QStringLiteral("--journal"), journal});
        QVERIFY(exporter.waitForFinished(30000));
        QCOMPARE(exporter.exitStatus(), QProcess::NormalExit);
        QCOMPARE(exporter.exitCode(), 0);
        const QList<QByteArray> lines = fileText(csv).split('\n');
        QCOMPARE(lines.value(0).trimmed(),
                 QByteArray("time_utc,batch,number,value,card_serial,card_kind,locked,"
                            "outcome,reader_port,reader_version,desk,program_version"));
        QMap<quint64, QString> held; // serial -> the number its done row says it holds
        QStringList doneNumbers;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines[i].trimmed().isEmpty())
                continue;
            const QMap<QString, QString> f = fields(lines[0], lines[i]);
            QCOMPARE(f.value(QStringLiteral("desk")), desk);
            if (f.value(QStringLiteral("outcome")) != QLatin1String("done"))
                continue;
            QVERIFY2(!doneNumbers.contains(f.value(QStringLiteral("number"))), "a number done twice");
            doneNumbers << f.value(QStringLiteral("number"));
            held.insert(f.value(QStringLiteral("card_serial")).toULongLong(nullptr, 16),
                        f.value(QStringLiteral("number")));
        }
        std::sort(doneNumbers.begin(), doneNumbers.end());
        QCOMPARE(doneNumbers, numbers);

        QList<WrittenCard> expected;
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            expected.append({it.key(), it.value().toULongLong()});
        QCOMPARE(stopAndCheckCards(sim, expected, CardLock::Open), QString());
        // No card holds a number the record does not say it holds: the card that was being written when
        // the program was killed was checked, and holds its number or was written with it.
        int unrecorded = 0;
        for (const SimProcess::Card &card : sim.dump()) {
            uint64_t id = 0;
            if (card.pages.size() >= 6 && EmCode::decodePages(card.pages[4], card.pages[5], &id)
                && held.value(card.serial) != QString::number(id).rightJustified(12, u'0'))
                ++unrecorded;
        }
        QCOMPARE(unrecorded, 0);

        // The delivery list of the batch, from the command line: one row per number done, each on the
        // card that holds it in the simulator's dump; the PDF report names every one of them.
        const QString batch = fields(lines[0], lines[1]).value(QStringLiteral("batch"));
        const QString deliveryCsv = tmp.filePath(QStringLiteral("delivery.csv"));
        const QString deliveryPdf = tmp.filePath(QStringLiteral("delivery.pdf"));
        for (const QString &out : {deliveryCsv, deliveryPdf}) {
            QProcess reporter;
            reporter.setProcessChannelMode(QProcess::ForwardedChannels);
            reporter.start(QStringLiteral(KESTO_PROGRAM),
                           {QStringLiteral("--report"), out, QStringLiteral("--batch"), batch,
                            QStringLiteral("--journal"), journal});
            QVERIFY(reporter.waitForFinished(60000));
            QCOMPARE(reporter.exitCode(), 0);
        }
        QMap<quint32, uint64_t> onCard;
        for (const SimProcess::Card &card : sim.dump()) {
            uint64_t id = 0;
            if (card.pages.size() >= 6 && EmCode::decodePages(card.pages[4], card.pages[5], &id))
                onCard.insert(card.serial, id);
        }
        const QList<QByteArray> delivery = fileText(deliveryCsv).trimmed().split('\n');
        QCOMPARE(delivery.size() - 1, numbers.size());
        QStringList ids;
        for (qsizetype i = 1; i < delivery.size(); ++i) {
            const QMap<QString, QString> f = fields(delivery[0], delivery[i]);
            const quint32 serial = f.value(QStringLiteral("card serial")).toUInt(nullptr, 16);
            QVERIFY2(onCard.contains(serial), delivery[i].constData());
            QCOMPARE(f.value(QStringLiteral("EM4100 ID")).toULongLong(nullptr, 16), onCard.value(serial));
            ids << f.value(QStringLiteral("EM4100 ID"));
        }
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), deliveryPdf, QStringLiteral("-")});
        QVERIFY2(text.waitForFinished(60000) && text.exitCode() == 0, "pdftotext (poppler-utils) is needed");
        const QByteArray pages = text.readAllStandardOutput();
        QVERIFY(pages.contains("page 1 of "));
        for (const QString &id : std::as_const(ids))
            QVERIFY2(pages.contains(id.toLatin1()), qPrintable(id));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString child = qEnvironmentVariable("KESTO_JOURNAL_E2E_CHILD");
    if (!child.isEmpty())
        return runChild(child);
    TstJournalE2e test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_journale2e.moc"
