// Main: connecting, starting and stopping a writing pass, skipping and deleting, and the enabled
// states of the controls that go with them.

#include "writer/main.h"

#include <QTimer>

#include "writer/batchmenu.h"
#include "writer/carditem.h"
#include "writer/question.h"

#include <QCoreApplication>
#include <QDateTime>

void Main::btnPort_toggled(bool on)
{
    if (on) {
        cmbPort.setEnabled(false);
        setButtonTexts();
        // A new connection: the failure that the log kept in view is old now.
        cmbLog->release();
        board.connecting(cmbPort.currentText());
        thr.setPortName(cmbPort.currentText());
        // A card laid while idle is checked against the journal, which needs its serial too.
        thr.serialWhenIdle = journal && journal->isOpen();
        thr.start();
        journalTick.start();
        return;
    }
    QCoreApplication::processEvents();
    thr.stop(Thr::stopLimit);
    portWasOpen = true;
    setButtonTexts();
    QCoreApplication::processEvents();
    cmbPort.setEnabled(true);
    journalTick.stop();
    board.disconnected();
}

void Main::btnRun_toggled(bool on)
{
    if (on) {
        if (chkLock.isChecked()) {
            if (!askYesNo(QMessageBox::Warning, QStringLiteral("msgLock"), tr("Warning"),
                          tr("Are you sure you want to lock the cards forever?"))) {
                btnRun.setChecked(false);
                return;
            }
            // While the question was open, the worker may have ended a pass and switched writing
            // off: that stands.
            if (!btnRun.isChecked())
                return;
        }
        // The list cannot change while writing (Generate, Delete and the list are disabled), so the
        // worker's copy stays true to what is shown.
        QList<Thr::Card> cards = cardSnapshot();
        if (journal) {
            // Refused (the journal cannot be written), or the operator cancelled.
            if (!journal->preparePass(cards)) {
                btnRun.setChecked(false);
                journalRefresh(true); // what Start read of the journal is counted
                return;
            }
            if (!btnRun.isChecked())
                return;
        }
        if (!btnPort.isChecked())
            btnPort.setChecked(true);
        pass.begin(cards, QDateTime::currentDateTime());
        thr.beginWriting(pass.cards(), chkLock.isChecked());
    } else {
        thr.writing = false;
        // A pass refused before it began (the journal, the operator) has nothing to tell.
        const bool ran = pass.running();
        pass.finish();
        // What the other desks did during the pass shows now that this desk's own cards are told, and
        // how the batch stands.
        if (journal && ran) {
            const JournalSession::BatchEnd end = journal->passEnded(std::exchange(listDone, false));
            if (!end.text.isEmpty())
                board.batchEnded(end.words, end.complete);
            if (end.complete)
                offerReport(end.words);
            batchEndOpen = !end.text.isEmpty() && !end.complete;
            journalRefresh(true);
        }
    }
    setInputsEnabled(!on);
    btnDel.setEnabled(!on);
    btnAdd.setEnabled(!on);
    setButtonTexts();
    btnSkip.setEnabled(on);
    board.writing(on);
}

void Main::btnSkip_clicked()
{
    thr.skip = true;
}

void Main::btnDel_clicked()
{
    const QList<QTreeWidgetItem *> chosen = lv.selectedItems();
    if (journal)
        journal->remove(chosen);
    if (!chosen.isEmpty() && chosen.size() == lv.topLevelItemCount())
        lv.clear(); // all of them, in one step
    else
        qDeleteAll(chosen);
    updateListButtons();
}

void Main::setInputsEnabled(bool on)
{
    for (QWidget *input :
         std::initializer_list<QWidget *>{&ledFormat, &spbStart, &spbStop, &chkLock, &spbStep, &spbVers, &lv})
        input->setEnabled(on);
    if (batchMenu)
        batchMenu->setWriting(!on);
}

void Main::updateListButtons()
{
    const bool any = lv.topLevelItemCount() > 0;
    btnDel.setEnabled(any);
    btnRun.setEnabled(any);
    batchEndOpen = false;
    board.listChanged();
}

QList<Thr::Card> Main::cardSnapshot() const
{
    QList<Thr::Card> list;
    const int n = lv.topLevelItemCount();
    list.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QTreeWidgetItem *item = lv.topLevelItem(i);
        if (item->type() == CardItem::Type) {
            const auto *card = static_cast<const CardItem *>(item);
            list.append(Thr::Card{card->handle(), card->number()});
        }
    }
    return list;
}

void Main::offerReport(const std::function<QString()> &complete)
{
    // Offered without holding anything up: the desk may go on (or close) while the question stands.
    if (!batchMenu)
        return;
    auto *box = new OpenQuestion(this, QMessageBox::Information, QStringLiteral("msgBatchComplete"));
    QAbstractButton *report = box->addButton(QString(), QMessageBox::AcceptRole);
    QPushButton *later = box->addButton(QString(), QMessageBox::RejectRole);
    box->setTexts([this, box, report, later, complete] {
        box->setWindowTitle(tr("Batch complete"));
        box->setText(tr("%1. Make the delivery report now?").arg(complete()));
        report->setText(tr("Report..."));
        later->setText(tr("Later"));
    });
    box->setDefaultButton(later);
    box->setEscapeButton(later);
    connect(box, &QMessageBox::buttonClicked, this, [this, report](QAbstractButton *b) {
        if (b == report && batchMenu)
            QTimer::singleShot(0, batchMenu, &BatchMenu::chooseReport);
    });
    box->show();
}
