/*
 * Writes journal entries as CSV to a device or a file, reading them in keyset pages ordered by
 * (time_utc, id) and optionally limited to one batch. Rows are encoded into one buffer that goes
 * to the device once it reaches flushBytes, and a final time at the end. Text columns pass through
 * appendText, which adds a leading apostrophe before the characters listed in the header and then
 * quotes the field where needed. writeFile wraps write in QSaveFile. exportJournal opens the
 * journal read-only and checks the batch before any file is created.
 */
#include "journal/journalexport.h"

#include <QIODevice>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

#include "journal/journal.h"

namespace {

// Rows per query: each page continues after the last row of the one before (time, id), on the index.
constexpr int pageRows = 10000;
// Bytes gathered before they go to the device.
constexpr qsizetype flushBytes = 1 << 20;

// Always exactly 8 uppercase digits, most significant nibble first: 0x1A2B gives 00001A2B.
void appendHex8(QByteArray &out, quint32 v)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int shift = 28; shift >= 0; shift -= 4)
        out.append(digits[(v >> shift) & 0xF]);
}

} // namespace

QByteArray JournalExport::header()
{
    return QByteArrayLiteral("time_utc,batch,number,value,card_serial,card_kind,locked,outcome,reader_port,"
                             "reader_version,desk,program_version\r\n");
}

void JournalExport::appendField(QByteArray &line, const QByteArray &field)
{
    // Only a comma, quote, CR or LF makes a field quoted; any other field is appended unchanged.
    bool quote = false;
    for (const char c : field) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        line.append(field);
        return;
    }
    line.append('"');
    // Each quote is doubled inside the quotes: a"b becomes "a""b".
    for (const char c : field) {
        if (c == '"')
            line.append('"');
        line.append(c);
    }
    line.append('"');
}

void JournalExport::appendText(QByteArray &line, const QByteArray &field)
{
    // An empty text adds nothing, so the column stays empty between its commas.
    if (field.isEmpty())
        return;
    switch (field.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r': {
        QByteArray safe;
        safe.reserve(field.size() + 1);
        // The prefixed text then goes through the quoting rules: =1,2 becomes "'=1,2".
        safe.append('\'').append(field);
        appendField(line, safe);
        return;
    }
    default:
        appendField(line, field);
    }
}

namespace {

// Encodes the export's rows, one a call. Kind, outcome, reader, desk and program repeat from row to row:
// each is encoded once per change.
class RowEncoder
{
public:
    // Appends the current row of q (the columns of the export's query) and its line end.
    void append(QByteArray &buf, const QSqlQuery &q)
    {
        // Column indexes follow the SELECT; column 0 (id) is not written and serves only for
        // paging.
        appendJournalTime(buf, q.value(1).toLongLong());
        buf.append(',');
        buf.append(QByteArray::number(q.value(2).toLongLong()));
        buf.append(',');
        JournalExport::appendText(buf, q.value(3).toString().toUtf8());
        buf.append(',');
        buf.append(QByteArray::number(q.value(4).toLongLong()));
        buf.append(',');
        // A null serial leaves the column empty.
        const QVariant serial = q.value(5);
        if (!serial.isNull())
            appendHex8(buf, quint32(serial.toLongLong()));
        buf.append(',');
        appendRepeated(buf, 6, q.value(6).toString());
        // Carries the separators on both sides of the locked column.
        buf.append(q.value(7).toInt() ? ",yes," : ",no,");
        appendRepeated(buf, 8, q.value(8).toString());
        for (int c = 9; c <= 12; ++c) {
            buf.append(',');
            appendRepeated(buf, c, q.value(c).toString());
        }
        buf.append("\r\n");
    }

private:
    void appendRepeated(QByteArray &line, int column, const QString &value)
    {
        // Caches the encoded bytes per column index and reuses them while the value stays the
        // same. The isNull test forces encoding on a column's first row even when its value equals
        // the default empty QString. Assigning "" keeps the cache non-null even when the encoded
        // value is empty.
        if (value != lastText[column] || lastField[column].isNull()) {
            lastText[column] = value;
            lastField[column] = QByteArray("");
            JournalExport::appendText(lastField[column], value.toUtf8());
        }
        line.append(lastField[column]);
    }

