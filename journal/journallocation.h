#pragma once
// Where the journal lives: an SQLite file, or a PostgreSQL database on a server.
//
// Accepted texts:
//   (empty)                                   the default file, defaultPath()
//   /path/to/journal.sqlite, relative/path    an SQLite file (a relative path against the current folder)
//   file:///path/to/journal.sqlite            the same as a file URL
//   postgresql://user@host:port/dbname        PostgreSQL over TCP (also postgres://; port default 5432)
//   postgresql://user@/dbname?host=/run/dir   PostgreSQL over the Unix socket in that folder
//   postgresql://user@%2Frun%2Fdir/dbname     the same, the socket folder percent-encoded as the host
// Further query items passed to the server's client library: port, sslmode, connect_timeout
// (default 10 seconds), application_name. A password never belongs in the location (it would end up in
// the settings): the client library takes it from PGPASSWORD or ~/.pgpass; a location with one is
// refused. The user defaults to the login name.

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>

class JournalLocation
{
    Q_DECLARE_TR_FUNCTIONS(JournalLocation)

public:
    enum Kind { None, Sqlite, Postgres };

    // Reads a location text; on a fault the result is kind None and `error` says why.
    static JournalLocation parse(const QString &text, QString *error = nullptr);
    // journal.sqlite in the per-user data folder (QStandardPaths::AppDataLocation).
    static QString defaultPath();

    Kind kind() const { return m_kind; }
    bool isValid() const { return m_kind != None; }
    // SQLite: the absolute file path.
    QString path() const { return m_path; }
    // PostgreSQL: the parts of the URL. host is a name, an address or (beginning with '/') the folder
    // of the server's Unix socket; empty: the client library's default socket.
    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString user() const { return m_user; }
    QString database() const { return m_database; }
    // Client options as "key=value" pairs (connect_timeout, sslmode, application_name).
    QList<QPair<QString, QString>> options() const { return m_options; }
    // For messages: the path, or the URL in its canonical form (never with a password).
    QString display() const;

private:
    Kind m_kind = None;
    QString m_path;
    QString m_host;
    int m_port = 5432;
    QString m_user;
    QString m_database;
    QList<QPair<QString, QString>> m_options;
};
