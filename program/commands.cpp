/*
 * Carries out the commands that run without a window: writing a batch's delivery report, exporting
 * the journal, listing batches and importing a list of card numbers. runCommand picks the first
 * command option set and returns the process's exit code: 0 on success, 2 for a malformed or
 * conflicting option, and 1 when reading, the journal or writing fails. Each command finds the
 * journal from --journal or the settings and opens it for this desk. Errors go to the standard
 * error with the program's name in front. An import reads and checks the list before the journal
 * is opened for writing.
 */
#include "program/commands.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cstdio>

#include "app/cmdline.h"
#include "app/sqcfg.h"
#include "journal/batchlisting.h"
#include "journal/journalbatches.h"
#include "journal/journalexport.h"
#include "orders/deliveryreport.h"
#include "orders/numberlist.h"

namespace {

// Prints "kestodesk: " and the message on the standard error and hands back the exit code, so a
// caller can return fail(...) directly.
int fail(const QString &message, int code)
{
    std::fprintf(stderr, "kestodesk: %s\n", message.toLocal8Bit().constData());
    return code;
}

void say(const QString &line)
{
    // Flushed at once, so the line appears right away even when the standard output is a pipe or a
    // file, which the C library buffers.
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

QString option(const CmdLine &cmd, const char *name)
{
    return cmd.value(QString::fromLatin1(name));
}

bool isSet(const CmdLine &cmd, const char *name)
{
    return cmd.isSet(QString::fromLatin1(name));
}

// --batch ID: *batch the number (0 without the option); false for a value that is none.
bool batchOption(const CmdLine &cmd, qint64 *batch)
{
    *batch = 0;
    // Without --batch the command works on the desk's current batch; with it, 0, a negative number
    // and text such as 'abc' are refused.
    if (!isSet(cmd, "batch"))
        return true;
    bool ok = false;
    *batch = option(cmd, "batch").toLongLong(&ok);
    return ok && *batch > 0;
}

int badBatch(const CmdLine &cmd)
{
    return fail(QStringLiteral("--batch needs a batch number, not '%1'").arg(option(cmd, "batch")), 2);
}

bool journalWhere(const CmdLine &cmd, JournalLocation *where, QString *error)
{
    *where = JournalLocation::parse(journalText(cmd), error);
    return where->isValid();
}

// The journal opened for this desk (the settings key "desk", else the host name).
JournalStatus openJournal(const CmdLine &cmd, Journal &journal, Journal::OpenMode mode)
{
    JournalLocation where;
    QString error;
    if (!journalWhere(cmd, &where, &error))
        return JournalStatus::failed(error);
    QString desk = QString::fromUtf8(cfg.get("desk", ""));
    if (desk.isEmpty())
        desk = QSysInfo::machineHostName();
    return journal.open(where, {desk, QStringLiteral(KESTO_VERSION)}, mode);
}

int exportJournal(const CmdLine &cmd)
{
    qint64 batch = 0;
    if (!batchOption(cmd, &batch))
        return badBatch(cmd);
    JournalLocation where;
    QString error;
    if (!journalWhere(cmd, &where, &error))
        return fail(error, 2);
    const QString file = option(cmd, "export-journal");
    // "-" means the standard output; any other value is a file path handed to the export, which
    // opens the journal itself.
    if (file != QLatin1String("-")) {
        const JournalExport::Result r = JournalExport::exportJournal(where, file, batch);
        return r.status.ok() ? 0 : fail(r.status.message(), 1);
    }
    // To the standard output: the journal opened for reading, as the export to a file opens it.
    Journal journal;
    JournalStatus st = openJournal(cmd, journal, Journal::OpenMode::Read);
    QFile out;
    // Each step runs only while st is still ok, so the first failure's message is the one
    // reported.
    if (st.ok() && !out.open(stdout, QIODevice::WriteOnly))
        st = JournalStatus::failed(QStringLiteral("cannot write to the standard output"));
    if (st.ok())
        st = JournalExport(journal).write(&out, batch).status;
    return st.ok() ? 0 : fail(st.message(), 1);
}

int listBatches(const CmdLine &cmd)
{
    Journal journal;
    JournalStatus st = openJournal(cmd, journal, Journal::OpenMode::Read);
    if (!st.ok())
        return fail(st.message(), 1);
    const QList<JournalBatches::Info> batches = JournalBatches(journal).list(&st);
    if (!st.ok())
        return fail(st.message(), 1);
    QFile out;
    // The batches go to the standard output as CSV.
    if (!out.open(stdout, QIODevice::WriteOnly) || !BatchListing::writeCsv(&out, batches))
        return fail(QStringLiteral("cannot write the list of batches"), 1);
    return 0;
}

// The list read, with its refused lines on the standard error (all of them). False: nothing to import.
bool readList(const CmdLine &cmd, NumberList::Result *list, int *code)
{
    NumberList::Options options;
    options.hex = isSet(cmd, "hex");
    if (isSet(cmd, "column")) {
        bool ok = false;
        options.column = option(cmd, "column").toInt(&ok);
        if (!ok || options.column < 1) {
            *code = fail(
                QStringLiteral("--column needs a column number from 1, not '%1'").arg(option(cmd, "column")),
                2);
            return false;
        }
    }
    const QString file = option(cmd, "import");
    // "-" reads the standard input to its end, and the refused lines then name their source as -.
    if (file == QLatin1String("-")) {
        QFile in;
        in.open(stdin, QIODevice::ReadOnly);
        *list = NumberList::read(in, QStringLiteral("-"), options);
    } else {
        *list = NumberList::readFile(file, options);
    }
    if (!list->error.isEmpty()) {
        *code = fail(list->error, 1);
        return false;
    }
    // Each refused line goes out as name:line: value: reason, whether or not --skip-bad lets the
    // rest be imported.
    for (const NumberList::Refused &r : std::as_const(list->refused))
        std::fprintf(stderr, "%s:%lld: %s: %s\n", qPrintable(list->source.fileName), r.line,
                     qPrintable(r.value), qPrintable(r.reasonText()));
    // Without --skip-bad a single refused line stops the import before the journal is opened, so
    // nothing is written.
    if (!list->refused.isEmpty() && !isSet(cmd, "skip-bad")) {
        *code = fail(QStringLiteral("%1 lines refused, nothing imported (--skip-bad imports the others)")
                         .arg(list->refused.size()),
                     1);
        return false;
    }
    if (list->numbers.isEmpty()) {
        *code = fail(QStringLiteral("no numbers to import in %1").arg(list->source.fileName), 1);
        return false;
    }
    return true;
}

// Numbers done, being written or unsure in the journal: refused, left out or added all the same.
bool settleRepeats(const CmdLine &cmd, Journal &journal, QStringList *numbers, int *code)
{
    // --add-all skips the journal query altogether.
    if (isSet(cmd, "add-all"))
        return true;
    const JournalBatches::Duplicates taken = JournalBatches(journal).written(*numbers);
    if (!taken.status.ok()) {
        *code = fail(taken.status.message(), 1);
        return false;
    }
    if (taken.found.isEmpty())
        return true;
    if (!isSet(cmd, "only-new")) {
        *code = fail(QStringLiteral("%1 of the %2 numbers are done, being written or unsure in the journal "
                                    "(first: %3); nothing imported (--only-new leaves them out, --add-all "
                                    "adds them)")
                         .arg(taken.found.size())
                         .arg(numbers->size())
                         .arg(taken.found.constFirst().number),
                     1);
        return false;
    }
    // Removing from the back shifts only the entries after the one removed, so the indices still
    // to come stay valid when found lists them in ascending order.
    for (auto it = taken.found.crbegin(); it != taken.found.crend(); ++it)
        numbers->removeAt(it->index);
    if (numbers->isEmpty()) {
        *code = fail(QStringLiteral("no new numbers, nothing imported"), 1);
        return false;
    }
    return true;
}

int importNumbers(const CmdLine &cmd)
{
    qint64 batch = 0;
    if (!batchOption(cmd, &batch))
        return badBatch(cmd);
    // --batch and --new-batch each choose the target batch, so giving both is a usage error (exit
    // 2).
    if (batch && isSet(cmd, "new-batch"))
        return fail(QStringLiteral("--batch and --new-batch exclude each other"), 2);
    NumberList::Result list;
    int code = 0;
    if (!readList(cmd, &list, &code))
        return code;
    Journal journal;
    JournalStatus st = openJournal(cmd, journal, Journal::OpenMode::Write);
    // A journal that opened read-only counts as a failure here, with its reason, before any number
    // is checked against it.
    if (st.ok() && journal.isReadOnly())
        st = JournalStatus::readOnly(journal.readOnlyReason());
    if (!st.ok())
        return fail(st.message(), 1);
    if (!settleRepeats(cmd, journal, &list.numbers, &code))
        return code;
    // The range passed on describes the source: the file's name, its SHA-256 and its line count,
    // blank and header lines included.
    const JournalBatches::Range range = JournalBatches::Range::imported(
        list.source.fileName, QString::fromLatin1(list.source.sha256), int(list.source.lines));
    // Without --batch or --new-batch: into the desk's current batch, as the window would.
    if (!batch && !isSet(cmd, "new-batch")) {
        batch = JournalBatches(journal).current(&st).id;
        if (!st.ok())
            return fail(st.message(), 1);
    }
    const JournalBatches::Added added =
        JournalBatches(journal).add(batch, range, list.numbers, option(cmd, "new-batch"));
    if (!added.status.ok())
        return fail(added.status.message(), 1);
    // The count printed is of items added, which can be fewer than the file's lines after refused
    // lines or --only-new.
    say(QStringLiteral("%1 numbers imported into batch %2").arg(added.itemIds.size()).arg(added.batchId));
    return 0;
}

// --report FILE [--batch ID]: the delivery report as PDF, or the delivery list as CSV (FILE ending in .csv,
// or - for the standard output).
int report(const CmdLine &cmd)
{
    qint64 batch = 0;
    if (!batchOption(cmd, &batch))
        return badBatch(cmd);
    const QString file = option(cmd, "report");
    // Case is ignored: 'out.CSV' writes CSV, 'out.Pdf' writes a PDF, and 'out.txt' is refused with
    // exit 2.
    const bool csv = file == QLatin1String("-") || file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    if (!csv && !file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return fail(QStringLiteral("--report writes FILE.pdf or FILE.csv (or - for CSV), not '%1'").arg(file),
                    2);
    Journal journal;
    JournalStatus st = openJournal(cmd, journal, Journal::OpenMode::Read);
    if (!st.ok())
        return fail(st.message(), 1);
    if (!batch) {
        batch = JournalBatches(journal).current(&st).id;
        if (!st.ok())
            return fail(st.message(), 1);
        // A current batch id of 0 means the desk has none, and a report needs a batch.
        if (!batch)
            return fail(QStringLiteral("this desk has no current batch: name one with --batch"), 1);
    }
    DeliveryReport::Options options;
    options.programVersion = QStringLiteral(KESTO_VERSION);
    const DeliveryReport::Result r = csv ? DeliveryReport::writeCsvFile(journal, batch, file)
                                         : DeliveryReport::writePdf(journal, batch, file, options);
    if (!r.status.ok())
        return fail(r.status.message(), 1);
    // Nothing is printed when the CSV went to the standard output, so that output holds only the
    // list.
    if (file != QLatin1String("-"))
        say(csv ? QStringLiteral("%1 cards listed in %2").arg(r.rows).arg(file)
                : QStringLiteral("%1 cards on %2 pages in %3").arg(r.rows).arg(r.pages).arg(file));
    return 0;
}

} // namespace

QString journalText(const CmdLine &cmd)
{
    // A path typed in a shell is relative to the current folder. One in the settings file is relative
    // to that file's folder, so that a start from the desktop's menu and one from a terminal in another
    // folder use the same journal.
    if (isSet(cmd, "journal"))
        return JournalLocation::resolved(option(cmd, "journal"), QString());
    // Without a settings file the setting's path is resolved against an empty folder, as a path
    // typed in a shell is.
    const QString settingsFolder = cfg.path.isEmpty() ? QString() : QFileInfo(cfg.path).absolutePath();
    return JournalLocation::resolved(QString::fromUtf8(cfg.get("journal", "")), settingsFolder);
}

int runCommand(const CmdLine &cmd)
{
    // Only the first command found runs, in the order --report, --export-journal, --list-batches,
    // --import; any other command given with it is ignored.
    if (isSet(cmd, "report"))
        return report(cmd);
    if (isSet(cmd, "export-journal"))
        return exportJournal(cmd);
    if (isSet(cmd, "list-batches"))
        return listBatches(cmd);
    if (isSet(cmd, "import"))
        return importNumbers(cmd);
    return fail(QStringLiteral("no command given"), 2);
}
