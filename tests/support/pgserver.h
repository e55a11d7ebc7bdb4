#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>

// A PostgreSQL server of the test's own: initdb into a temporary folder, pg_ctl start listening only on
// a Unix socket in that folder (no TCP), pg_ctl stop at the end (stop() or the destructor).
//
//   PgServer pg;
//   if (!PgServer::missing().isEmpty()) QSKIP(qPrintable(PgServer::missing()));
//   QVERIFY2(pg.start(&error), qPrintable(error));
//   const QString url = pg.createDatabase(&error);  // postgresql://desk@/journal_1?host=/tmp/kesto-pg-...
//
// PostgreSQL refuses to run as root: as root, the server runs as the "postgres" user of the Debian
// package (runuser -u postgres), in a folder that user owns; as anyone else, as that user. Databases
// belong to the role "desk", which is no superuser. The server runs with fsync off: its data is thrown
// away anyway (setDurable(true) before start(): as a real server runs, every commit on the disk, for
// benchmarks). The binaries: $KESTO_PG_BIN, else the newest /usr/lib/postgresql/*/bin.
class PgServer
{
public:
    PgServer() = default;
    ~PgServer();
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    static QString binDir();
    // Empty when the server binaries are there; otherwise a message saying what is missing.
    static QString missing();

    void setDurable(bool durable) { m_durable = durable; }
    // initdb (the first time) and start; true when the server accepts connections.
    bool start(QString *error);
    // Stops the server (fast shutdown; a frozen one is thawed first); the data stays for a later start().
    bool stop(QString *error = nullptr);
    // Freezes the server (SIGSTOP to the postmaster and every process it started): connections stay
    // open and the kernel still takes new ones, but nothing answers, as with a hung server machine.
    // thaw() (SIGCONT) lets it go on. Any thread.
    bool freeze(QString *error = nullptr);
    bool thaw(QString *error = nullptr);
    bool isRunning() const { return m_running; }
    QString socketDir() const { return m_dir ? m_dir->path() : QString(); }
    // A new, empty database owned by "desk"; the journal location (URL) to reach it as "desk".
    QString createDatabase(QString *error);
    // The URL of database `name` for role `user`.
    QString url(const QString &name, const QString &user = QStringLiteral("desk")) const;
    // Runs SQL as the superuser in database `name`.
    bool superuserExec(const QString &name, const QStringList &sql, QString *error);

private:
    bool run(const QString &program, const QStringList &args, QString *error, int timeoutMs = 120000);

    QTemporaryDir *m_dir = nullptr;
    bool m_initialised = false;
    bool m_running = false;
    bool m_roleMade = false;
    bool m_durable = false;
    std::atomic<bool> m_frozen{false};
    int m_databases = 0;
};
