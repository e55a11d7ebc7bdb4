#include "journal/journal.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <atomic>

#include <optional>

namespace {

std::atomic<unsigned> connectionCounter{0};

} // namespace

bool Journal::run(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

bool Journal::Cached::run(const QString &sql, const QVariantList &values)
{
    auto it = m_journal.m_statements.find(sql);
    if (it == m_journal.m_statements.end()) {
        auto q = std::make_unique<QSqlQuery>(m_journal.m_db);
        if (!q->prepare(sql)) {
            // Not kept: the next call prepares it again. This one stays for its error.
            m_failed = std::move(q);
            m_query = m_failed.get();
            return false;
        }
        it = m_journal.m_statements.emplace(sql, std::move(q)).first;
    } else {
        it->second->finish();
    }
    m_query = it->second.get();
    for (int i = 0; i < values.size(); ++i)
        m_query->bindValue(i, values[i]);
    return m_query->exec();
}

bool Journal::Cached::next()
{
    return m_query && m_query->next();
}

QVariant Journal::Cached::value(int i) const
{
    return m_query ? m_query->value(i) : QVariant();
}

int Journal::Cached::numRowsAffected() const
{
    return m_query ? m_query->numRowsAffected() : -1;
}

void Journal::Cached::finish()
{
    if (m_query)
        m_query->finish();
}

Journal::Cached::operator const QSqlQuery &() const
{
    // Only asked after run(), which always sets a query.
    Q_ASSERT(m_query);
    return *m_query;
}

void Journal::forgetStatements()
{
    m_statements.clear();
}

void Journal::finishStatements()
{
    // An SQLite statement left unfinished would hold its read snapshot past the transaction.
    for (auto &[sql, query] : m_statements)
        query->finish();
}

Journal::Journal() : m_session(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Journal::~Journal()
{
    close();
}

Journal::Watched::Watched(Journal &journal) : m_journal(journal)
{
    if (m_journal.m_watchDepth++ == 0)
        m_journal.armWatch();
}

Journal::Watched::~Watched()
{
    // A connection that was cut is gone even when the call got its answer first: the next call makes
    // it again.
    if (--m_journal.m_watchDepth == 0 && m_journal.m_watch.disarm() != JournalWatchdog::Cut::None)
        m_journal.m_broken = true;
}

void Journal::armWatch()
{
    if (m_location.kind() != JournalLocation::Postgres)
        return;
    const int socket = m_db.isOpen() ? JournalWatchdog::postgresSocket(m_db.driver()->handle()) : -1;
    m_watch.arm(socket, callLimit());
}

void Journal::renewDeadline()
{
    if (m_watchDepth > 0)
        armWatch();
}

qint64 Journal::callLimit() const
{
    return m_callLimit > 0 ? m_callLimit : m_location.statementTimeout() + callMargin;
}

JournalStatus Journal::cutStatus(JournalWatchdog::Cut cut) const
{
    const QString why = cut == JournalWatchdog::Cut::Interrupt
                            ? tr("the call was interrupted")
                            : tr("no answer within %1 s").arg((callLimit() + 999) / 1000);
    return JournalStatus::unreachable(m_location.display() + QStringLiteral(": ") + why);
}

void Journal::close()
{
    const Watched watched = watch();
    if (m_inTransaction)
        rollback();
    forgetStatements();
    m_open = false;
    m_readOnly = false;
    m_broken = false;
    m_readOnlyReason.clear();
    m_version = 0;
    m_skew = 0;
    m_attempts.clear();
    m_files.clear();
    if (!m_connection.isEmpty()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
    }
    // Only now that SQLite has let go of the files may another open of this program look at them.
    if (m_registered) {
        const QMutexLocker lock(&JournalFiles::openLock());
        JournalFiles::removeOpen(m_fileId);
        m_registered = false;
    }
}

void Journal::setReader(const QString &port, const QString &version)
{
    m_readerPort = port;
    m_readerVersion = version;
}

void Journal::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
}

qint64 Journal::now() const
{
    // An injected clock is taken as it is; the system clock is corrected by the server's.
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch() + m_skew;
}

JournalStatus Journal::openConnection(bool readOnly)
{
    // An interrupted journal does not begin a connection, which nothing could cut short.
    if (m_location.kind() == JournalLocation::Postgres && m_watch.interrupted())
        return cutStatus(JournalWatchdog::Cut::Interrupt);
    forgetStatements();
    if (!m_connection.isEmpty()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_connection = QStringLiteral("kesto-journal-%1").arg(++connectionCounter);
    if (m_location.kind() == JournalLocation::Sqlite) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        m_db.setDatabaseName(m_location.path());
        m_db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_READONLY")
                                        : QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
        m_db.setHostName(m_location.host());
        m_db.setPort(m_location.port());
        m_db.setDatabaseName(m_location.database());
        m_db.setUserName(m_location.user());
        QStringList options;
        for (const auto &opt : m_location.clientOptions())
            options << opt.first + u'=' + opt.second;
        m_db.setConnectOptions(options.join(u';'));
    }
    if (!m_db.isValid())
        return JournalStatus::failed(tr("the database driver for %1 is missing").arg(m_location.display()));
    if (!m_db.open()) {
        const QString why = m_db.lastError().text();
        if (m_location.kind() == JournalLocation::Postgres)
            return JournalStatus::unreachable(m_location.display() + QStringLiteral(": ") + why);
        return JournalStatus::failed(tr("cannot open %1: %2").arg(m_location.display(), why));
    }
    m_broken = false;
    // The time to connect is connect_timeout's; the operation's limit starts anew on the new socket.
    renewDeadline();
    return {};
}

JournalStatus Journal::open(const JournalLocation &location, const Identity &identity, OpenMode mode)
{
    close();
    if (!location.isValid())
        return JournalStatus::failed(tr("no journal location"));
    m_location = location;
    m_identity = identity;
    m_mode = mode;
    m_schema = JournalSchema(location.kind() == JournalLocation::Postgres ? JournalSchema::Postgres
                                                                          : JournalSchema::Sqlite);
    const Watched watched = watch();
    const bool sqlite = location.kind() == JournalLocation::Sqlite;
    // An SQLite file is checked, opened and registered by one connection of this program at a time.
    std::optional<QMutexLocker<QRecursiveMutex>> lock;
    if (sqlite)
        lock.emplace(&JournalFiles::openLock());
    JournalFiles::Created created;
    JournalStatus st = sqlite ? openFiles(&created) : JournalStatus();
    if (st.ok())
        st = openConnection(mode == OpenMode::Read);
    if (st.ok())
        st = prepare();
    if (st.ok() && sqlite) {
        // The files as they were opened: one removed or replaced later is noticed before every write.
        JournalFiles::Identity now;
        if (!JournalFiles::identity(m_filePath, &now) || !(now == m_fileId))
            st = JournalStatus::failed(tr("the journal file %1 is gone").arg(location.display()));
        else
            m_files.record(m_filePath);
    }
    if (!st.ok()) {
        // Some steps of opening fail in words of their own (reading the version): a server that stopped
        // answering halfway through is named as such.
        if (const JournalWatchdog::Cut cut = m_watch.cut(); cut != JournalWatchdog::Cut::None)
            st = cutStatus(cut);
        close();
        JournalFiles::removeCreated(created);
        return st;
    }
    m_open = true;
    return st;
}

// The SQLite file before SQLite opens it: made for this user alone when it is new, refused when the log
// beside it belongs to another file (unless a connection of this program has it open already: then
// its log is live and this program's own), and registered as open. Its log and index lie beside the
// file that a symbolic link leads to, as SQLite resolves links.
JournalStatus Journal::openFiles(JournalFiles::Created *created)
{
    const QString path = m_location.path();
    if (m_mode == OpenMode::Read) {
        if (!QFileInfo::exists(path))
            return JournalStatus::failed(tr("there is no journal at %1").arg(m_location.display()));
    } else {
        QString failed, why;
        if (!JournalFiles::createPrivate(path, created, &failed, &why))
            return JournalStatus::failed(failed == path
                                             ? tr("cannot open %1: %2").arg(m_location.display(), why)
                                             : tr("cannot create the folder %1").arg(failed));
    }
    m_filePath = QFileInfo(path).canonicalFilePath();
    if (m_filePath.isEmpty() || !JournalFiles::identity(m_filePath, &m_fileId))
        return JournalStatus::failed(tr("the journal file %1 is gone").arg(m_location.display()));
    if (!JournalFiles::isOpenHere(m_fileId)) {
        const QString log = JournalFiles::logPath(m_filePath);
        switch (JournalFiles::checkLog(m_filePath).verdict) {
        case JournalFiles::LogCheck::Foreign:
            return JournalStatus::failed(
                tr("the journal file %1 was put in place after the write-ahead log %2 beside it was last "
                   "written: the log holds changes of another file and would be applied to this one. Nothing "
                   "was opened. If %1 was copied or restored, move %2 away; if not, keep both and find out "
                   "which file is the journal")
                    .arg(m_location.display(), log));
        case JournalFiles::LogCheck::ForeignLive:
            return JournalStatus::failed(
                tr("the write-ahead log %2 is in use by a program that has another file open as %1 (was %1 "
                   "replaced while it ran?). Nothing was opened. Close that program, then find out which "
                   "file is the journal")
                    .arg(m_location.display(), log));
        default:
            break;
        }
    }
    JournalFiles::addOpen(m_fileId);
    m_registered = true;
    return {};
}

// Brings the journal to this program's version, or settles for reading a newer one.
JournalStatus Journal::prepare()
{
    if (m_mode == OpenMode::Read)
        return prepareReading();
    const bool sqlite = m_schema.driver() == JournalSchema::Sqlite;
    if (!sqlite) {
        const JournalStatus st = serverSession();
        if (!st.ok())
            return st;
    }
    QString err;
    const int version = m_schema.readVersion(m_db, &err);
    if (version < 0)
        return JournalStatus::failed(tr("cannot read %1: %2").arg(m_location.display(), err));
    if (version > JournalSchema::currentVersion)
        return readNewer(version);
    if (sqlite) {
        if (const std::optional<JournalStatus> reading = readOnlyFile(version))
            return *reading;
        const JournalStatus st = useWriteAheadLog();
        if (!st.ok())
            return st;
    }
    if (version < JournalSchema::currentVersion) {
        const JournalStatus st = bringForward();
        if (!st.ok())
            return st;
    }
    m_version = JournalSchema::currentVersion;
    return readServerClock();
}

JournalStatus Journal::prepareFailure(const QSqlQuery &q)
{
    if (m_schema.driver() == JournalSchema::Sqlite)
        return JournalStatus::failed(tr("cannot prepare %1: %2").arg(m_location.display(), q.lastError().text()));
    return failure(q);
}

JournalStatus Journal::readNewer(int version)
{
    m_readOnly = true;
    m_readOnlyReason = tr("the journal %1 has version %2, newer than this program knows (%3); it is open for "
                          "reading only")
                           .arg(m_location.display())
                           .arg(version)
                           .arg(JournalSchema::currentVersion);
    m_version = version;
    return m_schema.driver() == JournalSchema::Sqlite ? openConnection(true) : serverSession();
}

std::optional<JournalStatus> Journal::readOnlyFile(int version)
{
    if (!QFileInfo(m_location.path()).isWritable()) {
        // A file this user may read but not write opens for reading only. (Where the permission allows
        // writing and the disk does not, the first write says so.)
        m_readOnly = true;
        m_readOnlyReason = tr("the journal file %1 is not writable").arg(m_location.display());
    } else {
        const JournalStatus checked = checkIntegrity();
        if (!checked.ok())
            return checked;
    }
    if (!m_readOnly)
        return std::nullopt;
    // Read as it is: an older one cannot be brought forward.
    m_version = version;
    if (version < JournalSchema::currentVersion)
        return JournalStatus::failed(tr("cannot bring %1 to version %2: %3")
                                         .arg(m_location.display())
                                         .arg(JournalSchema::currentVersion)
                                         .arg(m_readOnlyReason));
    return openConnection(true);
}

JournalStatus Journal::useWriteAheadLog()
{
    // Write-ahead logging: readers do not block the writer; FULL: a commit is on the disk when it returns.
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next())
        return prepareFailure(q);
    const bool wal = q.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) == 0;
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")))
        return prepareFailure(q);
    if (!wal)
        qDebug() << "Journal: journal_mode WAL refused for" << m_location.display();
    return {};
}

