#include <QtTest>

#include <QBuffer>
#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "journal/journalexport.h"
#include "tests/support/pgserver.h"
#include "tests/support/testjournal.h"

// The SQLite journal's files: the log and index beside the file are watched like the file, a log that
// belongs to another file is refused at open, a damaged file opens for reading only, a new journal is
// its user's alone, the export changes no journal and writes no spreadsheet formula.

namespace {

const Journal::Identity desk{QStringLiteral("desk-a"), QStringLiteral("1.0-test")};
const QString fmt = QStringLiteral("0000000ZZZZV");

QString numberOf(int k)
{
    return QStringLiteral("0000000%1").arg(k, 4, 10, QLatin1Char('0')) + u'2';
}

// A batch of `count` numbers from `first` on, every one written onto a card of its own.
bool writeCards(Journal &j, int first, int count)
{
    QStringList list;
    for (int k = first; k < first + count; ++k)
        list << numberOf(k);
    const JournalBatches::Added added =
        JournalBatches(j).add(0, JournalBatches::Range::make(fmt, first, first + count - 1, 1, 2), list);
    if (!added.status.ok())
        return false;
    for (int i = 0; i < count; ++i) {
        const quint32 serial = 0x10000000u + quint32(first + i);
        if (j.claim(added.itemIds[i], list[i]).result != Journal::ClaimResult::Claimed
            || !j.beginWrite(added.itemIds[i], serial, QStringLiteral("HITAG S")).status.ok()
            || !j.finish(added.itemIds[i], JournalOutcome::Done, {serial, QStringLiteral("HITAG S"), false})
                    .ok())
            return false;
    }
    return true;
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray("<missing>");
}

// Sets a file's modification time an hour back: the file was last written before anything that
// happened in the last hour.
bool ageByAnHour(const QString &path)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = ::time(nullptr) - 3600;
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

int countDone(Journal &j)
{
    QSqlQuery q(j.database());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM entries WHERE outcome = 'done'")) && q.next()
               ? q.value(0).toInt()
               : -1;
}

// The test program started again as another program that uses the journal: `--child MODE PATH`.
// It writes five cards and then, by MODE:
//   crash    ends without closing anything, as a crash does: the log keeps what was committed
//   partial  the same, but a reader held an early view while the last cards were written, so that the
//            checkpoint after the last commit copied only part of the log into the file
//   full     the same, after a checkpoint that copied the whole log into the file
//   hold     keeps the journal open until its standard input closes
// It prints "written 5" once the cards are in.
const char kChild[] = "--child";

// Runs a PRAGMA on the journal's connection; for a checkpoint, the frames in the log and those copied.
bool pragma(Journal &j, const QString &sql, int *inLog = nullptr, int *copied = nullptr)
{
    QSqlQuery q(j.database());
    if (!q.exec(sql))
        return false;
    if (!inLog)
        return true;
    if (!q.next())
        return false;
    *inLog = q.value(1).toInt();
    *copied = q.value(2).toInt();
    return true;
}

int child(const QString &mode, const QString &path)
{
    Journal j;
    const JournalStatus st =
        j.open(JournalLocation::parse(path), {QStringLiteral("desk-child"), desk.programVersion});
    if (!st.ok()) {
        std::printf("open failed: %s\n", qPrintable(st.message()));
        return 2;
    }
    int inLog = 0, copied = 0;
    if (mode == QLatin1String("partial")) {
        if (!pragma(j, QStringLiteral("PRAGMA wal_autocheckpoint = 0")) || !writeCards(j, 1, 2))
            return 3;
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        reader.setDatabaseName(path);
        QSqlQuery early(reader);
        if (!reader.open() || !early.exec(QStringLiteral("BEGIN"))
            || !early.exec(QStringLiteral("SELECT COUNT(*) FROM entries")) || !early.next())
            return 4;
        // The last commit checkpoints (after every commit from now on), as far as the reader lets it.
        if (!writeCards(j, 3, 2) || !pragma(j, QStringLiteral("PRAGMA wal_autocheckpoint = 1"))
            || !writeCards(j, 5, 1))
            return 3;
        if (!pragma(j, QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"), &inLog, &copied) || copied <= 0
            || copied >= inLog) {
            std::printf("checkpoint copied %d of %d frames\n", copied, inLog);
            return 5;
        }
    } else {
        if (!writeCards(j, 1, 5))
            return 3;
        if (mode == QLatin1String("full")
            && (!pragma(j, QStringLiteral("PRAGMA wal_checkpoint(FULL)"), &inLog, &copied)
                || copied != inLog))
            return 5;
    }
    std::printf("written 5\n");
    std::fflush(stdout);
    if (mode == QLatin1String("hold")) {
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    ::_exit(0);
}

} // namespace

class TstJournalFiles : public QObject
{
    Q_OBJECT

    PgServer pg; // started by the first test on a server

    // Runs the child in `process` and waits until it has written its cards.
    static bool startChild(QProcess &process, const QString &mode, const QString &path)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChild), mode, path});
        if (!process.waitForStarted())
            return false;
        QByteArray out;
        while (!out.contains('\n')) {
            if (!process.waitForReadyRead(60000)) {
                qWarning() << "child:" << out << process.exitCode();
                return false;
            }
            out += process.readAllStandardOutput();
        }
        if (!out.startsWith("written ")) {
            qWarning() << "child:" << out;
            return false;
        }
        return mode == QLatin1String("hold") || process.waitForFinished(60000);
    }

