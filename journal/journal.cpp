#include "journal/journal.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <atomic>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

std::atomic<unsigned> connectionCounter{0};

QVariant serialValue(quint32 serial)
{
    return serial ? QVariant(qint64(serial)) : QVariant(QMetaType::fromType<qint64>());
}

bool fileIdentity(const QString &path, quint64 *device, quint64 *inode)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *device = quint64(st.st_dev);
    *inode = quint64(st.st_ino);
    return true;
#else
    *device = 0;
    *inode = 0;
    return QFileInfo::exists(path);
#endif
}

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
    if (m_connection.isEmpty())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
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

JournalStatus Journal::open(const JournalLocation &location, const Identity &identity)
{
    close();
    if (!location.isValid())
        return JournalStatus::failed(tr("no journal location"));
    m_location = location;
    m_identity = identity;
    m_schema = JournalSchema(location.kind() == JournalLocation::Postgres ? JournalSchema::Postgres
                                                                          : JournalSchema::Sqlite);
    const Watched watched = watch();
    if (location.kind() == JournalLocation::Sqlite) {
        const QString folder = QFileInfo(location.path()).absolutePath();
        if (!QDir().mkpath(folder))
            return JournalStatus::failed(tr("cannot create the folder %1").arg(folder));
    }
    JournalStatus st = openConnection(false);
    // The file as it was opened: one removed or replaced later is noticed before every write.
    if (st.ok() && location.kind() == JournalLocation::Sqlite
        && !fileIdentity(location.path(), &m_fileDevice, &m_fileInode))
        st = JournalStatus::failed(tr("the journal file %1 is gone").arg(location.display()));
    if (st.ok())
        st = prepare();
    if (!st.ok()) {
        // Some steps of opening fail in words of their own (reading the version): a server that stopped
        // answering halfway through is named as such.
        if (const JournalWatchdog::Cut cut = m_watch.cut(); cut != JournalWatchdog::Cut::None)
            st = cutStatus(cut);
        close();
        return st;
    }
    m_open = true;
    return st;
}

