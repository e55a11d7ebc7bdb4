#pragma once
// Where the journal lives: an SQLite file, or a PostgreSQL database on a server.
//
// Accepted texts:
//   (empty)                                   the default file, defaultPath()
//   /path/to/journal.sqlite, relative/path    an SQLite file (a relative path against the current folder;
//                                             resolved() takes one against another folder first)
//   file:///path/to/journal.sqlite            the same as a file URL
//   postgresql://user@host:port/dbname        PostgreSQL over TCP (also postgres://; port default 5432)
//   postgresql://user@/dbname?host=/run/dir   PostgreSQL over the Unix socket in that folder
//   postgresql://user@%2Frun%2Fdir/dbname     the same, the socket folder percent-encoded as the host
// Further query items: host, port and user as above, and the client options below. A password never
// belongs in the location (it would end up in the settings): the client library takes it from
// PGPASSWORD or ~/.pgpass; a location with one is refused, and no message repeats it (masked()). The
// user defaults to the login name.
//
// Client options, each at most once in effect (the last one given counts):
//   sslmode              disable, allow, prefer, require, verify-ca or verify-full (no default)
//   connect_timeout      seconds for making a connection, at least 1               (default 5)
//   keepalives           TCP keepalives on (1) or off (0)                            (default 1)
//   keepalives_idle      seconds of silence before the first keepalive               (default 10)
//   keepalives_interval  seconds between keepalives not answered                     (default 5)
//   keepalives_count     keepalives not answered before the connection counts lost   (default 3)
//   tcp_user_timeout     milliseconds that sent data may stay unacknowledged         (default 15000)
//   statement_timeout    milliseconds one statement may run on the server, at least 1 (default 5000)
//   application_name     a plain text: no blanks, quotes, backslashes or ';'        (no default)
// All but statement_timeout go to the server's client library as they stand; statement_timeout is set
// on every server session the journal makes (SET statement_timeout). The keepalive options and
// tcp_user_timeout only matter over TCP. Time-outs are plain decimal numbers; 0 leaves the operating
// system's value for the keepalive options and tcp_user_timeout, and is refused for connect_timeout and
// statement_timeout (no limit at all would let a server that stops answering hold a desk).

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>

class QUrlQuery;

class JournalLocation
{
    Q_DECLARE_TR_FUNCTIONS(JournalLocation)

public:
    enum Kind { None, Sqlite, Postgres };

    // Reads a location text; on a fault the result is kind None and `error` says why.
    static JournalLocation parse(const QString &text, QString *error = nullptr);
    // journal.sqlite in the per-user data folder (QStandardPaths::AppDataLocation).
    static QString defaultPath();
    // A location text made independent of the current folder where it has to be, for parse(): "~/" at
    // its start becomes the home folder, and any other relative file path is taken against the folder
    // `base` (empty: it stays relative, and parse() takes it against the current folder). The empty
    // text, URLs and absolute paths are given back as they are.
    static QString resolved(const QString &text, const QString &base);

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
    // The client options as "key" and "value", every time-out among them (its default when the text
    // names none), in the order of the list above.
    QList<QPair<QString, QString>> options() const { return m_options; }
    // The options for the server's client library: options() without statement_timeout.
    QList<QPair<QString, QString>> clientOptions() const;
    // statement_timeout in milliseconds (0 for a location that is not a PostgreSQL one).
    int statementTimeout() const;
    // For messages: the path, or the URL in its canonical form (never with a password), which leaves
    // out the options that are at their defaults.
    QString display() const;
    // A location text as a message may show it: a password in the user part of a URL
    // ("user:password@") and the value of any password query item replaced by "***". The masking
    // errs on the side of hiding more: everything from the user part's ':' to the text's last '@' goes.
    static QString masked(const QString &text);

private:
    // Steps of parse().
    static JournalLocation refused(QString &error, const QString &why);
    static QString passwordRefusal();
    static QString nulRefusal();
    static JournalLocation fileUrl(const QString &text, QString &error);
    static JournalLocation server(const QString &text, QString &error);
    static bool splitAddress(const QString &hostPort, QString *host, QString *portText);
    bool readQuery(const QUrlQuery &query, const QString &shown, QString *portText, QString given[],
                   QString &error);

    Kind m_kind = None;
    QString m_path;
    QString m_host;
    int m_port = 5432;
    QString m_user;
    QString m_database;
    QList<QPair<QString, QString>> m_options;
};
