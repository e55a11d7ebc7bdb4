#pragma once
// One connection to the production record, for the thread that opens it (Qt Sql connections belong to
// the thread that made them): the window's thread opens one for batches, lists and export, the worker
// another for its claims and record rows. Several Journal objects, in one or several programs, on one
// or several desks, may use the same journal at once.
//
//   Journal j;
//   JournalStatus st = j.open(JournalLocation::parse(text), {desk, programVersion});
//   if (!st.ok()) log(st.message());                 // "journal error: ..." / "journal unreachable: ..."
//   else if (j.isReadOnly()) log(j.readOnlyReason()); // newer than this program, unwritable or damaged
//
// An SQLite journal guards its files (journal/journalfiles.h): a new one is its user's alone (file 0600,
// the folders made for it 0700); a file with another file's write-ahead log beside it is refused; the
// file, its log and the log's index are watched, and one of them removed or replaced fails the next
// write ("the journal file ... is gone"); PRAGMA quick_check at open finds a damaged file, which then
// opens for reading only.
//
// Writing a card (the worker, through JournalRecorder):
//   claim(item, number)            one short transaction: the number is this session's for the lease
//                                  time. A claim belongs to the number across every batch: it is
//                                  refused while another session holds the number within its lease
//                                  (TakenBy), when the number is done anywhere (DoneBy; the mode Again
//                                  takes it all the same) and while it is unsure (Unsure; the mode Check
//                                  takes it to have the card of the unsure attempt checked first)
//   settle(item, entry, verdict)   Check: what the card of the unsure attempt holds (the number: the item
//                                  is done with that card; nothing or another number: the number is free;
//                                  the card is not at hand: the operator chose to write the number again)
//   beginWrite(item, serial, kind) commits the "writing" row before the first page write; marks what the
//                                  card held before as overwritten and says what that was (or, asked to
//                                  keep the batch's cards, refuses a card that holds a done number of the
//                                  item's batch, recording nothing)
//   renewClaim(item)               confirms the claim is still this session's and extends its lease
//   finish(item, outcome, card)    commits the outcome; done, skipped and invalid end the claim. A done
//                                  from a session that no longer holds the number is refused: the attempt
//                                  stays "writing", unsure, for the operator to check its card
// A number is unsure while a "writing" row of it has no outcome and is not the attempt of a live claim
// (its writer crashed or lost the server, its lease ran out, or it was stopped in the middle of a card):
// its card may or may not hold the number, so the number goes onto no other card until the operator
// has answered.
//
// Claims belong to a session: a random token per Journal object unless setSession() shares one between
// the connections of one program instance. Two instances on one PC have the same desk name but
// different sessions. Times come from clock() (milliseconds since 1970 UTC; tests inject their own), on
// PostgreSQL corrected by the server's clock so that desks agree on leases.
//
// On PostgreSQL nothing waits for the server without bound: the connection is made within the
// location's connect_timeout, every statement is limited by its statement_timeout, and each operation
// (every public call here, in JournalBatches and in JournalExport) is watched by JournalWatchdog: when
// the server has not answered within callLimit(), the connection's socket is shut down and the call
// fails as Unreachable ("... no answer within 7 s"); the next call makes the connection again.
// interrupt() cuts a call in flight at once, from any thread.

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "journal/journalfiles.h"
#include "journal/journallocation.h"
#include "journal/journalschema.h"
#include "journal/journaltypes.h"
#include "journal/journalwatchdog.h"

#include <QSqlQuery>

class Journal
{
    Q_DECLARE_TR_FUNCTIONS(Journal)

public:
    struct Identity
    {
        QString desk;           // the desk's name (the host name unless the settings name another)
        QString programVersion; // this program's version
    };

    // What a card carries at the end of an attempt, for a row without a beginWrite before it.
    struct Card
    {
        quint32 serial = 0; // 0: not known
        QString kind;       // "HITAG S", "HITAG 2" or ""
        bool locked = false;
    };