// Brings the journal to this program's version, or settles for reading a newer one.
JournalStatus Journal::prepare()
{
    const bool sqlite = m_schema.driver() == JournalSchema::Sqlite;
    QString err;
    if (!sqlite) {
        const JournalStatus st = serverSession();
        if (!st.ok())
            return st;
    }
    const auto broken = [&](const QSqlQuery &q) {
        return sqlite ? JournalStatus::failed(
                   tr("cannot prepare %1: %2").arg(m_location.display(), q.lastError().text()))
                      : failure(q);
    };
    int version = m_schema.readVersion(m_db, &err);
    if (version < 0)
        return JournalStatus::failed(tr("cannot read %1: %2").arg(m_location.display(), err));
    QSqlQuery q(m_db);
    if (version > JournalSchema::currentVersion) {
        m_readOnly = true;
        m_readOnlyReason =
            tr("the journal %1 has version %2, newer than this program knows (%3); it is open for "
               "reading only")
                .arg(m_location.display())
                .arg(version)
                .arg(JournalSchema::currentVersion);
        m_version = version;
        return sqlite ? openConnection(true) : serverSession();
    }
    if (sqlite && !QFileInfo(m_location.path()).isWritable()) {
        // A file this user may read but not write opens for reading only. (Where the permission allows
        // writing and the disk does not, the first write says so.)
        m_readOnly = true;
        m_readOnlyReason = tr("the journal file %1 is not writable").arg(m_location.display());
        m_version = version;
        return version < JournalSchema::currentVersion
                   ? JournalStatus::failed(tr("cannot bring %1 to version %2: %3")
                                               .arg(m_location.display())
                                               .arg(JournalSchema::currentVersion)
                                               .arg(m_readOnlyReason))
                   : openConnection(true);
    }
    if (sqlite) {
        // Write-ahead logging: readers do not block the writer; FULL: a commit is on the disk when it returns.
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next())
            return broken(q);
        const bool wal = q.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) == 0;
        q.finish();
        if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")))
            return broken(q);
        if (!wal)
            qDebug() << "Journal: journal_mode WAL refused for" << m_location.display();
    }
    if (version < JournalSchema::currentVersion) {
        if (!q.exec(m_schema.beginWrite()))
            return broken(q);
        m_inTransaction = true;
        const QString lock = m_schema.creationLock();
        if (!lock.isEmpty() && !q.exec(lock)) {
            const JournalStatus st = broken(q);
            rollback();
            return st;
        }
        // Another desk may have created or migrated the journal meanwhile.
        version = m_schema.readVersion(m_db, &err);
        bool ok = version >= 0 && version <= JournalSchema::currentVersion;
        if (ok && version < JournalSchema::currentVersion) {
            ok = m_schema.migrate(m_db, version, &err);
            if (ok)
                qDebug() << "Journal: version" << version << "->" << JournalSchema::currentVersion << "in"
                         << m_location.display();
        }
        if (!ok) {
            rollback();
            if (version > JournalSchema::currentVersion)
                return JournalStatus::failed(
                    tr("%1 was changed by a newer program while opening; open it again")
                        .arg(m_location.display()));
            return JournalStatus::failed(tr("cannot bring %1 to version %2: %3")
                                             .arg(m_location.display())
                                             .arg(JournalSchema::currentVersion)
                                             .arg(err));
        }
        if (!q.exec(QStringLiteral("COMMIT"))) {
            const JournalStatus st = broken(q);
            rollback();
            return st;
        }
        m_inTransaction = false;
    }
    m_version = JournalSchema::currentVersion;
    const QString clock = m_schema.serverClock();
    if (!clock.isEmpty()) {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        if (!q.exec(clock) || !q.next())
            return broken(q);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        m_skew = q.value(0).toLongLong() - (before + after) / 2;
    }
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