// Creates or migrates the tables in one write transaction, under the lock that keeps two desks opening an
// empty database at once from doing it twice.
JournalStatus Journal::bringForward()
{
    QSqlQuery q(m_db);
    const auto fail = [&](const JournalStatus &st) {
        rollback();
        return st;
    };
    if (!q.exec(m_schema.beginWrite()))
        return prepareFailure(q);
    m_inTransaction = true;
    const QString lock = m_schema.creationLock();
    if (!lock.isEmpty() && !q.exec(lock))
        return fail(prepareFailure(q));
    // Another desk may have created or migrated the journal meanwhile.
    QString err;
    const int version = m_schema.readVersion(m_db, &err);
    if (version > JournalSchema::currentVersion)
        return fail(JournalStatus::failed(
            tr("%1 was changed by a newer program while opening; open it again").arg(m_location.display())));
    if (version < 0 || (version < JournalSchema::currentVersion && !m_schema.migrate(m_db, version, &err)))
        return fail(JournalStatus::failed(tr("cannot bring %1 to version %2: %3")
                                              .arg(m_location.display())
                                              .arg(JournalSchema::currentVersion)
                                              .arg(err)));
    if (version < JournalSchema::currentVersion)
        qDebug() << "Journal: version" << version << "->" << JournalSchema::currentVersion << "in"
                 << m_location.display();
    if (!q.exec(QStringLiteral("COMMIT")))
        return fail(prepareFailure(q));
    m_inTransaction = false;
    return {};
}