    // How claim() may take a number (flags).
    enum ClaimMode : unsigned {
        Normal = 0,
        Again = 1, // a number done before may be claimed: the operator chose to write it once more
        Check = 2, // an unsure number may be claimed, to have the card of its unsure attempt checked
    };

    struct ClaimResult
    {
        enum Result { Claimed, TakenBy, DoneBy, Unsure, Failed };
        Result result = Failed;
        QString desk;          // TakenBy: the desk holding the number; DoneBy: the desk that wrote it;
                               // Unsure: the desk of the unsure attempt
        qint64 batchId = 0;    // DoneBy: the batch of its done row, when not the item's own; else 0
        quint32 serial = 0;    // Unsure, or Claimed with Check: the card of the unsure attempt (0: unknown)
        qint64 entryId = 0;    // Unsure, or Claimed with Check: the unsure attempt's row (0: nothing to
                               // check, the number is not unsure (any more))
        bool tookOver = false; // Claimed from a session whose lease had run out
        JournalStatus status;  // Failed: why
    };

    // What the card of an unsure attempt was found to hold (settle()).
    enum class Verdict {
        Held,      // the number, with its configuration: the item is done with that card
        Free,      // nothing, or another number: the attempt did not leave the number on it
        NotAtHand, // not checked: the operator chose to write the number onto another card
    };

    // One row of the record.
    struct Record
    {
        qint64 id = 0;
        qint64 timeUtc = 0;
        qint64 batchId = 0;
        qint64 itemId = 0;
        QString number;
        qint64 value = 0;
        quint32 serial = 0;
        QString kind;
        bool locked = false;
        JournalOutcome outcome = JournalOutcome::Writing;
        QString readerPort;
        QString readerVersion;
        QString desk;
        QString programVersion;
        QString overwrittenBy; // outcome Overwritten: the number written over it
        qint64 overwrittenUtc = 0;
        qint64 abandonedUtc = 0; // another desk took the claim over while this row read "writing"
        qint64 checkedUtc = 0;   // its card was checked (or left unchecked by the operator's choice)
        QString checkedBy;       // the desk that did
        bool unsure = false;     // "writing" and its writer has stopped: check this card
        QString format;          // the format of its batch
    };

    struct BeginResult
    {
        JournalStatus status;
        qint64 entryId = 0;
        // The done record the card's serial held before (outcome now Overwritten); id 0: none.
        Record previous;
        // Asked to keep the batch's cards: the card holds `previous`, a done number of this item's batch,
        // and nothing was recorded (status ok, entryId 0).
        bool refused = false;
    };

    Journal();
    ~Journal();
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    enum class OpenMode {
        Write, // creates a new journal, brings an older one forward; read-only when it cannot be written
        Read,  // the journal as it is, never changed (the export): an SQLite file opened read-only, a
               // read-only server session; no creation, no migration; an empty database is refused, an
               // older or newer journal is read as it is (version() tells which)
    };
    // Opens (and for writing, on first use, creates or migrates) the journal. Not ok: nothing is open.
    // Ok and isReadOnly(): open for reading; every change answers JournalStatus::ReadOnly.
    JournalStatus open(const JournalLocation &location, const Identity &identity,
                       OpenMode mode = OpenMode::Write);
    void close();
    bool isOpen() const { return m_open; }
    bool isReadOnly() const { return m_readOnly; }
    QString readOnlyReason() const { return m_readOnlyReason; }
    // The version the journal had when it was opened (after any migration: JournalSchema::currentVersion;
    // opened with OpenMode::Read: the version as it is).
    int version() const { return m_version; }
    const JournalLocation &location() const { return m_location; }
    const Identity &identity() const { return m_identity; }

    QString session() const { return m_session; }
    void setSession(const QString &session) { m_session = session; }
    // The reader recorded with each row from now on.
    void setReader(const QString &port, const QString &version);
    // The clock; default: the system clock. Milliseconds since 1970 UTC.
    void setClock(std::function<qint64()> clock);
    qint64 now() const;
    // How long a claim holds without renewal (milliseconds; default 60 s).
    void setLease(qint64 msecs) { m_lease = msecs; }
    qint64 lease() const { return m_lease; }
    static constexpr qint64 defaultLease = 60000;

