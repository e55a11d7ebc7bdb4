#pragma once
// The delivery report of a batch: which number went onto which card, in the forms of a number that access
// systems ask for (orders/numberforms.h). Two forms, both without any window:
//
// The CSV delivery list (UTF-8, CR LF line ends, a header row; a field with a comma, a quote or a line
// break is quoted, and a text field that begins with = + - @ tab or CR gets a leading ', as the journal's
// export does), one row per delivered card in list order:
//   number,EM4100 ID,DEZ 10,DEZ 8,DEZ 5.5,DEZ 3.5,card serial,card kind,locked,time,desk
// the number as the card list shows it ("00 123456789 1": fixed digits, running number and version digit
// apart), the card's serial as 8 hexadecimal digits, locked yes or no, the time in local time with its
// UTC offset (2026-12-13T09:48:02+01:00). A card is delivered when it was written done and has not been
// written over since (JournalDelivery).
//
// The report (PDF, or printed): a header on every page (the batch's id and name, which is the customer's
// order reference, the dates of its cards, its desks, the program's version, "page N of M"); on the first
// page a summary (the items by outcome, the first and last card, and per desk its cards and cards per
// hour) and a chart of the cards written per 10 minutes by each desk; then the table of delivered cards,
// its header repeated on each page, and the items not delivered (unsure, error, skipped, open, ...) with
// their state. The layout is worked out before anything is drawn, so every page knows the page count,
// and the rows are drawn as they are read: no page and no list of rows is held.
//
//   DeliveryReport::writeCsvFile(journal, batchId, "delivery.csv");   // "-": the standard output
//   DeliveryReport::writePdf(journal, batchId, "delivery.pdf");
//   QPrinter printer; ... QPrintDialog ...; DeliveryReport::draw(journal, batchId, &printer);
//
// The journal may be opened for reading only (Journal::OpenMode::Read). Drawing needs a QGuiApplication
// (fonts). Every call reads the batch in one read transaction of the journal's connection: what desks
// write meanwhile does not enter a report that has begun.

#include <QCoreApplication>
#include <QPageSize>
#include <QString>

#include <optional>

#include "journal/journaltypes.h"

class Journal;
class QIODevice;
class QPagedPaintDevice;

class DeliveryReport
{
    Q_DECLARE_TR_FUNCTIONS(DeliveryReport)

public:
    struct Result
    {
        JournalStatus status;
        qint64 rows = 0; // delivered cards listed
        int pages = 0;   // the report: pages drawn
    };

    struct Options
    {
        std::optional<QPageSize> pageSize; // writePdf(): the page size; none: defaultPageSize()
        QString programVersion;            // for the header; empty: the application's version
    };

    // The CSV delivery list to `out` (open for writing), or to a file that is replaced only when the list
    // is complete ("-": the standard output).
    static Result writeCsv(Journal &journal, qint64 batchId, QIODevice *out);
    static Result writeCsvFile(Journal &journal, qint64 batchId, const QString &path);

    // The report as a PDF file (replaced only when the report is complete), with page margins of 15 mm.
    static Result writePdf(Journal &journal, qint64 batchId, const QString &path,
                           const Options &options = {});
    // Draws the report onto `device` as its pages stand (a QPrinter set up by the print dialog, a
    // QPdfWriter): page size and margins are the device's; options.pageSize is not used.
    static Result draw(Journal &journal, qint64 batchId, QPagedPaintDevice *device,
                       const Options &options = {});

    // A4, or Letter where the system's locale is of the United States or Canada.
    static QPageSize defaultPageSize();
};
