#pragma once
// Values shared by the journal's classes and their callers: the status of a call, the outcomes a
// record row can carry, what an item of a batch reads as, and the time stamps.

#include <QDateTime>
#include <QList>
#include <QString>

// The result of a journal call that can fail. No exception leaves the journal; a failure is a status.
struct JournalStatus
{
    enum Code {
        Ok,
        Failed,      // the database refused or failed (disk full, file gone, constraint, ...)
        Unreachable, // no connection to the database server (or it broke and could not be made again)
        ReadOnly,    // the journal is open for reading only (newer than this program, or not writable)
        Lost, // the item's claim is no longer this session's: its lease ran out and `desk` took it over
    };
    Code code = Ok;
    QString detail; // what went wrong, for the log
    QString desk;   // Lost: the desk that holds the item now (empty: nobody)

    bool ok() const { return code == Ok; }
    // The line for the log: "journal error: DETAIL" (Failed, Lost), "journal unreachable: DETAIL",
    // "journal is read-only: DETAIL"; empty when ok.
    QString message() const;

    static JournalStatus failed(const QString &detail) { return {Failed, detail, QString()}; }
    static JournalStatus unreachable(const QString &detail) { return {Unreachable, detail, QString()}; }
    static JournalStatus readOnly(const QString &detail) { return {ReadOnly, detail, QString()}; }
    static JournalStatus lost(const QString &detail, const QString &desk) { return {Lost, detail, desk}; }
};

// Outcomes of record rows, stored as these words: "writing", "done", "error", "skipped", "refused",
// "invalid", "overwritten", "unchecked" (the attempt's card was not at hand to be checked, and the
// operator chose to write its number onto another card).
enum class JournalOutcome { Writing, Done, Error, Skipped, Refused, Invalid, Overwritten, Unchecked };

QString outcomeWord(JournalOutcome outcome);
// false for a word that is none of the above.
bool outcomeFromWord(const QString &word, JournalOutcome *outcome);

// What an item of a batch reads as.
enum class ItemState {
    Open,  // never written, or free again
    Taken, // claimed by a desk (this one or another) that is still within its lease
    Done,
    Error,
    Skipped,
    Refused,
    Invalid,
    Unsure,      // a card was being written when its writer stopped: check the card
    Overwritten, // was done, but its card has been written again with another number
};

// Milliseconds since 1970-01-01 00:00 UTC as "2026-12-12T14:03:05.123Z".
QString journalTimeText(qint64 msecsUtc);
// Appends the same text to `out` (no allocation per call: the export writes a million of them).
void appendJournalTime(QByteArray &out, qint64 msecsUtc);
QDateTime journalDateTime(qint64 msecsUtc);

// The value a number text stands for: the text read as a decimal number; 0 when it is not one (the
// card then carries 0, as the worker writes it) or does not fit a signed 64-bit integer.
qint64 journalNumberValue(const QString &number);