    // How long one operation may wait for the server before its connection is cut: the location's
    // statement_timeout and callMargin for the round trips around the statements, unless
    // setCallLimit() gave a limit of its own (the window's connection, which must not freeze the
    // window for long). A long operation of many statements (a large Generate, an export) renews
    // the limit between them.
    qint64 callLimit() const;
    void setCallLimit(qint64 msecs) { m_callLimit = msecs; }
    static constexpr qint64 callMargin = 2000;
    // Any thread: the call in flight returns at once, failed (Unreachable, "the call was
    // interrupted"), and so does every later call of this object. For a connection that is being
    // given up: a worker that is told to stop.
    void interrupt() { m_watch.interrupt(); }

    // Watches the server calls of one operation (see above) while it lives; nested ones change
    // nothing. Each public operation of the journal's classes begins with one:
    //   const Journal::Watched watched = m_journal.watch();
    class Watched
    {
    public:
        ~Watched();
        Watched(const Watched &) = delete;
        Watched &operator=(const Watched &) = delete;

    private:
        friend class Journal;
        explicit Watched(Journal &journal);
        Journal &m_journal;
    };
    [[nodiscard]] Watched watch() { return Watched(*this); }
    // Starts the operation's limit anew (between the statements of a long operation).
    void renewDeadline();

    // mode: ClaimMode flags.
    ClaimResult claim(qint64 itemId, const QString &number, unsigned mode = Normal);
    // After a claim with Check: settles the unsure attempt `entryId` by what its card holds. Held ends the
    // item done (with card's kind and lock); Free and NotAtHand keep the claim for writing the number.
    JournalStatus settle(qint64 itemId, qint64 entryId, Verdict verdict, const Card &card);
    // keepBatchCards: refuse a card that holds a done number of the item's batch (see BeginResult).
    BeginResult beginWrite(qint64 itemId, quint32 serial, const QString &kind, bool keepBatchCards = false);
    // Extends the lease of this session's claim on the item's number; Lost when the number is no longer
    // this session's (another session took it, or its item ended).
    JournalStatus renewClaim(qint64 itemId);
    // outcome: Done, Error, Skipped, Refused or Invalid. Ends the attempt begun by beginWrite, or records
    // a row of its own with `card`. Done, Skipped and Invalid end the claim; Error and Refused keep it
    // for the next card. A Done from a session that no longer holds the number is refused (Lost): the
    // attempt's row stays "writing", with the card, so that the number is unsure until its card has been
    // checked. An item claimed again after it was done, and ended without a new card (skipped,
    // invalid), is done again: its earlier card still holds the number.
    JournalStatus finish(qint64 itemId, JournalOutcome outcome, const Card &card);
    JournalStatus finish(qint64 itemId, JournalOutcome outcome) { return finish(itemId, outcome, Card{}); }

    // The rows of a card, newest first.
    QList<Record> cardHistory(quint32 serial, JournalStatus *status = nullptr);
    // The done rows of the number `value` that still stand (not overwritten since), newest first, each
    // with the name of its batch (empty when it has none).
    struct Done
    {
        Record record;
        QString batchName;
    };
    QList<Done> doneWith(qint64 value, JournalStatus *status = nullptr);
    // Every unsure "writing" row (its writer stopped), oldest first.
    QList<Record> unsure(JournalStatus *status = nullptr);

    // The sessions other than this one that hold live claims. A program instance that crashed keeps its
    // claims until their lease runs out; one that knows such a session is gone (the same machine, its
    // process ended) may release them at once with releaseSession().
    QStringList liveSessions(JournalStatus *status = nullptr);
    // Ends the live claims of `session` now: their numbers read as their newest rows say (a "writing"
    // row: unsure).
    JournalStatus releaseSession(const QString &session);

