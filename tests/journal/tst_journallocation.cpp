#include <QtTest>

#include "journal/journallocation.h"
#include "journal/journaltypes.h"

// Journal locations as the settings and --journal give them, and the time stamps of the record.
class TstJournalLocation : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("display"); // for a fault: a part of the error text

        const int pg = JournalLocation::Postgres;
        const int none = JournalLocation::None;
        QTest::newRow("tcp") << "postgresql://desk@db.example:6543/kesto" << pg << "db.example" << 6543
                             << "desk"
                             << "kesto"
                             << "postgresql://desk@db.example:6543/kesto";
        QTest::newRow("default port, postgres://")
            << "postgres://desk@10.1.2.3/kesto" << pg << "10.1.2.3" << 5432 << "desk"
            << "kesto"
            << "postgresql://desk@10.1.2.3:5432/kesto";
        QTest::newRow("ipv6") << "postgresql://desk@[::1]:5433/kesto" << pg << "::1" << 5433 << "desk"
                              << "kesto"
                              << "postgresql://desk@[::1]:5433/kesto";
        QTest::newRow("socket as query")
            << "postgresql://desk@/kesto?host=/run/postgresql" << pg << "/run/postgresql" << 5432 << "desk"
            << "kesto"
            << "postgresql://desk@/kesto?host=/run/postgresql";
        QTest::newRow("socket percent-encoded")
            << "postgresql://desk@%2Ftmp%2Fpg%20x/kesto" << pg << "/tmp/pg x" << 5432 << "desk"
            << "kesto"
            << "postgresql://desk@/kesto?host=/tmp/pg x";
        QTest::newRow("options") << "postgresql://desk@db/kesto?sslmode=require&connect_timeout=3&port=7000"
                                 << pg << "db" << 7000 << "desk"
                                 << "kesto"
                                 << "postgresql://desk@db:7000/kesto?sslmode=require&connect_timeout=3";
        QTest::newRow("encoded user and database")
            << "postgresql://desk%20two@db/j%C3%BCrnal" << pg << "db" << 5432 << "desk two"
            << QStringLiteral("j\u00fcrnal") << "postgresql://desk%20two@db:5432/j%C3%BCrnal";
        // Hosts and values that the URL cannot hold as they stand are percent-encoded in the query, so
        // that the canonical form reads back as the same place.
        QTest::newRow("host with a slash") << "postgresql://desk@a%2Fb/kesto" << pg << "a/b" << 5432 << "desk"
                                           << "kesto"
                                           << "postgresql://desk@/kesto?host=a/b";
        QTest::newRow("socket folder with '&', port")
            << "postgresql://desk@/kesto?host=/run/a%26b&port=6000" << pg << "/run/a&b" << 6000 << "desk"
            << "kesto"
            << "postgresql://desk@/kesto?host=/run/a%26b&port=6000";
        QTest::newRow("no host, a port") << "postgresql://desk@:6000/kesto" << pg << "" << 6000 << "desk"
                                         << "kesto"
                                         << "postgresql://desk@/kesto?port=6000";
        QTest::newRow("option value with '&' and '#'")
            << "postgresql://desk@db/kesto?application_name=a%26b%23c" << pg << "db" << 5432 << "desk"
            << "kesto"
            << "postgresql://desk@db:5432/kesto?application_name=a%26b%23c";
        QTest::newRow("password") << "postgresql://desk:secret@db/kesto" << none << "" << 0 << ""
                                  << ""
                                  << "password";
        QTest::newRow("password option") << "postgresql://desk@db/kesto?password=x" << none << "" << 0 << ""
                                         << ""
                                         << "password";
        QTest::newRow("password in a file URL") << "file://desk:secret@host/j.sqlite" << none << "" << 0 << ""
                                                << ""
                                                << "password";
        QTest::newRow("NUL in a path") << QStringLiteral("j%1.sqlite").arg(QChar(0)) << none << "" << 0 << ""
                                       << ""
                                       << "NUL";
        // Percent-encoded: the client library would take the socket folder cut at the NUL.
        for (const char *url : {"postgresql://dk@%2Ftmp%2Fpg%00x/ko", "postgresql://desk@db/ko%00x",
                                "postgresql://desk@db/ko?application_name=a%00b", "file:///tmp/j%00.sqlite"})
            QTest::newRow(url) << url << none << "" << 0 << ""
                               << ""
                               << "NUL";
        QTest::newRow("no database") << "postgresql://desk@db" << none << "" << 0 << ""
                                     << ""
                                     << "no database";
        QTest::newRow("bad port") << "postgresql://desk@db:99999/kesto" << none << "" << 0 << ""
                                  << ""
                                  << "bad port";
        QTest::newRow("unknown option") << "postgresql://desk@db/kesto?foo=1" << none << "" << 0 << ""
                                        << ""
                                        << "foo";
        QTest::newRow("option with a blank")
            << "postgresql://desk@db/kesto?sslmode=a%20b" << none << "" << 0 << ""
            << ""
            << "sslmode";
        QTest::newRow("other scheme") << "mysql://desk@db/kesto" << none << "" << 0 << ""
                                      << ""
                                      << "unknown kind";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, display);
        QString error;
        const JournalLocation loc = JournalLocation::parse(text, &error);
        QCOMPARE(int(loc.kind()), kind);
        if (kind == JournalLocation::None) {
            QVERIFY2(error.contains(display), qPrintable(error));
            QVERIFY(!error.contains(QStringLiteral("secret")));
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QTEST(loc.host(), "host");
        QTEST(loc.port(), "port");
        QTEST(loc.user(), "user");
        QTEST(loc.database(), "database");
        QCOMPARE(loc.display(), display);
        // The canonical form reads back as the same place.
        const JournalLocation again = JournalLocation::parse(loc.display());
        QCOMPARE(again.host(), loc.host());
        QCOMPARE(again.port(), loc.port());
        QCOMPARE(again.database(), loc.database());
        QCOMPARE(again.options(), loc.options());
    }

    // A password in a location text, together with another fault: the refusal names the fault and
    // shows the text, the password masked (also where it holds '/', '@' or '?' that should have been
    // percent-encoded, and where its item's name is), or it refuses the password itself.
    void passwordNeverShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const QString refused =
            QStringLiteral("a password does not belong in the journal location; use PGPASSWORD or ~/.pgpass");
        QTest::newRow("unknown option")
            << "postgresql://desk@db/kesto?foo=1&password=S3cret"
            << "unknown option foo in postgresql://desk@db/kesto?foo=1&password=***";
        QTest::newRow("unknown option, name encoded")
            << "postgresql://desk@db/kesto?foo=1&Pass%77ord=S3cret"
            << "unknown option foo in postgresql://desk@db/kesto?foo=1&Pass%77ord=***";
        QTest::newRow("bad sslmode") << "postgresql://desk@db/kesto?sslmode=sometimes&password=S3cret"
                                     << "bad value for sslmode in "
                                        "postgresql://desk@db/kesto?sslmode=sometimes&password=***";
        QTest::newRow("bad time-out") << "postgresql://desk@db/kesto?connect_timeout=soon&password=S3cret"
                                      << "bad value for connect_timeout in "
                                         "postgresql://desk@db/kesto?connect_timeout=soon&password=***";
        QTest::newRow("extra path segment") << "postgresql://desk@db/kesto/extra?password=S3cret"
                                            << "the URL names no database: "
                                               "postgresql://desk@db/kesto/extra?password=***";
        QTest::newRow("'/' in the user's password")
            << "postgresql://desk:S3c/ret@db/kesto"
            << "the URL names no database: postgresql://desk:***@db/kesto";
        QTest::newRow("'@' and '?' in the user's password, no database")
            << "postgresql://desk:S3c@r?et@db"
            << "the URL names no database: postgresql://desk:***@db";
        QTest::newRow("bad [address]") << "postgresql://desk@[::1/kesto?password=S3cret"
                                       << "bad server address in postgresql://desk@[::1/kesto?password=***";
        QTest::newRow("other scheme") << "mysql://desk:S3cret@db/kesto"
                                      << "unknown kind of journal location: mysql://desk:***@db/kesto";
        // The password comes first, and the refusal names nothing else.
        QTest::newRow("bad port") << "postgresql://desk:S3cret@db:99999/kesto" << refused;
        QTest::newRow("bad port, password option")
            << "postgresql://desk@db:99999/kesto?password=S3cret&foo" << refused;
    }

    void passwordNeverShown()
    {
        QFETCH(QString, text);
        QString error;
        QVERIFY(!JournalLocation::parse(text, &error).isValid());
        QTEST(error, "error");
        QVERIFY2(!error.contains(QStringLiteral("S3c")), qPrintable(error));
    }

    // The client options: the time-outs at their defaults unless given, plain whole numbers only; the
    // display form leaves out what is at its default and reads back as the same options.
    void clientOptions_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("options"); // "key=value&...": options(); empty: refused
        QTest::addColumn<QString>("display"); // the display form's query; for a refusal a part of the error

        const QString defaults = QStringLiteral("connect_timeout=5&keepalives=1&keepalives_idle=10&"
                                                "keepalives_interval=5&keepalives_count=3&"
                                                "tcp_user_timeout=15000&statement_timeout=5000");
        QTest::newRow("defaults") << "" << defaults << "";
        QTest::newRow("every time-out")
            << "?statement_timeout=250&tcp_user_timeout=0&keepalives_count=9&keepalives_interval=7&"
               "keepalives_idle=30&keepalives=0&connect_timeout=2"
            << "connect_timeout=2&keepalives=0&keepalives_idle=30&keepalives_interval=7&keepalives_count=9&"
               "tcp_user_timeout=0&statement_timeout=250"
            << "?connect_timeout=2&keepalives=0&keepalives_idle=30&keepalives_interval=7&keepalives_count=9&"
               "tcp_user_timeout=0&statement_timeout=250";
        QTest::newRow("at their defaults, leading zeros")
            << "?statement_timeout=05000&application_name=desk1&connect_timeout=5&sslmode=verify-full"
            << "sslmode=verify-full&" + defaults + "&application_name=desk1"
            << "?sslmode=verify-full&application_name=desk1";
        QTest::newRow("the last one counts")
            << "?connect_timeout=3&connect_timeout=10"
            << QString(defaults).replace(QStringLiteral("connect_timeout=5"),
                                         QStringLiteral("connect_timeout=10"))
            << "?connect_timeout=10";
        QTest::newRow("largest") << "?statement_timeout=2147483647"
                                 << QString(defaults).replace(QStringLiteral("statement_timeout=5000"),
                                                              QStringLiteral("statement_timeout=2147483647"))
                                 << "?statement_timeout=2147483647";
        for (const char *bad :
             {"connect_timeout=0", "statement_timeout=0", "connect_timeout=-1", "connect_timeout=%2B5",
              "keepalives_idle=1.5", "keepalives_idle=%205",
              "tcp_user_timeout=", "tcp_user_timeout=2147483648", "keepalives_count=99999999999",
              "keepalives=2", "keepalives_interval=ten", "sslmode=sometimes", "sslmode=REQUIRE"})
            QTest::newRow(bad) << u'?' + QLatin1String(bad) << ""
                               << "bad value for "
                                      + QLatin1String(bad).left(QLatin1String(bad).indexOf(u'='));
    }

    void clientOptions()
    {
        QFETCH(QString, query);
        QFETCH(QString, options);
        QFETCH(QString, display);
        const QString base = QStringLiteral("postgresql://desk@db:5432/kesto");
        QString error;
        const JournalLocation loc = JournalLocation::parse(base + query, &error);
        if (options.isEmpty()) {
            QVERIFY(!loc.isValid());
            QVERIFY2(error.contains(display), qPrintable(error));
            return;
        }
        QVERIFY2(loc.isValid(), qPrintable(error));
        QStringList pairs;
        for (const auto &option : loc.options())
            pairs << option.first + u'=' + option.second;
        QCOMPARE(pairs.join(u'&'), options);
        QCOMPARE(loc.display(), base + display);
        const JournalLocation again = JournalLocation::parse(loc.display());
        QCOMPARE(again.options(), loc.options());
        QCOMPARE(again.display(), loc.display());
        // statement_timeout is the program's own, set on the server session; the rest go to the client
        // library.
        QCOMPARE(loc.statementTimeout(), QRegularExpression(QStringLiteral("statement_timeout=(\\d+)"))
                                             .match(options)
                                             .captured(1)
                                             .toInt());
        QCOMPARE(loc.clientOptions().size(), loc.options().size() - 1);
        for (const auto &option : loc.clientOptions())
            QVERIFY(option.first != QStringLiteral("statement_timeout"));
    }

    void files()
    {
        QCOMPARE(JournalLocation::parse(QString()).path(), QDir::cleanPath(JournalLocation::defaultPath()));
        QVERIFY(JournalLocation::defaultPath().endsWith(QStringLiteral("/journal.sqlite")));
        const JournalLocation rel = JournalLocation::parse(QStringLiteral("sub/../j.sqlite"));
        QCOMPARE(rel.kind(), JournalLocation::Sqlite);
        QCOMPARE(rel.path(), QDir::current().filePath(QStringLiteral("j.sqlite")));
        QCOMPARE(JournalLocation::parse(QStringLiteral("file:///var/lib/kesto/j.sqlite")).path(),
                 QStringLiteral("/var/lib/kesto/j.sqlite"));
        QCOMPARE(JournalLocation::parse(QStringLiteral("  /data/j.sqlite ")).path(),
                 QStringLiteral("/data/j.sqlite"));
    }

    // Where a location from the settings (relative to the settings file's folder, `base`) or from
    // --journal (no base: relative to the current folder) ends up. Expected paths name the folders as
    // BASE, HOME and CWD; "same" means the text is given back as it is.
    void resolved_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        const QString base = QStringLiteral("/etc/kesto desk");
        QTest::newRow("relative, settings") << "j.sqlite" << base << "BASE/j.sqlite";
        QTest::newRow("relative with dots") << " sub/../j.sqlite " << base << "BASE/j.sqlite";
        QTest::newRow("relative, --journal") << "j.sqlite" << "" << "CWD/j.sqlite";
        QTest::newRow("home, settings") << "~/kesto/j.sqlite" << base << "HOME/kesto/j.sqlite";
        QTest::newRow("home, --journal") << "~/j.sqlite" << "" << "HOME/j.sqlite";
        QTest::newRow("another user's home is a name") << "~op/j.sqlite" << base << "BASE/~op/j.sqlite";
        QTest::newRow("colon is no resource") << ":j.sqlite" << base << "BASE/:j.sqlite";
        QTest::newRow("absolute") << "/var/lib/j.sqlite" << base << "same";
        QTest::newRow("file URL") << "file:j.sqlite" << base << "same";
        QTest::newRow("server") << "postgresql://desk@/kesto?host=~/sock" << base << "same";
        QTest::newRow("empty: the default") << "" << base << "same";
    }
    void resolved()
    {
        QFETCH(QString, text);
        QFETCH(QString, base);
        QFETCH(QString, path);
        const QString out = JournalLocation::resolved(text, base);
        if (path == QLatin1String("same")) {
            QCOMPARE(out, text);
            return;
        }
        path.replace(QLatin1String("BASE"), base)
            .replace(QLatin1String("HOME"), QDir::homePath())
            .replace(QLatin1String("CWD"), QDir::currentPath());
        const JournalLocation loc = JournalLocation::parse(out);
        QCOMPARE(loc.kind(), JournalLocation::Sqlite);
        QCOMPARE(loc.path(), QDir::cleanPath(path));
    }

    void timeText()
    {
        // Against Qt's own calendar, over leap days, centuries and the ends of the year.
        for (const qint64 ms :
             {qint64(0), qint64(951782400000) - 1, qint64(951782400000), qint64(1800000000000),
              qint64(4102444799999), qint64(1709164800123), qint64(-86400000 * 366LL + 5)}) {
            const QString expected = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)
                                         .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
            QCOMPARE(journalTimeText(ms), expected);
        }
    }

    void numberValue()
    {
        QCOMPARE(journalNumberValue(QStringLiteral("000000000012")), 12);
        QCOMPARE(journalNumberValue(QStringLiteral("999999999999")), 999999999999LL);
        QCOMPARE(journalNumberValue(QStringLiteral("12x")), 0);
        QCOMPARE(journalNumberValue(QStringLiteral("-5")), 0);
        QCOMPARE(journalNumberValue(QStringLiteral("99999999999999999999")), 0);
        QCOMPARE(journalNumberValue(QString()), 0);
    }
};

QTEST_GUILESS_MAIN(TstJournalLocation)
#include "tst_journallocation.moc"
