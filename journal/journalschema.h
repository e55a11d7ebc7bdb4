#pragma once
// The journal's tables, their version and the steps that bring an older journal forward, for both
// back ends; and every piece of SQL that has to differ between SQLite and PostgreSQL. Everything else
// in journal/ is written in SQL that both accept.
//
// Tables (times are milliseconds since 1970 UTC, card serials 32-bit numbers):
//   batches  one per batch: created_utc, desk, program_version, format (of its first range)
//   ranges   one per Generate into a batch: format, range_start, range_stop, step, version,
//            first_pos and count of its items, created_utc, desk
//   items    one per number of a batch, (batch_id, pos) unique, in list order: number, value, state
//            ('open' or the item's last outcome; 'removed' once deleted from the list) and entry_id, the
//            item's newest record row. (holder, holder_desk, lease_until: the item's claim before
//            version 3, unused since.)
//   claims   (version 3) one per number being written: the item it is written for, the holder (the
//            session of a program instance), holder_desk, lease_until and entry_id (the attempt's
//            "writing" row). A claim belongs to the number across every batch; the row goes when
//            the number's item ends (done, skipped, invalid).
//   entries  the record, one row per card outcome: time_utc, batch_id, item_id, number, value,
//            card_serial, card_kind, locked, outcome, reader_port, reader_version, desk,
//            program_version, overwritten_by/overwritten_utc (the number that replaced it on the card),
//            abandoned_utc (version 2: another desk took the claim over while the row read "writing"),
//            checked_utc/checked_by (version 3: when and by which desk the card of an unsure "writing"
//            row was checked, or the operator chose to write the number again without it)
//   desks    the current batch of each desk
// The version: PRAGMA user_version on SQLite, the one-row table journal_version on PostgreSQL.

#include <QString>
#include <QStringList>

class QSqlDatabase;

class JournalSchema
{
public:
    enum Driver { Sqlite, Postgres };

    // The version this program writes and understands.
    static constexpr int currentVersion = 4;

    explicit JournalSchema(Driver driver) : m_driver(driver) {}
    Driver driver() const { return m_driver; }

    // The journal's version: 0 for an empty database; -1 on a failure (`error` set).
    int readVersion(QSqlDatabase &db, QString *error) const;
    // Runs the steps from version `from` up to currentVersion and records the new version. Runs inside
    // the caller's write transaction (both back ends change tables transactionally).
    bool migrate(QSqlDatabase &db, int from, QString *error) const;
    // The statements that make version `version` out of version - 1 (1: the tables from scratch).
    QStringList step(int version) const;

    // Per back end:
    // Opens a write transaction that waits for other writers up front (SQLite would otherwise fail on
    // upgrading a read lock), and on PostgreSQL a row lock suffix for a SELECT that is followed by an
    // UPDATE of the same row (of `table`, the alias of the locked table in a join).
    QString beginWrite() const;
    QString forUpdate(const QString &table = QString()) const;
    // Serialises first-time creation between desks that open an empty database at the same moment
    // (empty on SQLite, where the write transaction does it).
    QString creationLock() const;
    // A subquery giving the texts of a JSON array bound as the one parameter: "(SELECT ... )".
    QString jsonTexts() const;
    // INSERT of items from a JSON array [[number, value], ...] bound third; first batch_id, second the
    // position of the array's first element.
    QString insertItems() const;
    // The server's clock in milliseconds since 1970 (empty on SQLite: the local clock is the clock).
    QString serverClock() const;

private:
    QString idColumn() const;
    bool setVersion(QSqlDatabase &db, int version, QString *error) const;

    Driver m_driver;
};
