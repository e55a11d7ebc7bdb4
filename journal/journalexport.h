#pragma once
// The record as CSV (RFC 4180, UTF-8, CR LF line ends): a header row
//   time_utc,batch,number,value,card_serial,card_kind,locked,outcome,reader_port,reader_version,desk,program_version
// and one row per record row, oldest first, of the whole journal or of one batch. time_utc as
// 2026-12-12T14:03:05.123Z, card_serial as 8 hexadecimal digits (empty when not known), locked as yes
// or no. Fields with a comma, a quote or a line break are quoted, quotes doubled.
//
// The text columns (number, card_kind, outcome, reader_port, reader_version, desk, program_version) hold
// what came from outside: a reader's answer, a desk's settings, another program's rows. A spreadsheet may
// run a field that begins with = + - or @ as a formula, and some skip a leading tab or CR before they
// look, so a text that begins with any of these six gets a leading ' (a spreadsheet then shows it as
// text; the ' stays in the field). The numeric columns (time_utc, batch, value, card_serial, locked) are
// the program's own and stay as they are.
//
// The export opens the journal for reading only (Journal::OpenMode::Read): it creates and changes
// nothing, and reads an older or newer journal as it is (it asks only for columns every version has).
//
// The rows are read in pages and written as they come: memory stays small for any size of journal.

#include <QCoreApplication>

#include "journal/journallocation.h"
#include "journal/journaltypes.h"

class Journal;
class QIODevice;

class JournalExport
{
    Q_DECLARE_TR_FUNCTIONS(JournalExport)

public:
    struct Result
    {
        JournalStatus status;
        qint64 rows = 0; // rows written (without the header)
    };

    explicit JournalExport(Journal &journal) : m_journal(journal) {}

    // batchId 0: every batch.
    Result write(QIODevice *out, qint64 batchId = 0);
    // Writes to a file (replaced only when the export is complete).
    Result writeFile(const QString &path, qint64 batchId = 0);
    // The export as a command of its own: opens the journal at `location` for reading only (an SQLite
    // file that is not there, or a database without a journal, is an error, not a new journal), writes
    // the file (batchId 0: every batch; a batch that is not in the journal is an error) and closes the
    // journal again.
    static Result exportJournal(const JournalLocation &location, const QString &path, qint64 batchId);

    static QByteArray header();
    // Appends one field, quoted where needed.
    static void appendField(QByteArray &line, const QByteArray &field);
    // Appends a text field from outside: a leading ' where it would begin with = + - @ tab or CR, then
    // quoted where needed.
    static void appendText(QByteArray &line, const QByteArray &field);

private:
    Journal &m_journal;
};
