/*
 * Runs a throwaway PostgreSQL server for tests in a short temporary folder. The server is
 * reachable only through a Unix socket in that folder and uses trust authentication, so no
 * password is needed. start() checks the tools, makes the folder, runs initdb once and starts the
 * server with pg_ctl, then creates a login role once. createDatabase() gives each caller a new
 * database owned by that role and returns its URL. freeze() and thaw() stop and resume the
 * server's processes with signals to simulate a server that does not answer. stop() resumes the
 * server before pg_ctl shuts it down. The flags m_running, m_initialised, m_roleMade and m_frozen
 * carry state between these calls, so a restart reuses the same data folder.
 */
#include "tests/support/pgserver.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace {

const char *const superuser = "kesto_admin";

bool asRoot()
{
    // PostgreSQL refuses to run as root, so when the effective user is root, every tool is started
    // as the user postgres and the folder is handed over to it.
    return ::geteuid() == 0;
}

// The postmaster: the first line of postmaster.pid; 0 on a failure.
pid_t postmaster(const QString &dataDir, QString *error)
{
    QFile pidFile(dataDir + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(pidFile.fileName());
        return 0;
    }
    // toLong() gives 0 for a line that is not a number, and that is reported as the missing id.
    // std::max turns a negative value into 0 as well.
    const pid_t pid = pid_t(pidFile.readLine().trimmed().toLong());
    if (pid <= 0)
        *error = QStringLiteral("no process id in %1").arg(pidFile.fileName());
    return std::max<pid_t>(pid, 0);
}

// The processes that `parent` started (their parent in /proc/PID/stat).
QList<pid_t> children(pid_t parent)
{
    QList<pid_t> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toLong(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        // "PID (NAME) STATE PPID ...": the name may hold blanks and parentheses; the last ')' ends it.
        const QByteArray line = stat.readAll();
        // The +2 skips ") ", so "123 (post gres) S 45 ..." leaves "S 45 ...", where fields[0] is
        // the state and fields[1] the parent id, 45.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && pid_t(fields[1].toLong()) == parent)
            out.append(pid);
    }
    return out;
}

bool signalAll(const QList<pid_t> &pids, int signal, QString *error)
{
    for (const pid_t pid : pids) {
        // ESRCH means the process has already ended, which is not an error here. An empty list
        // returns false but leaves *error unchanged.
        if (::kill(pid, signal) != 0 && errno != ESRCH) {
            *error = QStringLiteral("cannot signal process %1: %2").arg(pid).arg(qt_error_string(errno));
            return false;
        }
    }
    return !pids.isEmpty();
}

} // namespace

PgServer::~PgServer()
{
    // Stopping comes first so the server is no longer running on the files that deleting the
    // temporary folder removes.
    stop();
    delete m_dir;
}

QString PgServer::binDir()
{
    const QString env = qEnvironmentVariable("KESTO_PG_BIN");
    if (!env.isEmpty())
        return env;
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Folder names are sorted by number, highest first, so "13", "16" and "15" are tried as 16, 15
    // and 13; a name that is not a number counts as 0 and comes last. Without a version that has
    // initdb, a fixed path is returned.
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString bin = root.filePath(v + QStringLiteral("/bin"));
        if (QFileInfo::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return QStringLiteral("/usr/lib/postgresql/15/bin");
}

QString PgServer::missing()
{
    const QString bin = binDir();
    for (const char *tool : {"initdb", "pg_ctl", "postgres"}) {
        if (!QFileInfo(bin + u'/' + QLatin1String(tool)).isExecutable())
            return QStringLiteral("PostgreSQL server binaries not found in %1 (Debian package postgresql)")
                .arg(bin);
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return QStringLiteral("Qt's PostgreSQL driver QPSQL is missing (Debian package libqt6sql6-psql)");
    if (asRoot() && !::getpwnam("postgres"))
        return QStringLiteral("running as root, but there is no user \"postgres\" to run the server as");
    return QString();
}

bool PgServer::run(const QString &program, const QStringList &args, QString *error, int timeoutMs)
{
    QProcess p;
    // Standard error is merged into standard output, so a failure's message includes what the tool
    // wrote to either stream.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(m_dir->path());
    if (asRoot())
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                       QStringLiteral("--"), binDir() + u'/' + program}
                                               + args);
    else
        p.start(binDir() + u'/' + program, args);
    if (!p.waitForStarted(10000)) {
        *error = program + QStringLiteral(" did not start: ") + p.errorString();
        return false;
    }
    // A tool that runs too long is killed and reaped briefly, then reported as not finished.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        *error = program + QStringLiteral(" did not finish");
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

bool PgServer::start(QString *error)
{
    if (m_running)
        return true;
    const QString why = missing();
    if (!why.isEmpty()) {
        *error = why;
        return false;
    }
    if (!m_dir) {
        // Short: the socket's path must stay under about 100 bytes.
        m_dir = new QTemporaryDir(QStringLiteral("/tmp/kesto-pg-XXXXXX"));
        if (!m_dir->isValid()) {
            *error = QStringLiteral("cannot make a temporary folder");
            return false;
        }
        if (asRoot()) {
            const struct passwd *pw = ::getpwnam("postgres");
            if (!pw || ::chown(QFile::encodeName(m_dir->path()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                *error = QStringLiteral("cannot give the temporary folder to the user postgres");
                return false;
            }
        }
    }
    const QString data = m_dir->filePath(QStringLiteral("data"));
    if (!m_initialised) {
        // initdb runs only once per object. It creates the superuser role, trust authentication,
        // UTF-8 and the C locale, and skips syncing to disk.
        if (!run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), QLatin1String(superuser),
                  QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
                 error))
            return false;
        m_initialised = true;
    }
    // An empty listen_addresses turns off TCP, so clients reach the server only through the socket
    // in the temporary folder. Unless m_durable is set, writes skip fsync and full-page images for
    // speed.
    const QString options =
        QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' -c max_connections=40")
            .arg(m_dir->path())
        + (m_durable ? QString()
                     : QStringLiteral(" -c fsync=off -c synchronous_commit=off -c full_page_writes=off"));
    // -w with -t 60 makes pg_ctl wait up to 60 seconds until the server accepts connections, so
    // queries can follow right away.
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), data, QStringLiteral("-l"), m_dir->filePath(QStringLiteral("server.log")),
              QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
              QStringLiteral("start")},
             error))
        return false;
    // m_running is set before the role is made, so a failed CREATE ROLE still leaves a server that
    // stop() will shut down.
    m_running = true;
    if (!m_roleMade) {
        if (!superuserExec(QStringLiteral("postgres"), {QStringLiteral("CREATE ROLE desk LOGIN")}, error))
            return false;
        m_roleMade = true;
    }
    return true;
}