JournalStatus Journal::readServerClock()
{
    const QString clock = m_schema.serverClock();
    if (clock.isEmpty())
        return {};
    QSqlQuery q(m_db);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    if (!q.exec(clock) || !q.next())
        return prepareFailure(q);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    m_skew = q.value(0).toLongLong() - (before + after) / 2;
    return {};
}

// The journal as it is, for reading only: nothing is created, migrated or written.
JournalStatus Journal::prepareReading()
{
    m_readOnly = true;
    if (m_schema.driver() == JournalSchema::Postgres) {
        const JournalStatus st = serverSession();
        if (!st.ok())
            return st;
    }
    QString err;
    const int version = m_schema.readVersion(m_db, &err);
    if (version < 0)
        return JournalStatus::failed(tr("cannot read %1: %2").arg(m_location.display(), err));
    if (version == 0)
        return JournalStatus::failed(tr("%1 holds no journal").arg(m_location.display()));
    m_version = version;
    m_readOnlyReason = tr("the journal %1 is open for reading only").arg(m_location.display());
    return {};
}

// PRAGMA quick_check: every page of every b-tree read and its cells checked, without comparing indexes
// with their tables (which would take minutes on a large journal). A damaged file opens for reading
// only. Once per file while this program has it open: the window's connection checks it at start, the
// connections of the passes after it find it checked.
JournalStatus Journal::checkIntegrity()
{
    if (JournalFiles::isCheckedHere(m_fileId))
        return {};
    QSqlQuery q(m_db);
    QString first;
    if (q.exec(QStringLiteral("PRAGMA quick_check"))) {
        if (q.next())
            first = q.value(0).toString();
        q.finish();
        if (first == QStringLiteral("ok")) {
            JournalFiles::setChecked(m_fileId);
            return {};
        }
    } else {
        // SQLITE_CORRUPT and SQLITE_NOTADB say the file is damaged; anything else (busy, I/O) is a failure.
        const QSqlError e = q.lastError();
        if (e.nativeErrorCode() != QStringLiteral("11") && e.nativeErrorCode() != QStringLiteral("26"))
            return JournalStatus::failed(tr("cannot prepare %1: %2").arg(m_location.display(), e.text()));
        first = e.databaseText();
    }
    m_readOnly = true;
    m_readOnlyReason = tr("the journal file %1 is damaged (quick_check: %2); it is open for reading only")
                           .arg(m_location.display(), first.simplified());
    return {};
}

