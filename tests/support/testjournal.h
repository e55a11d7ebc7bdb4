#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "journal/journallocation.h"
#include "journal/journaltypes.h"

// In a test function: fails it with the message of a journal call's status that is not ok.
#define CHECK(status)                                                                                        \
    do {                                                                                                     \
        const JournalStatus checked = (status);                                                              \
        QVERIFY2(checked.ok(), qPrintable(checked.message()));                                               \
    } while (0)

class PgServer;

// A fresh, empty journal location for a test, on either back end: a file in a temporary folder (SQLite),
// or a new database on the test's PostgreSQL server (PgServer, started by the caller or on first use).
//
//   TestJournal tj(TestJournal::Sqlite);            // or (TestJournal::Postgres, &pg)
//   QVERIFY2(tj.create(&error), qPrintable(error));
//   journal.open(tj.location(), {"desk-a", "1.0"});
//   tj.exec({"UPDATE items SET ..."}, &error);       // SQL of the test's own, on a connection of its own
class TestJournal
{
public:
    enum Backend { Sqlite, Postgres };

    explicit TestJournal(Backend backend, PgServer *server = nullptr);
    ~TestJournal();
    TestJournal(const TestJournal &) = delete;
    TestJournal &operator=(const TestJournal &) = delete;

    bool create(QString *error);
    Backend backend() const { return m_backend; }
    QString text() const { return m_text; }
    JournalLocation location() const { return JournalLocation::parse(m_text); }
    // SQLite: the file.
    QString path() const { return m_path; }

    // A plain connection of the test's own to the same database (opened on first use).
    QSqlDatabase raw();
    bool exec(const QStringList &sql, QString *error);
    // The first column of the first row of a query; an invalid QVariant on a failure.
    QVariant value(const QString &sql);
    // Closes the test's own connection (before the file is removed, the server stopped, ...).
    void closeRaw();

private:
    Backend m_backend;
    PgServer *m_server;
    QTemporaryDir m_dir;
    QString m_text;
    QString m_path;
    QString m_connection;
};