bool PgServer::freeze(QString *error)
{
    QString dummy;
    QString &err = error ? *error : dummy;
    if (!m_running) {
        err = QStringLiteral("the server is not running");
        return false;
    }
    // The postmaster first: once it is stopped it starts no process that the list would miss.
    const pid_t main = postmaster(m_dir->filePath(QStringLiteral("data")), &err);
    // The children are signalled only once the postmaster is stopped, because the list read from
    // /proc would miss any process started after it.
    if (!main || !signalAll({main}, SIGSTOP, &err))
        return false;
    // m_frozen is set before the children are signalled, so thaw() still resumes the postmaster
    // even if signalling a child fails.
    m_frozen = true;
    return signalAll(children(main), SIGSTOP, &err);
}

bool PgServer::thaw(QString *error)
{
    QString dummy;
    QString &err = error ? *error : dummy;
    if (!m_frozen)
        return true;
    const pid_t main = postmaster(m_dir->filePath(QStringLiteral("data")), &err);
    if (!main)
        return false;
    QList<pid_t> pids = children(main);
    pids.append(main);
    // The children and the postmaster are resumed together. If signalling fails, m_frozen stays
    // set so a later thaw() tries again.
    if (!signalAll(pids, SIGCONT, &err))
        return false;
    m_frozen = false;
    return true;
}

bool PgServer::stop(QString *error)
{
    if (!m_running)
        return true;
    QString dummy;
    // A server stopped by SIGSTOP could not act on the shutdown, so it is resumed first. m_running
    // is cleared even when pg_ctl fails.
    thaw(error ? error : &dummy);
    m_running = false;
    return run(QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-m"),
                QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
               error ? error : &dummy);
}

QString PgServer::url(const QString &name, const QString &user) const
{
    return QStringLiteral("postgresql://%1@/%2?host=%3").arg(user, name, socketDir());
}

bool PgServer::superuserExec(const QString &name, const QStringList &sql, QString *error)
{
    const QString connection =
        QStringLiteral("pgserver-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(socketDir());
        db.setDatabaseName(name);
        db.setUserName(QLatin1String(superuser));
        if (!db.open()) {
            *error = db.lastError().text();
            ok = false;
        }
        QSqlQuery q(db);
        // Statements run in order and stop at the first failure, whose text is returned with the
        // statement in front; a failed open skips them all.
        for (const QString &s : sql) {
            if (!ok)
                break;
            if (!q.exec(s)) {
                *error = s + QStringLiteral(": ") + q.lastError().text();
                ok = false;
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

QString PgServer::createDatabase(QString *error)
{
    if (!m_running && !start(error))
        return QString();
    // The counter goes up even when CREATE DATABASE fails, so names never repeat within one server
    // object. An empty string is returned on any failure.
    const QString name = QStringLiteral("journal_%1").arg(++m_databases);
    if (!superuserExec(QStringLiteral("postgres"),
                       {QStringLiteral("CREATE DATABASE %1 OWNER desk").arg(name)}, error))
        return QString();
    return url(name);
}
