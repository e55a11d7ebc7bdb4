#include "writer/batchmenu.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "writer/batchdialog.h"
#include "writer/importdialog.h"
#include "writer/journalsession.h"

BatchMenu::BatchMenu(QWidget *window, JournalSession &j) : QMenu(window), journal(j)
{
    setObjectName(QStringLiteral("popBatch"));
    actNew = addAction(QString());
    actNew->setObjectName(QStringLiteral("actNewBatch"));
    actOpen = addAction(QString());
    actOpen->setObjectName(QStringLiteral("actOpenBatch"));
    actRename = addAction(QString());
    actRename->setObjectName(QStringLiteral("actRenameBatch"));
    actImport = addAction(QString());
    actImport->setObjectName(QStringLiteral("actImportNumbers"));
    addSeparator();
    actExport = addAction(QString());
    actExport->setObjectName(QStringLiteral("actExportJournal"));
    connect(actNew, &QAction::triggered, this, [this] {
        journal.newBatch();
        emit listReplaced();
    });
    connect(actOpen, &QAction::triggered, this, &BatchMenu::chooseBatch);
    connect(actRename, &QAction::triggered, this, [this] { journal.renameBatch(); });
    connect(actImport, &QAction::triggered, this, &BatchMenu::chooseImport);
    connect(actExport, &QAction::triggered, this, &BatchMenu::chooseExport);
    // Batches can be made and chosen only in a journal that may be written; one that is only read
    // can still be looked at and exported.
    actNew->setEnabled(journal.canWrite());
    actRename->setEnabled(journal.canWrite());
    actImport->setEnabled(journal.canWrite());
    actOpen->setEnabled(journal.isOpen());
    actExport->setEnabled(journal.isOpen());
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
    actExport->setText(tr("Export journal..."));
}

void BatchMenu::setWriting(bool on)
{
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
    if (dlg.exec() != QDialog::Accepted || dlg.chosen() == 0)
        return;
    journal.openBatch(dlg.chosen());
    emit listReplaced();
}

void BatchMenu::chooseExport()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(parentWidget(), tr("Export journal"),
                                                      QDir(folder).filePath(QStringLiteral("journal.csv")),
                                                      tr("CSV files (*.csv)"));
    if (!path.isEmpty())
        journal.exportTo(path);
}

void BatchMenu::chooseImport()
{
    ImportDialog dlg(parentWidget(), journal.batchId() != 0);
    if (dlg.exec() != QDialog::Accepted)
        return;
    NumberList::Options options;
    options.column = dlg.column();
    options.hex = dlg.hex();
    journal.importNumbers(dlg.file(), options, dlg.newBatch(), dlg.name());
    emit listReplaced();
}