    // For the journal's other classes (batches, export): the connection, the SQL variants, a write
    // transaction (begin checks that the journal may be written), and the status of a failed query.
    QSqlDatabase &database() { return m_db; }
    const JournalSchema &schema() const { return m_schema; }
    JournalStatus begin();
    JournalStatus commit();
    void rollback();
    JournalStatus failure(const QSqlQuery &query);
    // Checks that the journal is open and its connection alive (reconnects a broken server connection).
    JournalStatus ready();
    // ready(), and asks the database: a server connection that broke unnoticed (the server restarted
    // or went away since the last call) is made again once; Unreachable when that fails.
    JournalStatus check();
    // The columns of a Record, for SELECT ... FROM entries e LEFT JOIN batches b ON b.id = e.batch_id;
    // readRecord reads them from the query's current row starting at column `first`.
    static QString recordColumns();
    static constexpr int recordColumnCount = 20;
    // A value for a NOT NULL text column: a null QString would bind as NULL.
    static QString text(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }
    static Record readRecord(const QSqlQuery &query, int first = 0);

    // Prepares and runs one statement with these values bound in order.
    static bool run(QSqlQuery &query, const QString &sql, const QVariantList &values = QVariantList());

    // The one rule of a live claim: a claims row held by a session whose lease has not run out. As SQL
    // for a claims row aliased `alias` (one parameter to bind: now), and for a row read into C++.
    static QString liveClaim(const QString &alias);
    static bool liveClaim(const QString &holder, qint64 leaseUntil, qint64 now)
    {
        return !holder.isEmpty() && leaseUntil >= now;
    }

    // The statements of the journal's write transactions as one query object: each statement is
    // prepared once per connection and kept, since on PostgreSQL a prepare and the end of a prepared
    // statement are round trips of their own. Use inside a write transaction; commit() and rollback()
    // finish them all.
    class Cached
    {
    public:
        explicit Cached(Journal &journal) : m_journal(journal) {}
        bool run(const QString &sql, const QVariantList &values);
        bool next();
        QVariant value(int i) const;
        int numRowsAffected() const;
        void finish();
        operator const QSqlQuery &() const;

    private:
        Journal &m_journal;
        QSqlQuery *m_query = nullptr;
        std::unique_ptr<QSqlQuery> m_failed; // a statement that did not prepare
    };
    static bool run(Cached &query, const QString &sql, const QVariantList &values = QVariantList())
    {
        return query.run(sql, values);
    }

    // The one way the journal's classes write: a write transaction, begun at construction (begin():
    // the journal may be written, its connection is alive). fail() rolls back and returns the status it
    // is given; failed() does so with the failure of the query's last statement; commit() ends it.
    // Destroyed while open, it rolls back.
    //
    //   Journal::Transaction tx(journal);
    //   if (!tx.ok()) return tx.status();
    //   if (!Journal::run(tx.q, "UPDATE ...", {...})) return tx.failed();
    //   return tx.commit();
    class Transaction
    {
    public:
        explicit Transaction(Journal &journal);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;
        const JournalStatus &status() const { return m_status; }
        bool ok() const { return m_status.ok(); }
        JournalStatus fail(const JournalStatus &status);
        JournalStatus failed() { return fail(m_journal.failure(q)); }
        JournalStatus commit();
        Cached q;

    private:
        Journal &m_journal;
        JournalStatus m_status;
        bool m_open = false;
    };

private:
    void forgetStatements();
    void finishStatements();