    QString lastText[13];
    QByteArray lastField[13];
};

} // namespace

JournalExport::Result JournalExport::write(QIODevice *out, qint64 batchId)
{
    const Journal::Watched watched = m_journal.watch();
    Result res;
    res.status = m_journal.ready();
    if (!res.status.ok())
        return res;
    // The buffer starts with the header, so even an export with no rows writes it at the final
    // flush.
    QByteArray buf = header();
    // A short write stores the device error in res.status and returns false, and the caller then
    // stops.
    const auto flush = [&]() {
        if (out->write(buf) != buf.size()) {
            res.status = JournalStatus::failed(tr("cannot write the export: %1").arg(out->errorString()));
            return false;
        }
        buf.clear();
        return true;
    };
    // Each page continues strictly after the last (time_utc, id) seen. The batch filter is a third
    // bound value, added only when batchId is nonzero.
    const QString sql =
        QStringLiteral("SELECT e.id, e.time_utc, e.batch_id, e.number, e.value, e.card_serial, e.card_kind, "
                       "e.locked, e.outcome, e.reader_port, e.reader_version, e.desk, e.program_version "
                       "FROM entries e WHERE (e.time_utc, e.id) > (?, ?)")
        + (batchId ? QStringLiteral(" AND e.batch_id = ?") : QString())
        + QStringLiteral(" ORDER BY e.time_utc, e.id LIMIT %1").arg(pageRows);
    QSqlQuery q(m_journal.database());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        res.status = m_journal.failure(q);
        return res;
    }
    RowEncoder encoder;
    // Starts the key before any row, so the first page begins at the oldest row.
    qint64 lastTime = std::numeric_limits<qint64>::min();
    qint64 lastId = 0;
    for (;;) {
        m_journal.renewDeadline(); // each page is a statement of its own
        q.bindValue(0, lastTime);
        q.bindValue(1, lastId);
        if (batchId)
            q.bindValue(2, batchId);
        if (!q.exec()) {
            res.status = m_journal.failure(q);
            return res;
        }
        int n = 0;
        while (q.next()) {
            ++n;
            // Remembers the last row's key as the next page's starting point.
            lastId = q.value(0).toLongLong();
            lastTime = q.value(1).toLongLong();
            encoder.append(buf, q);
            if (buf.size() >= flushBytes && !flush())
                return res;
        }
        // next() also returns false on a read error; this check keeps such an error from passing
        // as a short final page.
        if (q.lastError().isValid()) {
            res.status = m_journal.failure(q);
            return res;
        }
        // Releases the statement before it is bound and run again.
        q.finish();
        // Rows are counted only once a whole page has been read.
        res.rows += n;
        // A short page is the last one. When the total is an exact multiple of pageRows, one more
        // query returns 0 rows and ends the loop.
        if (n < pageRows)
            break;
    }
    // A failure here shows only in res.status.
    flush();
    return res;
}

JournalExport::Result JournalExport::writeFile(const QString &path, qint64 batchId)
{
    // QSaveFile replaces the path only on commit; when write fails, nothing is committed and the
    // file at path stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Result res;
        res.status = JournalStatus::failed(tr("cannot write %1: %2").arg(path, file.errorString()));
        return res;
    }
    Result res = write(&file, batchId);
    if (res.status.ok() && !file.commit())
        res.status = JournalStatus::failed(tr("cannot write %1: %2").arg(path, file.errorString()));
    return res;
}

JournalExport::Result JournalExport::exportJournal(const JournalLocation &location, const QString &path,
                                                   qint64 batchId)
{
    Result res;
    Journal j;
    res.status = j.open(location, {QString(), QString()}, Journal::OpenMode::Read);
    if (!res.status.ok())
        return res;
    // Checked before writeFile runs, so an unknown batch leaves no file behind.
    if (batchId) {
        const Journal::Watched watched = j.watch();
        QSqlQuery q(j.database());
        if (!Journal::run(q, QStringLiteral("SELECT id FROM batches WHERE id = ?"), {batchId})) {
            res.status = j.failure(q);
            return res;
        }
        if (!q.next()) {
            res.status = JournalStatus::failed(tr("batch %1 is not in the journal").arg(batchId));
            return res;
        }
    }
    return JournalExport(j).writeFile(path, batchId);
}
