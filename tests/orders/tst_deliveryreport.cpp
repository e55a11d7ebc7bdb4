#include <QtTest>

#include <QBuffer>
#include <QGuiApplication>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "orders/deliveryreport.h"
#include "tests/support/pgserver.h"
#include "tests/support/testjournal.h"

// The delivery report of a batch that two desks wrote through the Journal API, on both back ends: the CSV
// delivery list row by row, and the report (PDF, or the same pages printed) read back as text with
// pdftotext from poppler-utils, which scripts/deps.sh installs: without it the suite fails.
//
// The suite runs in Central European Time (set before anything reads the clock), so that local times
// are UTC+01:00 on any machine; its journal clock starts at 2027-01-15 08:00 UTC, 09:00 local.
//
// With KESTO_REPORT_SAMPLE=<file.pdf> reportShowsTheBatch also keeps its A4 report of the SQLite journal
// there (the README's picture of a report: pdftoppm -png -r 60 -f 1 -l 1 -singlefile <file.pdf> docs/report).

namespace {

constexpr qint64 t0 = 1800000000000;
const QString format = QStringLiteral("00ZZZZZZZZZV");
const QString orderName = QStringLiteral("ORDER-4711");

// What happens to one item of the suite's batch, in the order it happens.
struct Step
{
    int item;       // its position in the batch
    int desk;       // 0: desk-a, 1: "@desk,b" (a name a spreadsheet would run as a formula)
    quint32 serial; // 0: no card (skipped)
    const char *kind;
    bool locked;
    JournalOutcome outcome; // Writing: the attempt never ends (its desk stopped): unsure
    qint64 at;              // since t0
};

// Items 0-8 come from a Generate of 123456789 to 123456797 in the format above (version 1), items 9 and
// 10 from an imported list. Item 2's card is written again with item 3's number; item 7 is being written
// when the report is made; item 8 stays open; item 10's number was done in an earlier batch.
const Step steps[] = {
    {0, 0, 0x20000001, "HITAG S", true, JournalOutcome::Done, 5000},
    {1, 1, 0x2000000B, "HITAG 2", false, JournalOutcome::Done, 65000},
    {2, 0, 0x20000003, "HITAG S", false, JournalOutcome::Done, 125000},
    {3, 1, 0x20000003, "HITAG S", false, JournalOutcome::Done, 185000},
    {4, 0, 0x20000004, "HITAG S", false, JournalOutcome::Writing, 245000},
    {5, 0, 0x20000005, "HITAG 2", false, JournalOutcome::Error, 305000},
    {6, 0, 0, "", false, JournalOutcome::Skipped, 310000},
    {9, 0, 0x20000006, "HITAG S", true, JournalOutcome::Done, 1000000},
    {7, 1, 0x2000000C, "HITAG S", false, JournalOutcome::Writing, 1990000},
};

const QStringList imported{QStringLiteral("998877665544"), QStringLiteral("005555555555")};

QStringList generated(int count, qint64 first = 123456789)
{
    QStringList out;
    for (qint64 k = first; k < first + count; ++k)
        out << QStringLiteral("00%1").arg(k, 9, 10, QLatin1Char('0')) + u'1';
    return out;
}

QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// The standard output of a poppler tool; empty when it failed.
QString poppler(const QString &name, const QStringList &args)
{
    QProcess p;
    p.start(tool(name), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString &pdf, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    return poppler(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
}

// The line of `text` that matches `pattern`; empty when none does.
QString lineMatching(const QString &text, const QString &pattern)
{
    const QRegularExpression re(pattern);
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        if (re.match(line).hasMatch())
            return line;
    }
    return QString();
}

} // namespace

#define NEW_JOURNAL(tj)                                                                                      \
    QFETCH_GLOBAL(int, backend);                                                                             \
    if (backend == TestJournal::Postgres && !PgServer::missing().isEmpty())                                  \
        QSKIP(qPrintable(PgServer::missing()));                                                              \
    TestJournal tj(TestJournal::Backend(backend), &pg);                                                      \
    {                                                                                                        \
        QString whyNot;                                                                                      \
        QVERIFY2(tj.create(&whyNot), qPrintable(whyNot));                                                    \
    }

class TstDeliveryReport : public QObject
{
    Q_OBJECT

