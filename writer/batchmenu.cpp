/*
 * Builds the Batch menu on one JournalSession and turns each action into a session call. The
 * dialogs (batch, import, report choice, file and print) gather the choice and the session does
 * the work. listReplaced is emitted after New batch, Open batch and Import numbers so the window
 * can reload its list. Which actions are on depends on the session's canWrite() and isOpen(): the
 * constructor checks both, and setWriting() checks them again for New, Rename, Import and Open.
 */
#include "writer/batchmenu.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include "writer/batchdialog.h"
#include "writer/importdialog.h"
#include "writer/question.h"
#include "writer/journalsession.h"

BatchMenu::BatchMenu(QWidget *window, JournalSession &j) : QMenu(window), journal(j)
{
    setObjectName(QStringLiteral("popBatch"));
    // The texts are left empty here and set by retranslate() at the end of the constructor; it can
    // be called again after a change of language.
    actNew = addAction(QString());
    actNew->setObjectName(QStringLiteral("actNewBatch"));
    actOpen = addAction(QString());
    actOpen->setObjectName(QStringLiteral("actOpenBatch"));
    actRename = addAction(QString());
    actRename->setObjectName(QStringLiteral("actRenameBatch"));
    actImport = addAction(QString());
    actImport->setObjectName(QStringLiteral("actImportNumbers"));
    addSeparator();
    actReport = addAction(QString());
    actReport->setObjectName(QStringLiteral("actReport"));
    actExport = addAction(QString());
    actExport->setObjectName(QStringLiteral("actExportJournal"));
    connect(actNew, &QAction::triggered, this, [this] {
        journal.newBatch();
        emit listReplaced();
    });
    connect(actOpen, &QAction::triggered, this, &BatchMenu::chooseBatch);
    connect(actRename, &QAction::triggered, this, [this] { journal.renameBatch(); });
    connect(actImport, &QAction::triggered, this, &BatchMenu::chooseImport);
    connect(actReport, &QAction::triggered, this, &BatchMenu::chooseReport);
    connect(actExport, &QAction::triggered, this, &BatchMenu::chooseExport);
    // Batches can be made and chosen only in a journal that may be written; one that is only read
    // can still be looked at and exported.
    actNew->setEnabled(journal.canWrite());
    actRename->setEnabled(journal.canWrite());
    actImport->setEnabled(journal.canWrite());
    // Open batch, Report and Export need only an open journal, not a writable one.
    actOpen->setEnabled(journal.isOpen());
    actExport->setEnabled(journal.isOpen());
    actReport->setEnabled(journal.isOpen());
    retranslate();
}

BatchMenu::~BatchMenu() = default;

void BatchMenu::retranslate()
{
    setTitle(tr("Batch"));
    actNew->setText(tr("New batch"));
    actOpen->setText(tr("Open batch..."));
    actRename->setText(tr("Rename batch..."));
    actImport->setText(tr("Import numbers..."));
    actReport->setText(tr("Report..."));
    actExport->setText(tr("Export journal..."));
}

void BatchMenu::setWriting(bool on)
{
    // Report and Export are not touched here, so they keep their constructor state during a pass.
    // Switching writing off turns the others on again only as far as the session allows.
    actNew->setEnabled(!on && journal.canWrite());
    actRename->setEnabled(!on && journal.canWrite());
    actImport->setEnabled(!on && journal.canWrite());
    actOpen->setEnabled(!on && journal.isOpen());
}

void BatchMenu::chooseBatch()
{
    JournalStatus st;
    const QList<JournalBatches::Info> batches = journal.batchList(&st);
    if (!st.ok())
        return; // the session logged why
    BatchDialog dlg(parentWidget(), batches, journal.batchId());
    // chosen() is also 0 when OK is pressed with no shown row selected, as after a filter that
    // hides every row; the open batch is then kept.
    if (dlg.exec() != QDialog::Accepted || dlg.chosen() == 0)
        return;
    journal.openBatch(dlg.chosen());
    // The result of openBatch is not checked: the signal follows every call.
    emit listReplaced();
}

void BatchMenu::chooseExport()
{
    // The file offered is journal.csv in the user's Documents folder; an empty path means the file
    // dialog was cancelled.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(parentWidget(), tr("Export journal"),
                                                      QDir(folder).filePath(QStringLiteral("journal.csv")),
                                                      tr("CSV files (*.csv)"));
    if (!path.isEmpty())
        journal.exportTo(path);
}

void BatchMenu::chooseImport()
{
    // The second argument tells the dialog whether the session has a current batch, that is, an id
    // other than 0.
    ImportDialog dlg(parentWidget(), journal.batchId() != 0);
    if (dlg.exec() != QDialog::Accepted)
        return;
    NumberList::Options options;
    options.column = dlg.column();
    options.hex = dlg.hex();
    journal.importNumbers(dlg.file(), options, dlg.newBatch(), dlg.name());
    // As with Open batch, listReplaced follows every import that the dialog was accepted for.
    emit listReplaced();
}

void BatchMenu::chooseReport()
{
    // With no current batch, reportTo gets an empty path and no file dialog is shown.
    if (!journal.batchId()) {
        journal.reportTo(QString(), JournalSession::ReportKind::Pdf); // says why there is none
        return;
    }
    const int answer = askChoice(
        parentWidget(), QMessageBox::Question, QStringLiteral("msgReport"), tr("Delivery report"),
        tr("The delivery report of batch %1: which number went onto which card.").arg(journal.batchId()),
        {{tr("Save PDF..."), QMessageBox::AcceptRole},
         {tr("Save CSV..."), QMessageBox::AcceptRole},
         {tr("Print..."), QMessageBox::AcceptRole},
         {tr("Cancel"), QMessageBox::RejectRole}},
        0, 3);
    // The code reads answer as the place of the pressed button in the list: 0 PDF, 1 CSV, 2 Print.
    // Any other value, Cancel included, ends the call at the check below.
    if (answer == 2) {
        QPrinter printer;
        QPrintDialog dialog(&printer, parentWidget());
        if (dialog.exec() == QDialog::Accepted)
            journal.printReport(&printer);
        return;
    }
    if (answer != 0 && answer != 1)
        return;
    const bool pdf = answer == 0;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The default file name is the batch's name, or batch-42 for an unnamed batch 42, with .pdf or
    // .csv added, in the Documents folder.
    const QString name = journal.currentBatchName().isEmpty()
                             ? QStringLiteral("batch-%1").arg(journal.batchId())
                             : journal.currentBatchName();
    const QString path = QFileDialog::getSaveFileName(
        parentWidget(), tr("Delivery report"),
        QDir(folder).filePath(name + (pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv"))),
        pdf ? tr("PDF files (*.pdf)") : tr("CSV files (*.csv)"));
    if (!path.isEmpty())
        journal.reportTo(path, pdf ? JournalSession::ReportKind::Pdf : JournalSession::ReportKind::Csv);
}