// Settings of a server connection, made again whenever the connection is.
JournalStatus Journal::serverSession()
{
    QSqlQuery q(m_db);
    // The server's notices ("... already exists, skipping") are no news for the log.
    if (!q.exec(QStringLiteral("SET client_min_messages TO warning")))
        return failure(q);
    // The server ends a statement that runs too long (waiting for a lock included) by itself.
    if (!q.exec(QStringLiteral("SET statement_timeout = %1").arg(m_location.statementTimeout())))
        return failure(q);
    if (m_readOnly && !q.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")))
        return failure(q);
    return {};
}

// The file, its log or the log's index removed or replaced since the journal was opened.
bool Journal::fileGone() const
{
    return m_location.kind() == JournalLocation::Sqlite && m_files.gone();
}

JournalStatus Journal::ready()
{
    if (!m_open)
        return JournalStatus::failed(tr("the journal is not open"));
    if (fileGone())
        return JournalStatus::failed(tr("the journal file %1 is gone").arg(m_location.display()));
    if (m_broken) {
        // A server connection that broke is made again once per call; the transaction it had is gone.
        m_inTransaction = false;
        // Not within an operation that was cut already (the server did not answer it), nor once
        // interrupted.
        if (const JournalWatchdog::Cut cut = m_watch.cut(); cut != JournalWatchdog::Cut::None)
            return cutStatus(cut);
        if (m_watch.interrupted())
            return cutStatus(JournalWatchdog::Cut::Interrupt);
        forgetStatements();
        m_db.close();
        if (!m_db.open())
            return JournalStatus::unreachable(m_location.display() + QStringLiteral(": ")
                                              + m_db.lastError().text());
        m_broken = false;
        renewDeadline();
        const JournalStatus st = serverSession();
        if (!st.ok())
            return st;
    }
    return {};
}

JournalStatus Journal::check()
{
    const Watched watched = watch();
    for (int tries = 0;; ++tries) {
        const JournalStatus st = ready();
        if (!st.ok())
            return st;
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("SELECT 1")))
            return {};
        const JournalStatus failed = failure(q);
        if (failed.code != JournalStatus::Unreachable || tries > 0)
            return failed;
    }
}