    PgServer pg;
    qint64 now = t0;
    QTemporaryDir dir;
    qint64 oldBatch = 0; // writeBatch(): the earlier batch

    void open(Journal &j, const TestJournal &tj, const QString &desk,
              Journal::OpenMode mode = Journal::OpenMode::Write)
    {
        j.setClock([this] { return now; });
        CHECK(j.open(tj.location(), {desk, QStringLiteral("1.0-test")}, mode));
    }

    // Runs one step on desk journal `j`.
    bool run(Journal &j, qint64 itemId, const QString &number, const Step &s)
    {
        now = t0 + s.at;
        if (j.claim(itemId, number).result != Journal::ClaimResult::Claimed)
            return false;
        if (s.serial && !j.beginWrite(itemId, s.serial, QLatin1String(s.kind)).status.ok())
            return false;
        return s.outcome == JournalOutcome::Writing
               || j.finish(itemId, s.outcome, {s.serial, QLatin1String(s.kind), s.locked}).ok();
    }

    // The suite's batch (above), written by desk-a and "@desk,b"; its id in *batchId.
    void writeBatch(const TestJournal &tj, qint64 *batchId)
    {
        Journal desks[2];
        open(desks[0], tj, QStringLiteral("desk-a"));
        open(desks[1], tj, QStringLiteral("@desk,b"));
        JournalBatches batches(desks[0]);
        // An earlier batch wrote item 10's number.
        const JournalBatches::Added old =
            batches.add(0, JournalBatches::Range::imported(QStringLiteral("old.txt"), QString(), 1),
                        {imported[1]}, QStringLiteral("OLD"));
        CHECK(old.status);
        oldBatch = old.batchId;
        QVERIFY(run(desks[0], old.itemIds[0], imported[1],
                    {0, 0, 0x20000009, "HITAG S", false, JournalOutcome::Done, 0}));
        const JournalBatches::Added made = batches.add(
            0, JournalBatches::Range::make(format, 123456789, 123456797, 1, 1), generated(9), orderName);
        CHECK(made.status);
        const JournalBatches::Added more = batches.add(
            made.batchId, JournalBatches::Range::imported(QStringLiteral("list.txt"), QString(64, u'0'), 2),
            imported);
        CHECK(more.status);
        const QList<qint64> ids = made.itemIds + more.itemIds;
        const QStringList numbers = generated(9) + imported;
        for (const Step &s : steps)
            QVERIFY2(run(desks[s.desk], ids[s.item], numbers[s.item], s), qPrintable(numbers[s.item]));
        *batchId = made.batchId;
        now = t0 + 2000000; // the unsure attempt's claim has run out, item 7's has not
    }

    // Renders the report of `batchId` to `pdf` with `how`: "writer" (A4 or Letter) or "printer".
    DeliveryReport::Result render(Journal &j, qint64 batchId, const QString &how, const QString &pdf)
    {
        DeliveryReport::Options options;
        options.programVersion = QStringLiteral("9.8.7");
        if (how == QStringLiteral("printer")) {
            QPrinter printer;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(QPageSize(QPageSize::A4));
            return DeliveryReport::draw(j, batchId, &printer, options);
        }
        options.pageSize = QPageSize(how == QStringLiteral("letter") ? QPageSize::Letter : QPageSize::A4);
        return DeliveryReport::writePdf(j, batchId, pdf, options);
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<int>("backend");
        QTest::newRow("sqlite") << int(TestJournal::Sqlite);
        QTest::newRow("postgresql") << int(TestJournal::Postgres);
    }

