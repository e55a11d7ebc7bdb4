/*
 * Gives a test a fresh journal location on SQLite or PostgreSQL, plus a Qt SQL connection of its
 * own to it. create() must come first: it sets the location text that location() parses and raw()
 * connects by. raw() registers a named connection on first use and returns that one afterwards.
 * closeRaw(), which the destructor also runs, removes it again.
 */
#include "tests/support/testjournal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "tests/support/pgserver.h"

TestJournal::TestJournal(Backend backend, PgServer *server) : m_backend(backend), m_server(server)
{
}

TestJournal::~TestJournal()
{
    closeRaw();
}

bool TestJournal::create(QString *error)
{
    if (m_backend == Sqlite) {
        if (!m_dir.isValid()) {
            *error = QStringLiteral("cannot make a temporary folder");
            return false;
        }
        // The SQLite location text is the file path itself; the file is not made here.
        m_path = m_dir.filePath(QStringLiteral("journal.sqlite"));
        m_text = m_path;
        return true;
    }
    if (!m_server) {
        *error = QStringLiteral("no PostgreSQL server given");
        return false;
    }
    m_text = m_server->createDatabase(error);
    // For PostgreSQL an empty location text counts as failure.
    return !m_text.isEmpty();
}

QSqlDatabase TestJournal::raw()
{
    if (!m_connection.isEmpty())
        return QSqlDatabase::database(m_connection);
    // A unique name per object keeps this connection apart from any other in Qt's process-wide
    // connection list.
    m_connection = QStringLiteral("testjournal-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const JournalLocation loc = location();
    QSqlDatabase db;
    if (m_backend == Sqlite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_path);
        // Lets the test's statements wait up to 10 s for a lock held by the journal under test
        // instead of failing at once as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
        db.setHostName(loc.host());
        db.setDatabaseName(loc.database());
        db.setUserName(loc.user());
    }
    // The result is not checked here; exec() checks isOpen() and reports the error.
    db.open();
    return db;
}

void TestJournal::closeRaw()
{
    if (m_connection.isEmpty())
        return;
    // The handle is a temporary that is gone by the next line, so removeDatabase() finds the
    // connection no longer in use.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

bool TestJournal::exec(const QStringList &sql, QString *error)
{
    QSqlDatabase db = raw();
    if (!db.isOpen()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    for (const QString &s : sql) {
        if (!q.exec(s)) {
            *error = s + QStringLiteral(": ") + q.lastError().text();
            return false;
        }
    }
    return true;
}

QVariant TestJournal::value(const QString &sql)
{
    QSqlQuery q(raw());
    // A query that returns no row also gives an invalid QVariant.
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}