JournalStatus Journal::begin()
{
    JournalStatus st = ready();
    if (!st.ok())
        return st;
    if (m_readOnly)
        return JournalStatus::readOnly(m_readOnlyReason);
    QSqlQuery q(m_db);
    if (!q.exec(m_schema.beginWrite()))
        return failure(q);
    m_inTransaction = true;
    return {};
}

JournalStatus Journal::commit()
{
    finishStatements();
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const JournalStatus st = failure(q);
        rollback();
        return st;
    }
    m_inTransaction = false;
    // A file removed while the transaction ran took the commit with it.
    if (fileGone())
        return JournalStatus::failed(tr("the journal file %1 is gone").arg(m_location.display()));
    m_files.afterCommit();
    return {};
}

void Journal::rollback()
{
    finishStatements();
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (m_broken)
        return;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("ROLLBACK")))
        qDebug() << "Journal: rollback failed:" << q.lastError().text();
}

JournalStatus Journal::failure(const QSqlQuery &query)
{
    const QSqlError e = query.lastError();
    QString text = e.text().trimmed();
    if (text.isEmpty())
        text = tr("unknown database error");
    if (m_schema.driver() == JournalSchema::Postgres) {
        if (const JournalWatchdog::Cut cut = m_watch.cut(); cut != JournalWatchdog::Cut::None) {
            m_broken = true;
            return cutStatus(cut);
        }
        // Class 08 is a connection failure, 57P an operator intervention (server shut down); the client
        // library's own failures (the connection is gone) come without a code.
        const QString code = e.nativeErrorCode();
        if (e.type() == QSqlError::ConnectionError || code.isEmpty() || code.startsWith(QStringLiteral("08"))
            || code.startsWith(QStringLiteral("57P"))) {
            m_broken = true;
            return JournalStatus::unreachable(m_location.display() + QStringLiteral(": ") + text);
        }
    } else if (fileGone()) {
        return JournalStatus::failed(tr("the journal file %1 is gone").arg(m_location.display()));
    }
    return JournalStatus::failed(text);
}

QString Journal::recordColumns()
{
    return QStringLiteral(
        "e.id, e.time_utc, e.batch_id, e.item_id, e.number, e.value, e.card_serial, e.card_kind, "
        "e.locked, e.outcome, e.reader_port, e.reader_version, e.desk, e.program_version, "
        "e.overwritten_by, e.overwritten_utc, e.abandoned_utc, e.checked_utc, e.checked_by, b.format");
}

Journal::Record Journal::readRecord(const QSqlQuery &q, int c)
{
    Record r;
    r.id = q.value(c + 0).toLongLong();
    r.timeUtc = q.value(c + 1).toLongLong();
    r.batchId = q.value(c + 2).toLongLong();
    r.itemId = q.value(c + 3).toLongLong();
    r.number = q.value(c + 4).toString();
    r.value = q.value(c + 5).toLongLong();
    r.serial = quint32(q.value(c + 6).toLongLong());
    r.kind = q.value(c + 7).toString();
    r.locked = q.value(c + 8).toInt() != 0;
    outcomeFromWord(q.value(c + 9).toString(), &r.outcome);
    r.readerPort = q.value(c + 10).toString();
    r.readerVersion = q.value(c + 11).toString();
    r.desk = q.value(c + 12).toString();
    r.programVersion = q.value(c + 13).toString();
    r.overwrittenBy = q.value(c + 14).toString();
    r.overwrittenUtc = q.value(c + 15).toLongLong();
    r.abandonedUtc = q.value(c + 16).toLongLong();
    r.checkedUtc = q.value(c + 17).toLongLong();
    r.checkedBy = q.value(c + 18).toString();
    r.format = q.value(c + 19).toString();
    return r;
}