    void initTestCase()
    {
        QVERIFY2(!tool(QStringLiteral("pdftotext")).isEmpty() && !tool(QStringLiteral("pdfinfo")).isEmpty(),
                 "pdftotext and pdfinfo are missing: install poppler-utils (scripts/deps.sh does)");
        QVERIFY(dir.isValid());
    }

    void init() { now = t0; }

    void cleanupTestCase()
    {
        QString error;
        QVERIFY2(pg.stop(&error), qPrintable(error));
    }

    // The delivered cards, in list order, each in every form of its number; the numbers as the list shows
    // them (the generated ones in their format's pieces); fields quoted where they hold a comma, a desk
    // that would run as a formula with a leading '.
    void csvListsDeliveredCards()
    {
        NEW_JOURNAL(tj);
        qint64 batchId = 0;
        writeBatch(tj, &batchId);
        if (QTest::currentTestFailed())
            return;
        Journal reader;
        open(reader, tj, QString(), Journal::OpenMode::Read);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const DeliveryReport::Result res = DeliveryReport::writeCsv(reader, batchId, &out);
        CHECK(res.status);
        QCOMPARE(res.rows, 4);
        const QList<QByteArray> expected{
            "number,EM4100 ID,DEZ 10,DEZ 8,DEZ 5.5,DEZ 3.5,card serial,card kind,locked,time,desk",
            "00 123456789 1,00499602D3,1234567891,09831123,18838.00723,\"150,00723\",20000001,HITAG S,yes,"
            "2027-01-15T09:00:05+01:00,desk-a",
            "00 123456790 1,00499602DD,1234567901,09831133,18838.00733,\"150,00733\",2000000B,HITAG 2,no,"
            "2027-01-15T09:01:05+01:00,\"'@desk,b\"",
            "00 123456792 1,00499602F1,1234567921,09831153,18838.00753,\"150,00753\",20000003,HITAG S,no,"
            "2027-01-15T09:03:05+01:00,\"'@desk,b\"",
            "998877665544,E891BF9908,2445252872,12556552,37311.39176,\"191,39176\",20000006,HITAG S,yes,"
            "2027-01-15T09:16:40+01:00,desk-a",
        };
        QList<QByteArray> lines = out.data().split('\n');
        QCOMPARE(lines.takeLast(), QByteArray()); // the last row ends too
        for (QByteArray &line : lines) {
            QVERIFY2(line.endsWith('\r'), line.constData());
            line.chop(1);
        }
        QCOMPARE(lines, expected);
    }

    // The report of the suite's batch, drawn by the PDF writer on A4 and on Letter and by a printer: the
    // page size, the header, the summary's counts and times, the desks, every delivered card in full (and
    // only those), and the numbers not delivered with their states.
    void reportShowsTheBatch_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("size");
        QTest::newRow("pdf writer, A4") << "a4"
                                        << "(A4)";
        QTest::newRow("pdf writer, Letter") << "letter"
                                            << "(letter)";
        QTest::newRow("printer") << "printer"
                                 << "(A4)";
    }