private slots:
    void cleanupTestCase()
    {
        QString error;
        QVERIFY2(pg.stop(&error), qPrintable(error));
    }

    // The log or the index removed or replaced while the journal is open: SQLite would go on with the
    // unlinked file, and what it writes there is lost. The next write says the journal is gone.
    void sideFileRemoved_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("replace"); // a copy put in its place rather than removed
        QTest::addColumn<bool>("link");    // the journal named by a symbolic link to the file
        QTest::newRow("-wal removed") << "-wal" << false << false;
        QTest::newRow("-shm removed") << "-shm" << false << false;
        QTest::newRow("-wal replaced") << "-wal" << true << false;
        QTest::newRow("-wal removed, the journal named by a link") << "-wal" << false << true;
    }

    void sideFileRemoved()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, replace);
        QFETCH(bool, link);
        TestJournal tj(TestJournal::Sqlite);
        QString error;
        QVERIFY2(tj.create(&error), qPrintable(error));
        const QString named = tj.path() + QStringLiteral(".link");
        if (link) {
            QVERIFY(QFile(tj.path()).open(QIODevice::WriteOnly));
            QVERIFY(QFile::link(tj.path(), named));
        }
        Journal j;
        JournalStatus st = j.open(JournalLocation::parse(link ? named : tj.path()), desk);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QVERIFY(writeCards(j, 1, 2));

        const QString side = tj.path() + suffix;
        QVERIFY(QFileInfo::exists(side));
        if (replace) {
            QVERIFY(QFile::copy(side, side + QStringLiteral(".copy")));
            QCOMPARE(::rename(QFile::encodeName(side + QStringLiteral(".copy")).constData(),
                              QFile::encodeName(side).constData()),
                     0);
        } else {
            QVERIFY(QFile::remove(side));
        }
        const QStringList list{numberOf(3)};
        const JournalBatches::Added added =
            JournalBatches(j).add(0, JournalBatches::Range::make(fmt, 3, 3, 1, 2), list);
        QCOMPARE(added.status.code, JournalStatus::Failed);
        QVERIFY2(added.status.detail.contains(QStringLiteral("is gone")), qPrintable(added.status.message()));
        const Journal::ClaimResult claim = j.claim(1, numberOf(1), true);
        QCOMPARE(claim.result, Journal::ClaimResult::Failed);
        QVERIFY2(claim.status.detail.contains(QStringLiteral("is gone")), qPrintable(claim.status.message()));
    }

    // The log a crash leaves beside the file is the journal's own: it opens, with every committed card;
    // so does one whose checkpoint copied only part of it into the file, one that the file holds already
    // (however old), and the live log of another program.
    void crashLeftLogOpens_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("agedLog");
        QTest::newRow("crash") << "crash" << false;
        QTest::newRow("crash after a partial checkpoint") << "partial" << false;
        QTest::newRow("crash after a full checkpoint, log older than the file") << "full" << true;
        QTest::newRow("another program has it open") << "hold" << false;
    }

    void crashLeftLogOpens()
    {
        QFETCH(QString, mode);
        QFETCH(bool, agedLog);
        TestJournal tj(TestJournal::Sqlite);
        QString error;
        QVERIFY2(tj.create(&error), qPrintable(error));
        QProcess other;
        const auto stop = qScopeGuard([&] {
            other.closeWriteChannel();
            other.waitForFinished(60000);
        });
        QVERIFY(startChild(other, mode, tj.path()));
        const QString wal = tj.path() + QStringLiteral("-wal");
        QVERIFY2(QFileInfo(wal).size() > 32, "the child's cards are not in a log");
        if (agedLog)
            QVERIFY(ageByAnHour(wal));

        Journal j;
        const JournalStatus st = j.open(tj.location(), desk);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QVERIFY2(!j.isReadOnly(), qPrintable(j.readOnlyReason()));
        QCOMPARE(countDone(j), 5);
        QVERIFY(writeCards(j, 10, 1));
        QCOMPARE(countDone(j), 6);
    }

    // A file put in place after its log was last written, beside that log: the log holds another file's
    // changes, and SQLite would apply them to this one. Refused, and neither file is touched. So is a file
    // put in place while another program has the log open with the file it had before.
    void foreignLogRefused_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("another journal put in place after a crash") << "crash";
        QTest::newRow("another journal put in place under a running program") << "hold";
    }

    void foreignLogRefused()
    {
        QFETCH(QString, mode);
        TestJournal tj(TestJournal::Sqlite), other(TestJournal::Sqlite);
        QString error;
        QVERIFY2(tj.create(&error) && other.create(&error), qPrintable(error));
        {
            Journal o;
            const JournalStatus st = o.open(other.location(), desk);
            QVERIFY2(st.ok(), qPrintable(st.message()));
            QVERIFY(writeCards(o, 1, 1));
        }
        QProcess program;
        const auto stop = qScopeGuard([&] {
            program.closeWriteChannel();
            program.waitForFinished(60000);
        });
        QVERIFY(startChild(program, mode, tj.path()));
        const QString wal = tj.path() + QStringLiteral("-wal");
        if (mode == QLatin1String("crash"))
            QVERIFY(ageByAnHour(wal));
        QCOMPARE(
            ::rename(QFile::encodeName(other.path()).constData(), QFile::encodeName(tj.path()).constData()),
            0);
        const QByteArray file = fileHash(tj.path());
        const QByteArray log = fileHash(wal);

        Journal j;
        const JournalStatus st = j.open(tj.location(), desk);
        QCOMPARE(st.code, JournalStatus::Failed);
        QVERIFY(!j.isOpen());
        QVERIFY2(st.detail.contains(tj.path()) && st.detail.contains(wal), qPrintable(st.message()));
        QCOMPARE(fileHash(tj.path()), file);
        QCOMPARE(fileHash(wal), log);
    }

    // A journal with a damaged page of its record opens for reading only, with quick_check's word on it;
    // nothing more is written into it.
    void damagedJournalReadOnly()
    {
        TestJournal tj(TestJournal::Sqlite);
        QString error;
        QVERIFY2(tj.create(&error), qPrintable(error));
        {
            Journal j;
            const JournalStatus st = j.open(tj.location(), desk);
            QVERIFY2(st.ok(), qPrintable(st.message()));
            QVERIFY(writeCards(j, 1, 2));
            // Many record rows: the record's table spans pages under an inner page.
            QVERIFY2(
                tj.exec({QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                        "WHERE i < 5000) "
                                        "INSERT INTO entries (time_utc, batch_id, item_id, number, value, "
                                        "card_serial, card_kind, outcome, desk, program_version) "
                                        "SELECT 1800000000000 + i, 1, 1, printf('%012d', i), i, i, "
                                        "'HITAG S', 'done', 'desk-a', '1.0-test' FROM n")},
                        &error),
                qPrintable(error));
        }
        const int pageSize = tj.value(QStringLiteral("PRAGMA page_size")).toInt();
        const int root =
            tj.value(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = 'entries'")).toInt();
        tj.closeRaw();
        QVERIFY(pageSize >= 512 && root > 1);
        QVERIFY(!QFileInfo::exists(tj.path() + QStringLiteral("-wal")));
        {
            // The cells at the end of the record's root page overwritten.
            QFile f(tj.path());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(qint64(root) * pageSize - 200));
            QCOMPARE(f.write(QByteArray(150, '\xA5')), 150);
        }

        Journal j;
        const JournalStatus st = j.open(tj.location(), desk);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QVERIFY(j.isReadOnly());
        QVERIFY2(j.readOnlyReason().contains(QStringLiteral("damaged"))
                     && j.readOnlyReason().contains(QStringLiteral("quick_check: ")),
                 qPrintable(j.readOnlyReason()));
        const Journal::ClaimResult claim = j.claim(1, numberOf(1), true);
        QCOMPARE(claim.result, Journal::ClaimResult::Failed);
        QCOMPARE(claim.status.code, JournalStatus::ReadOnly);
    }

    // A new journal is for its user alone: the file, its log and index 0600, the folders made for it
    // 0700. A folder that was there keeps its mode.
    void newJournalIsPrivate()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QFile::setPermissions(tmp.path(), QFileDevice::Permissions(0x7755)));
        const QString path = tmp.filePath(QStringLiteral("data/kestodesk/journal.sqlite"));
        Journal j;
        const JournalStatus st = j.open(JournalLocation::parse(path), desk);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QVERIFY(writeCards(j, 1, 1));
        const auto mode = [](const QString &p) {
            struct stat s;
            return ::stat(QFile::encodeName(p).constData(), &s) == 0 ? int(s.st_mode & 07777) : -1;
        };
        QCOMPARE(mode(path), 0600);
        QCOMPARE(mode(path + QStringLiteral("-wal")), 0600);
        QCOMPARE(mode(path + QStringLiteral("-shm")), 0600);
        QCOMPARE(mode(tmp.filePath(QStringLiteral("data/kestodesk"))), 0700);
        QCOMPARE(mode(tmp.filePath(QStringLiteral("data"))), 0700);
        QCOMPARE(mode(tmp.path()), 0755);
    }

    // The export reads the journal as it is: an empty database is no journal (and gets no tables), an
    // older journal is not brought forward, a newer one is read too. An SQLite file stays byte for byte
    // as it was; on a server, the tables, their columns and the version stay.
    void exportLeavesJournalAsItIs_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rows"); // -1: refused
        const int sqlite = TestJournal::Sqlite, pg = TestJournal::Postgres;
        QTest::newRow("sqlite: empty database") << sqlite << "empty" << -1;
        QTest::newRow("sqlite: version 1") << sqlite << "v1" << 2;
        QTest::newRow("sqlite: newer than this program") << sqlite << "newer" << 1;
        QTest::newRow("postgresql: empty database") << pg << "empty" << -1;
        QTest::newRow("postgresql: version 1") << pg << "v1" << 2;
    }

    void exportLeavesJournalAsItIs()
    {
        QFETCH(int, backend);
        QFETCH(QString, kind);
        QFETCH(int, rows);
        const bool sqlite = backend == TestJournal::Sqlite;
        QString error;
        if (!sqlite) {
            if (!PgServer::missing().isEmpty())
                QSKIP(qPrintable(PgServer::missing()));
            if (!pg.isRunning())
                QVERIFY2(pg.start(&error), qPrintable(error));
        }
        TestJournal tj(TestJournal::Backend(backend), &pg);
        QVERIFY2(tj.create(&error), qPrintable(error));
        if (kind == QLatin1String("empty") && sqlite) {
            QFile f(tj.path());
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("v1")) {
            QFile file(QStringLiteral(KESTO_TEST_DATA "/journal/data/journal-v1.sql"));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const QString id = sqlite
                                   ? QStringLiteral("id INTEGER PRIMARY KEY")
                                   : QStringLiteral("id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
            QStringList sql;
            QString statement;
            for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
                if (line.startsWith(QStringLiteral("--")))
                    continue;
                statement += line + u'\n';
                if (line.trimmed().endsWith(u';')) {
                    sql << statement.trimmed().chopped(1).replace(QStringLiteral("%ID%"), id);
                    statement.clear();
                }
            }
            if (sqlite)
                sql << QStringLiteral("PRAGMA user_version = 1");
            else
                sql << QStringLiteral("CREATE TABLE journal_version (version INTEGER NOT NULL)")
                    << QStringLiteral("INSERT INTO journal_version VALUES (1)");
            QVERIFY2(tj.exec(sql, &error), qPrintable(error));
        } else if (kind == QLatin1String("newer")) {
            {
                Journal j;
                const JournalStatus st = j.open(tj.location(), desk);
                QVERIFY2(st.ok(), qPrintable(st.message()));
                QVERIFY(writeCards(j, 1, 1));
            }
            QVERIFY2(tj.exec({QStringLiteral("PRAGMA user_version = 99")}, &error), qPrintable(error));
        }
        // What the export must not change.
        const auto state = [&]() -> QByteArray {
            if (sqlite)
                return fileHash(tj.path());
            const QByteArray columns =
                tj.value(
                      QStringLiteral("SELECT COALESCE(string_agg(table_name || '.' || column_name, ',' "
                                     "ORDER BY table_name, column_name), '') FROM information_schema.columns "
                                     "WHERE table_schema = 'public'"))
                    .toString()
                    .toUtf8();
            const QVariant version =
                columns.contains("journal_version.version")
                    ? tj.value(QStringLiteral("SELECT MAX(version) FROM journal_version"))
                    : QVariant(0);
            return columns + ';' + version.toByteArray();
        };
        tj.closeRaw();
        const QByteArray before = state();
        tj.closeRaw();

        QTemporaryDir out;
        const QString csv = out.filePath(QStringLiteral("journal.csv"));
        const JournalExport::Result r = JournalExport::exportJournal(tj.location(), csv, 0);
        QCOMPARE(state(), before);
        tj.closeRaw();
        if (rows < 0) {
            QCOMPARE(r.status.code, JournalStatus::Failed);
            QVERIFY2(r.status.detail.contains(tj.location().display()), qPrintable(r.status.message()));
            QVERIFY(!QFileInfo::exists(csv));
        } else {
            QVERIFY2(r.status.ok(), qPrintable(r.status.message()));
            QCOMPARE(r.rows, rows);
            QFile f(csv);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll().count("\r\n"), rows + 1);
        }
    }

    // Text from outside that a spreadsheet would run as a formula gets a leading apostrophe in every
    // text column; numbers stay numbers.
    void csvNeutralisesFormulas_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("=") << "=HYPERLINK(\"http://x\",\"y\")"
                           << QByteArray("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"");
        QTest::newRow("+") << "+1+1" << QByteArray("'+1+1");
        QTest::newRow("-") << "-2+3" << QByteArray("'-2+3");
        QTest::newRow("@") << "@SUM(A1:A2)" << QByteArray("'@SUM(A1:A2)");
        QTest::newRow("tab") << "\t=1" << QByteArray("'\t=1");
        QTest::newRow("CR") << "\r=1" << QByteArray("\"'\r=1\"");
        QTest::newRow("harmless") << "RD 2.1=x" << QByteArray("RD 2.1=x");
        QTest::newRow("comma") << "hall 1, desk 2" << QByteArray("\"hall 1, desk 2\"");
    }

    void csvNeutralisesFormulas()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, field);
        TestJournal tj(TestJournal::Sqlite);
        QString error;
        QVERIFY2(tj.create(&error), qPrintable(error));
        Journal j;
        JournalStatus st = j.open(tj.location(), desk);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        // A row as another program may have recorded it: every text column holds the text.
        QSqlQuery q(j.database());
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO entries (time_utc, batch_id, item_id, number, value, "
                                         "card_serial, card_kind, locked, "
                                         "outcome, reader_port, reader_version, desk, program_version) "
                                         "VALUES (1800000000000, 7, 1, ?, -5, 171, ?, 1, ?, ?, ?, ?, ?)")));
        for (int i = 0; i < 7; ++i)
            q.addBindValue(text);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));

        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        const JournalExport::Result r = JournalExport(j).write(&buf);
        QVERIFY2(r.status.ok(), qPrintable(r.status.message()));
        const QByteArray f = field;
        QCOMPARE(buf.data(), JournalExport::header() + "2027-01-15T08:00:00.000Z,7," + f + ",-5,000000AB," + f
                                 + ",yes," + f + ',' + f + ',' + f + ',' + f + ',' + f + "\r\n");
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], kChild) == 0)
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TstJournalFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journalfiles.moc"