    // An item's row inside a write transaction.
    struct ItemRow
    {
        QString number;
        qint64 value = 0;
        QString state;
        qint64 entryId = 0;
        qint64 batchId = 0;
    };
    // The claim row of a number, locked inside a write transaction (on PostgreSQL a row lock that
    // serialises every call on the number, whichever item it comes for).
    struct ClaimRow
    {
        bool exists = false;
        qint64 itemId = 0;
        QString holder;
        QString holderDesk;
        qint64 leaseUntil = 0;
        qint64 entryId = 0;
        bool live(qint64 now) const { return exists && liveClaim(holder, leaseUntil, now); }
        bool heldBy(const QString &session, qint64 item) const
        {
            return exists && holder == session && itemId == item;
        }
    };
    JournalStatus readItem(Cached &query, qint64 itemId, ItemRow *row);
    // create: the number gets a claim row of nobody's first when it has none, so that there is always a
    // row to lock (two desks claiming one number then wait for each other).
    JournalStatus lockNumber(Cached &query, const QString &number, bool create, ClaimRow *row);
    // Inserts a record row for the item with these card details and outcome; its id in *entryId.
    bool insertEntry(Cached &query, qint64 t, const ItemRow &item, qint64 itemId, const Card &card,
                     const QString &outcome, qint64 *entryId);
    // The newest row of the number with this outcome: id, batch, desk, card serial (0 when none).
    struct RowRef
    {
        qint64 id = 0;
        qint64 batchId = 0;
        qint64 itemId = 0;
        QString desk;
        quint32 serial = 0;
    };
    bool newestRow(Cached &query, const QString &number, const char *outcome, RowRef *row);
    // Marks what card `serial` held as overwritten by `number` (at time t); the done row it held first
    // in *previous.
    bool overwriteCard(Cached &query, qint64 t, quint32 serial, const QString &number, Record *previous);
    // Steps of finish().
    JournalStatus doneWithoutClaim(Transaction &tx, qint64 t, const ItemRow &item, qint64 itemId,
                                   const Card &card, const QString &holderDesk);
    bool recordOutcome(Cached &query, qint64 t, const ItemRow &item, qint64 itemId, const QString &word,
                       const Card &card, qint64 *entryId);
    bool endAttempt(Cached &query, qint64 t, const ItemRow &item, qint64 itemId, JournalOutcome outcome,
                    qint64 entryId);
    JournalStatus openFiles(JournalFiles::Created *created);
    JournalStatus openConnection(bool readOnly);
    // Opening's steps: bring the journal to this program's version, or settle for reading it.
    JournalStatus prepare();
    JournalStatus prepareFailure(const QSqlQuery &query);
    JournalStatus readNewer(int version);
    // An SQLite file that cannot be written or is damaged: opened for reading (or refused when it would
    // need bringing forward); nothing when it may be written.
    std::optional<JournalStatus> readOnlyFile(int version);
    JournalStatus useWriteAheadLog();
    JournalStatus bringForward();
    JournalStatus readServerClock();
    JournalStatus prepareReading();
    JournalStatus checkIntegrity();
    JournalStatus serverSession();
    bool fileGone() const;
    // The watch of the operation in flight: armed on the connection's socket as it stands now.
    void armWatch();
    // Unreachable, with what cut the call.
    JournalStatus cutStatus(JournalWatchdog::Cut cut) const;
    JournalStatus lostClaim(qint64 itemId, const QString &holderDesk) const;

    JournalLocation m_location;
    Identity m_identity;
    JournalSchema m_schema{JournalSchema::Sqlite};
    QSqlDatabase m_db;
    QString m_connection;
    QString m_session;
    QString m_readerPort;
    QString m_readerVersion;
    std::function<qint64()> m_clock;
    qint64 m_skew = 0;
    qint64 m_lease = defaultLease;
    bool m_open = false;
    bool m_readOnly = false;
    bool m_broken = false;
    bool m_inTransaction = false;
    QString m_readOnlyReason;
    int m_version = 0;
    OpenMode m_mode = OpenMode::Write;
    // SQLite: the file as it was opened (symbolic links resolved; registered as open in this program
    // while m_registered), and the file, its log and index as they were once open.
    QString m_filePath;
    JournalFiles::Identity m_fileId;
    bool m_registered = false;
    JournalFiles::Watch m_files;
    // Entry ids of the attempts this session began and has not finished, by item.
    QHash<qint64, qint64> m_attempts;
    // Cached's statements of this connection, by their SQL.
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
    JournalWatchdog::Watch m_watch;
    int m_watchDepth = 0; // Watched objects alive
    qint64 m_callLimit = 0;
};