    void reportShowsTheBatch()
    {
        QFETCH(QString, how);
        QFETCH(QString, size);
        NEW_JOURNAL(tj);
        qint64 batchId = 0;
        writeBatch(tj, &batchId);
        if (QTest::currentTestFailed())
            return;
        Journal reader;
        open(reader, tj, QString(), Journal::OpenMode::Read);
        const QString pdf = dir.filePath(QStringLiteral("batch-%1-%2.pdf").arg(how).arg(backend));
        const DeliveryReport::Result res = render(reader, batchId, how, pdf);
        CHECK(res.status);
        QCOMPARE(res.rows, 4);
        QCOMPARE(res.pages, 1);
        const QString sample = qEnvironmentVariable("KESTO_REPORT_SAMPLE");
        if (!sample.isEmpty() && how == QStringLiteral("a4") && backend == TestJournal::Sqlite) {
            QFile::remove(sample);
            QVERIFY(QFile::copy(pdf, sample));
        }
        const QString info = poppler(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(lineMatching(info, QStringLiteral("^Page size:")).contains(size), qPrintable(info));

        const QString text = pdfText(pdf);
        const QString sp = QStringLiteral("\\s+");
        const QStringList expected{
            QStringLiteral("Delivery report: batch %1, ORDER-4711\\s+page 1 of 1").arg(batchId),
            QStringLiteral("Order reference: ORDER-4711 .*Cards: 2027-01-15 .*Desks: @desk,b, desk-a .*"
                           "Program version 9\\.8\\.7"),
            QStringLiteral("Numbers in the batch\\s+11\\s+First card\\s+2027-01-15 09:00:05"),
            QStringLiteral("Done \\(delivered\\)\\s+4\\s+Last card\\s+2027-01-15 09:16:40"),
            QStringLiteral("Written over later\\s+1\\s+Duration\\s+0 h 16 min"),
            QStringLiteral("Unsure\\s+1\\s+Cards per hour\\s+14\\.5"),
            QStringLiteral("Error\\s+1\\s+Times\\s+local time \\(UTC\\+01:00\\)"),
            QStringLiteral("Skipped\\s+1$"),
            QStringLiteral("Open\\s+1$"),
            QStringLiteral("Being written\\s+1$"),
            QStringLiteral("Card written over, not written again\\s+1$"),
            QStringLiteral("Done elsewhere\\s+1$"),
            QStringLiteral("@desk,b\\s+2\\s+2027-01-15 09:01:05\\s+2027-01-15 09:03:05\\s+60\\.0$"),
            QStringLiteral("desk-a\\s+2\\s+2027-01-15 09:00:05\\s+2027-01-15 09:16:40\\s+7\\.2$"),
            QStringLiteral("@desk,b: 2 cards\\s+desk-a: 2 cards"),
            // Delivered, in list order after the table's header.
            QStringLiteral("Delivered cards: 4"),
            QStringLiteral(
                "Number\\s+EM4100 ID\\s+DEZ 10\\s+DEZ 8\\s+DEZ 5\\.5\\s+DEZ 3\\.5\\s+Serial\\s+Kind\\s+"
                "Locked\\s+Time\\s+Desk"),
            QStringList{"00 123456789 1", "00499602D3", "1234567891", "09831123", "18838\\.00723",
                        "150,00723", "20000001", "HITAG S", "yes", "2027-01-15 09:00:05", "desk-a$"}
                .join(sp),
            QStringList{"00 123456790 1", "00499602DD", "1234567901", "09831133", "18838\\.00733",
                        "150,00733", "2000000B", "HITAG 2", "no", "2027-01-15 09:01:05", "@desk,b$"}
                .join(sp),
            QStringList{"00 123456792 1", "00499602F1", "1234567921", "09831153", "18838\\.00753",
                        "150,00753", "20000003", "HITAG S", "no", "2027-01-15 09:03:05", "@desk,b$"}
                .join(sp),
            QStringList{"998877665544", "E891BF9908", "2445252872", "12556552", "37311\\.39176", "191,39176",
                        "20000006", "HITAG S", "yes", "2027-01-15 09:16:40", "desk-a$"}
                .join(sp),
            // Not delivered, in list order, with the row each state comes from.
            QStringLiteral("Not delivered: 7"),
            QStringLiteral("Number\\s+EM4100 ID\\s+State\\s+Serial\\s+Time\\s+Desk"),
            QStringLiteral(
                "00 123456791 1\\s+00499602E7\\s+card written over\\s+20000003\\s+2027-01-15 09:02:05\\s+"
                "desk-a$"),
            QStringLiteral("00 123456793 1\\s+00499602FB\\s+unsure — check this card\\s+20000004\\s+"
                           "2027-01-15 09:04:05\\s+desk-a$"),
            QStringLiteral(
                "00 123456794 1\\s+0049960305\\s+error\\s+20000005\\s+2027-01-15 09:05:05\\s+desk-a$"),
            QStringLiteral("00 123456795 1\\s+004996030F\\s+skipped\\s+2027-01-15 09:05:10\\s+desk-a$"),
            QStringLiteral("00 123456796 1\\s+0049960319\\s+being written\\s+2000000C\\s+"
                           "2027-01-15 09:33:10\\s+@desk,b$"),
            QStringLiteral("00 123456797 1\\s+0049960323\\s+open$"),
            QStringLiteral(
                "005555555555\\s+014B230CE3\\s+done in batch %1\\s+20000009\\s+2027-01-15 09:00:00\\s+"
                "desk-a$")
                .arg(oldBatch),
        };
        // Each in its own line, in this order.
        const QStringList lines = text.split(u'\n');
        qsizetype at = 0;
        for (const QString &pattern : expected) {
            const QRegularExpression re(pattern);
            while (at < lines.size() && !re.match(lines[at]).hasMatch())
                ++at;
            QVERIFY2(at < lines.size(),
                     qPrintable(pattern + QStringLiteral(" not found in order in:\n") + text));
        }
        // The card written over is not among the delivered.
        QCOMPARE(text.count(QStringLiteral("00 123456791 1")), 1);
    }

    // A batch of many cards: "page N of M" on every page, the table's header above the rows of every page
    // it continues on, every card once and in list order, then the numbers not delivered.
    void longReportRepeatsTheTableHeader()
    {
        NEW_JOURNAL(tj);
        Journal desk;
        open(desk, tj, QStringLiteral("desk-a"));
        const int cards = 160;
        const int left = 3;
        const QStringList numbers = generated(cards + left, 100000000);
        const JournalBatches::Added made = JournalBatches(desk).add(
            0, JournalBatches::Range::make(format, 100000000, 100000000 + cards + left - 1, 1, 1), numbers,
            QStringLiteral("LONG"));
        CHECK(made.status);
        for (int i = 0; i < cards; ++i) {
            QVERIFY(run(desk, made.itemIds[i], numbers[i],
                        {i, 0, 0x30000000u + i, "HITAG S", false, JournalOutcome::Done, 2000 * i}));
        }
        const QString pdf = dir.filePath(QStringLiteral("long-%1.pdf").arg(backend));
        const DeliveryReport::Result res = render(desk, made.batchId, QStringLiteral("a4"), pdf);
        CHECK(res.status);
        QCOMPARE(res.rows, cards);
        QVERIFY2(res.pages >= 3, qPrintable(QString::number(res.pages)));
        QVERIFY(poppler(QStringLiteral("pdfinfo"), {pdf})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(res.pages))));