bool Journal::fileGone() const
{
    if (m_location.kind() != JournalLocation::Sqlite)
        return false;
    quint64 device = 0, inode = 0;
    return !fileIdentity(m_location.path(), &device, &inode) || device != m_fileDevice
           || inode != m_fileInode;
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

JournalStatus Journal::lostClaim(qint64 itemId, const QString &holderDesk) const
{
    if (holderDesk.isEmpty())
        return JournalStatus::lost(tr("the claim on item %1 was lost").arg(itemId), holderDesk);
    return JournalStatus::lost(tr("the claim on item %1 was lost: taken by %2").arg(itemId).arg(holderDesk),
                               holderDesk);
}

JournalStatus Journal::lockItem(Cached &q, qint64 itemId, ItemRow *row)
{
    if (!run(q,
             QStringLiteral(
                 "SELECT number, value, state, holder, holder_desk, lease_until, entry_id, batch_id "
                 "FROM items WHERE id = ?")
                 + m_schema.forUpdate(),
             {itemId}))
        return failure(q);
    if (!q.next())
        return JournalStatus::failed(tr("item %1 is not in the journal").arg(itemId));
    row->number = q.value(0).toString();
    row->value = q.value(1).toLongLong();
    row->state = q.value(2).toString();
    row->holder = q.value(3).toString();
    row->holderDesk = q.value(4).toString();
    row->leaseUntil = q.value(5).toLongLong();
    row->entryId = q.value(6).toLongLong();
    row->batchId = q.value(7).toLongLong();
    q.finish();
    // Its newest row in a statement of its own: a lock that had to wait for another desk's commit
    // gives the item as that commit left it, but a row joined to it as the statement began (on
    // PostgreSQL), which would miss the row that commit added.
    if (row->entryId) {
        if (!run(q, QStringLiteral("SELECT desk FROM entries WHERE id = ?"), {row->entryId}))
            return failure(q);
        if (q.next())
            row->entryDesk = q.value(0).toString();
        q.finish();
    }
    return {};
}

Journal::ClaimResult Journal::claim(qint64 itemId, const QString &number, bool again)
{
    const Watched watched = watch();
    ClaimResult out;
    out.status = begin();
    if (!out.status.ok())
        return out;
    const qint64 t = now();
    Cached q(*this);
    const auto fail = [&](const JournalStatus &st) {
        q.finish();
        out.result = ClaimResult::Failed;
        out.status = st;
        rollback();
        return out;
    };
    ItemRow item;
    const JournalStatus locked = lockItem(q, itemId, &item);
    if (!locked.ok())
        return fail(locked);
    if (item.number != number)
        return fail(JournalStatus::failed(
            tr("item %1 is %2 in the journal, not %3").arg(itemId).arg(item.number, number)));
    if (item.state == QStringLiteral("done") && !again) {
        rollback();
        out.result = ClaimResult::DoneBy;
        out.desk = item.entryDesk;
        return out;
    }
    const bool claimed = item.state == QStringLiteral("claimed");
    if (claimed && item.holder != m_session && item.leaseUntil >= t) {
        rollback();
        out.result = ClaimResult::TakenBy;
        out.desk = item.holderDesk;
        return out;
    }
    out.tookOver = claimed && item.holder != m_session;
    if (!run(
            q,
            QStringLiteral("UPDATE items SET state = 'claimed', holder = ?, holder_desk = ?, lease_until = ? "
                           "WHERE id = ?"),
            {m_session, m_identity.desk, t + m_lease, itemId}))
        return fail(failure(q));
    if (out.tookOver && item.entryId
        && !run(q,
                QStringLiteral("UPDATE entries SET abandoned_utc = ? WHERE id = ? AND outcome = 'writing'"),
                {t, item.entryId}))
        return fail(failure(q));
    q.finish();
    out.status = commit();
    if (!out.status.ok())
        return out;
    if (out.tookOver)
        qDebug() << "Journal: item" << itemId << "taken over from" << item.holderDesk;
    out.result = ClaimResult::Claimed;
    return out;
}

Journal::BeginResult Journal::beginWrite(qint64 itemId, quint32 serial, const QString &kind)
{
    const Watched watched = watch();
    BeginResult out;
    out.status = begin();
    if (!out.status.ok())
        return out;
    const qint64 t = now();
    Cached q(*this);
    const auto fail = [&](const JournalStatus &st) {
        q.finish();
        out.status = st;
        rollback();
        return out;
    };
    ItemRow item;
    const JournalStatus locked = lockItem(q, itemId, &item);
    if (!locked.ok())
        return fail(locked);
    if (!item.ownedBy(m_session))
        return fail(lostClaim(itemId, item.state == QStringLiteral("claimed") ? item.holderDesk
                                      : item.state == QStringLiteral("done")  ? item.entryDesk
                                                                              : QString()));
    const QString &number = item.number;

    // An attempt of this session left open (the card went away without an outcome) ended in an error.
    const qint64 openAttempt = m_attempts.value(itemId);
    if (openAttempt
        && !run(
            q,
            QStringLiteral(
                "UPDATE entries SET outcome = 'error', time_utc = ? WHERE id = ? AND outcome = 'writing'"),
            {t, openAttempt}))
        return fail(failure(q));

    if (serial) {
        // What the card held: its done row. Its "writing" rows of stopped writers are settled too: the
        // card will not hold those numbers either.
        if (!run(q,
                 QStringLiteral("SELECT ") + recordColumns()
                     + QStringLiteral(" FROM entries e LEFT JOIN batches b ON b.id = e.batch_id "
                                      "WHERE e.card_serial = ? AND e.outcome IN ('done', 'writing') "
                                      "ORDER BY e.time_utc DESC, e.id DESC"),
                 {qint64(serial)}))
            return fail(failure(q));
        QList<Record> held;
        while (q.next())
            held.append(readRecord(q));
        q.finish();
        for (const Record &r : std::as_const(held)) {
            if (r.outcome == JournalOutcome::Done && !out.previous.id)
                out.previous = r;
            if (!run(q,
                     QStringLiteral("UPDATE entries SET outcome = 'overwritten', overwritten_by = ?, "
                                    "overwritten_utc = ? WHERE id = ?"),
                     {number, t, r.id}))
                return fail(failure(q));
            // The item of that row is free again, unless it has moved on to another row (a live claim).
            if (!run(q,
                     QStringLiteral(
                         "UPDATE items SET state = 'overwritten', holder = NULL, holder_desk = NULL, "
                         "lease_until = NULL WHERE id = ? AND entry_id = ? AND id <> ? "
                         "AND (state = 'done' OR (state = 'claimed' AND lease_until < ?))"),
                     {r.itemId, r.id, itemId, t}))
                return fail(failure(q));
        }
        if (out.previous.id) {
            out.previous.outcome = JournalOutcome::Overwritten;
            out.previous.overwrittenBy = number;
            out.previous.overwrittenUtc = t;
        }
    }

    if (!run(q,
             QStringLiteral(
                 "INSERT INTO entries (time_utc, batch_id, item_id, number, value, card_serial, card_kind, "
                 "locked, outcome, reader_port, reader_version, desk, program_version) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 'writing', ?, ?, ?, ?) RETURNING id"),
             {t, item.batchId, itemId, number, item.value, serialValue(serial), text(kind),
              text(m_readerPort), text(m_readerVersion), text(m_identity.desk),
              text(m_identity.programVersion)})
        || !q.next())
        return fail(failure(q));
    out.entryId = q.value(0).toLongLong();
    q.finish();
    if (!run(q, QStringLiteral("UPDATE items SET entry_id = ?, lease_until = ? WHERE id = ?"),
             {out.entryId, t + m_lease, itemId}))
        return fail(failure(q));
    q.finish();
    out.status = commit();
    if (!out.status.ok()) {
        out.entryId = 0;
        out.previous = Record();
        return out;
    }
    m_attempts.insert(itemId, out.entryId);
    return out;
}

JournalStatus Journal::renewClaim(qint64 itemId)
{
    const Watched watched = watch();
    JournalStatus st = begin();
    if (!st.ok())
        return st;
    Cached q(*this);
    if (!run(q,
             QStringLiteral(
                 "UPDATE items SET lease_until = ? WHERE id = ? AND state = 'claimed' AND holder = ?"),
             {now() + m_lease, itemId, m_session})) {
        st = failure(q);
        rollback();
        return st;
    }
    if (q.numRowsAffected() != 1) {
        q.finish();
        QString desk;
        if (run(q, QStringLiteral("SELECT holder_desk FROM items WHERE id = ? AND state = 'claimed'"),
                {itemId})
            && q.next())
            desk = q.value(0).toString();
        q.finish();
        rollback();
        return lostClaim(itemId, desk);
    }
    q.finish();
    return commit();
}

JournalStatus Journal::finish(qint64 itemId, JournalOutcome outcome, const Card &card)
{
    const Watched watched = watch();
    if (outcome == JournalOutcome::Writing || outcome == JournalOutcome::Overwritten)
        return JournalStatus::failed(tr("%1 is not an outcome of a card").arg(outcomeWord(outcome)));
    JournalStatus st = begin();
    if (!st.ok())
        return st;
    const qint64 t = now();
    const QString word = outcomeWord(outcome);
    Cached q(*this);
    const auto fail = [&](const JournalStatus &s) {
        q.finish();
        rollback();
        return s;
    };
    ItemRow item;
    const JournalStatus locked = lockItem(q, itemId, &item);
    if (!locked.ok())
        return fail(locked);
    const bool own = item.ownedBy(m_session);

    qint64 entryId = m_attempts.value(itemId);
    if (entryId) {
        if (!run(q,
                 QStringLiteral("UPDATE entries SET outcome = ?, locked = ?, time_utc = ? WHERE id = ? AND "
                                "outcome = 'writing'"),
                 {word, int(card.locked), t, entryId}))
            return fail(failure(q));
        if (q.numRowsAffected() != 1)
            entryId = 0; // settled meanwhile (its card was written again): the outcome gets a row of its own
        q.finish();
    }
    if (!entryId) {
        if (!run(q,
                 QStringLiteral(
                     "INSERT INTO entries (time_utc, batch_id, item_id, number, value, card_serial, "
                     "card_kind, locked, outcome, reader_port, reader_version, desk, program_version) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
                 {t, item.batchId, itemId, item.number, item.value, serialValue(card.serial), text(card.kind),
                  int(card.locked), word, text(m_readerPort), text(m_readerVersion), text(m_identity.desk),
                  text(m_identity.programVersion)})
            || !q.next())
            return fail(failure(q));
        entryId = q.value(0).toLongLong();
        q.finish();
    }
    const bool ends = outcome == JournalOutcome::Done || outcome == JournalOutcome::Skipped
                      || outcome == JournalOutcome::Invalid;
    if (own && ends) {
        // An item written before and claimed again: without a new card its earlier card still holds
        // the number, so it is done (with that card's row) rather than skipped.
        QString state = word;
        qint64 stateEntry = entryId;
        if (outcome != JournalOutcome::Done) {
            if (!run(q,
                     QStringLiteral("SELECT MAX(id) FROM entries WHERE number = ? AND item_id = ? AND "
                                    "outcome = 'done'"),
                     {item.number, itemId})
                || !q.next())
                return fail(failure(q));
            if (!q.value(0).isNull()) {
                state = outcomeWord(JournalOutcome::Done);
                stateEntry = q.value(0).toLongLong();
            }
            q.finish();
        }
        if (!run(q,
                 QStringLiteral(
                     "UPDATE items SET state = ?, holder = NULL, holder_desk = NULL, lease_until = NULL, "
                     "entry_id = ? WHERE id = ?"),
                 {state, stateEntry, itemId}))
            return fail(failure(q));
    } else if (own) {
        if (!run(q, QStringLiteral("UPDATE items SET entry_id = ?, lease_until = ? WHERE id = ?"),
                 {entryId, t + m_lease, itemId}))
            return fail(failure(q));
    } else if (outcome == JournalOutcome::Done && item.state != QStringLiteral("done")) {
        // The claim ran out and another session took the item while this card was being written. The card
        // holds the number all the same: the item is done, and the other session's write is refused.
        qDebug() << "Journal: item" << itemId << "done after its claim was lost";
        if (!run(q,
                 QStringLiteral("UPDATE items SET state = 'done', holder = NULL, holder_desk = NULL, "
                                "lease_until = NULL, entry_id = ? WHERE id = ?"),
                 {entryId, itemId}))
            return fail(failure(q));
    }
    q.finish();
    st = commit();
    if (st.ok())
        m_attempts.remove(itemId);
    return st;
}

QString Journal::recordColumns()
{
    return QStringLiteral(
        "e.id, e.time_utc, e.batch_id, e.item_id, e.number, e.value, e.card_serial, e.card_kind, "
        "e.locked, e.outcome, e.reader_port, e.reader_version, e.desk, e.program_version, "
        "e.overwritten_by, e.overwritten_utc, e.abandoned_utc, b.format");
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
    r.format = q.value(c + 17).toString();
    return r;
}

QList<Journal::Record> Journal::cardHistory(quint32 serial, JournalStatus *status)
{
    const Watched watched = watch();
    QList<Record> out;
    JournalStatus st = ready();
    QSqlQuery q(m_db);
    if (st.ok()
        && !run(q,
                QStringLiteral("SELECT ") + recordColumns()
                    + QStringLiteral(
                        ", i.state, i.holder, i.lease_until, i.entry_id FROM entries e "
                        "LEFT JOIN batches b ON b.id = e.batch_id LEFT JOIN items i ON i.id = e.item_id "
                        "WHERE e.card_serial = ? ORDER BY e.time_utc DESC, e.id DESC"),
                {qint64(serial)}))
        st = failure(q);
    const qint64 t = now();
    while (st.ok() && q.next()) {
        Record r = readRecord(q);
        const bool live = !r.abandonedUtc && q.value(18).toString() == QStringLiteral("claimed")
                          && q.value(20).toLongLong() >= t && q.value(21).toLongLong() == r.id;
        r.unsure = r.outcome == JournalOutcome::Writing && !live;
        out.append(r);
    }
    if (status)
        *status = st;
    return out;
}

QList<Journal::Record> Journal::unsure(JournalStatus *status)
{
    const Watched watched = watch();
    QList<Record> out;
    JournalStatus st = ready();
    QSqlQuery q(m_db);
    if (st.ok()
        && !run(q,
                QStringLiteral("SELECT ") + recordColumns()
                    + QStringLiteral(
                        ", i.state, i.lease_until, i.entry_id FROM entries e "
                        "LEFT JOIN batches b ON b.id = e.batch_id LEFT JOIN items i ON i.id = e.item_id "
                        "WHERE e.outcome = 'writing' ORDER BY e.id"),
                QVariantList()))
        st = failure(q);
    const qint64 t = now();
    while (st.ok() && q.next()) {
        Record r = readRecord(q);
        const bool live = !r.abandonedUtc && q.value(18).toString() == QStringLiteral("claimed")
                          && q.value(19).toLongLong() >= t && q.value(20).toLongLong() == r.id;
        if (live)
            continue;
        r.unsure = true;
        out.append(r);
    }
    if (status)
        *status = st;
    return out;
}

QStringList Journal::liveSessions(qint64 batchId, JournalStatus *status)
{
    const Watched watched = watch();
    QStringList out;
    JournalStatus st = ready();
    QSqlQuery q(m_db);
    // Both halves use an index: the batch's items by state, the "writing" rows by their partial index.
    if (st.ok()
        && !run(q,
                QStringLiteral(
                    "SELECT holder FROM items WHERE batch_id = ? AND state = 'claimed' AND lease_until >= ? "
                    "UNION SELECT i.holder FROM entries e JOIN items i ON i.id = e.item_id "
                    "WHERE e.outcome = 'writing' AND i.state = 'claimed' AND i.lease_until >= ?"),
                {batchId, now(), now()}))
        st = failure(q);
    while (st.ok() && q.next()) {
        const QString holder = q.value(0).toString();
        if (!holder.isEmpty() && holder != m_session && !out.contains(holder))
            out.append(holder);
    }
    if (status)
        *status = st;
    return out;
}

JournalStatus Journal::releaseSession(const QString &session, qint64 batchId)
{
    const Watched watched = watch();
    JournalStatus st = begin();
    if (!st.ok())
        return st;
    const qint64 past = now() - 1;
    QSqlQuery q(m_db);
    if (!run(q,
             QStringLiteral("UPDATE items SET lease_until = ? WHERE batch_id = ? AND state = 'claimed' AND "
                            "holder = ?"),
             {past, batchId, session})
        || !run(
            q,
            QStringLiteral("UPDATE items SET lease_until = ? WHERE state = 'claimed' AND holder = ? AND id "
                           "IN (SELECT item_id FROM entries WHERE outcome = 'writing')"),
            {past, session})) {
        st = failure(q);
        q.finish();
        rollback();
        return st;
    }
    q.finish();
    st = commit();
    if (st.ok())
        qDebug() << "Journal: claims of the ended session" << session << "released";
    return st;
}