        // A delivered row: the number, its EM4100 ID and its DEZ 10.
        const QRegularExpression row(QStringLiteral("^\\s*(00 \\d{9} 1)\\s+[0-9A-F]{10}\\s+\\d{10}\\s"));
        const QRegularExpression header(QStringLiteral("Number\\s+EM4100 ID\\s+DEZ 10"));
        QStringList listed;
        int pagesWithRows = 0;
        QString last;
        for (int page = 1; page <= res.pages; ++page) {
            const QString text = pdfText(pdf, page);
            QVERIFY2(!lineMatching(text, QStringLiteral("page %1 of %2").arg(page).arg(res.pages)).isEmpty(),
                     qPrintable(text));
            bool headed = false;
            bool rows = false;
            for (const QString &line : text.split(u'\n')) {
                headed = headed || header.match(line).hasMatch();
                const QRegularExpressionMatch m = row.match(line);
                if (!m.hasMatch())
                    continue;
                QVERIFY2(
                    headed,
                    qPrintable(QStringLiteral("page %1: a row above the header:\n%2").arg(page).arg(text)));
                listed << m.captured(1);
                rows = true;
            }
            pagesWithRows += rows;
            last = text;
        }
        QVERIFY(pagesWithRows >= 3);
        QStringList shown;
        for (int i = 0; i < cards; ++i)
            shown << numbers[i].left(2) + u' ' + numbers[i].mid(2, 9) + u' ' + numbers[i].right(1);
        QCOMPARE(listed, shown);
        QVERIFY2(last.contains(QStringLiteral("Not delivered: 3")), qPrintable(last));
        for (int i = cards; i < cards + left; ++i)
            QVERIFY2(!lineMatching(last, QStringLiteral("%1 .*open").arg(numbers[i].mid(2, 9))).isEmpty(),
                     qPrintable(last));
    }

    // A batch without a card: the list is its header alone, the report says so on one page.
    void emptyBatch()
    {
        NEW_JOURNAL(tj);
        Journal desk;
        open(desk, tj, QStringLiteral("desk-a"));
        const JournalBatches::Added made = JournalBatches(desk).create(QStringLiteral("EMPTY"));
        CHECK(made.status);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const DeliveryReport::Result csv = DeliveryReport::writeCsv(desk, made.batchId, &out);
        CHECK(csv.status);
        QCOMPARE(csv.rows, 0);
        QCOMPARE(
            out.data(),
            QByteArray(
                "number,EM4100 ID,DEZ 10,DEZ 8,DEZ 5.5,DEZ 3.5,card serial,card kind,locked,time,desk\r\n"));
        const QString pdf = dir.filePath(QStringLiteral("empty-%1.pdf").arg(backend));
        const DeliveryReport::Result res = render(desk, made.batchId, QStringLiteral("a4"), pdf);
        CHECK(res.status);
        QCOMPARE(res.pages, 1);
        const QString text = pdfText(pdf);
        for (const char *line : {"page 1 of 1", "Cards: none", "no cards written", "Delivered cards: 0",
                                 "No card of this batch was delivered.", "Not delivered: 0"})
            QVERIFY2(text.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + u'\n' + text));
    }

    // Nothing is written when the report cannot be made: a batch that the journal does not hold, a
    // folder that is not there.
    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("knownBatch");
        QTest::addColumn<QString>("error");
        QTest::newRow("list of an unknown batch") << "csv" << false << "batch 999 is not in the journal";
        QTest::newRow("report of an unknown batch") << "pdf" << false << "batch 999 is not in the journal";
        QTest::newRow("list into no folder") << "csv" << true << "cannot write";
        QTest::newRow("report into no folder") << "pdf" << true << "cannot write";
    }

    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(bool, knownBatch);
        QFETCH(QString, error);
        NEW_JOURNAL(tj);
        Journal desk;
        open(desk, tj, QStringLiteral("desk-a"));
        const JournalBatches::Added made = JournalBatches(desk).create(QStringLiteral("X"));
        CHECK(made.status);
        const QString path = dir.filePath(knownBatch ? QStringLiteral("nowhere/report.") + kind
                                                     : QStringLiteral("unknown-%1.").arg(backend) + kind);
        const qint64 batchId = knownBatch ? made.batchId : 999;
        const DeliveryReport::Result res = kind == QStringLiteral("csv")
                                               ? DeliveryReport::writeCsvFile(desk, batchId, path)
                                               : DeliveryReport::writePdf(desk, batchId, path);
        QVERIFY(!res.status.ok());
        QVERIFY2(res.status.message().contains(error), qPrintable(res.status.message()));
        QVERIFY(!QFileInfo::exists(path));
    }
};

int main(int argc, char **argv)
{
    // Central European Time, before anything reads the clock: local times are UTC+01:00 in January.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    QGuiApplication app(argc, argv);
    TstDeliveryReport test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_deliveryreport.moc"
