// Main: connecting, starting and stopping a writing pass, skipping and deleting.

#include "writer/main.h"

#include "writer/carditem.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

void Main::btnPort_toggled(bool on)
{
    if (on) {
        cmbPort.setEnabled(false);
        btnPort.setToolTip(tr("disconnect"));
        thr.setPortName(cmbPort.currentText());
        thr.start();
        return;
    }
    QCoreApplication::processEvents();
    thr.stop(Thr::stopLimit);
    btnPort.setToolTip(QCoreApplication::translate("QObject", "connect"));
    QCoreApplication::processEvents();
    cmbPort.setEnabled(true);
}

void Main::btnRun_toggled(bool on)
{
    if (on) {
        if (chkLock.isChecked()) {
            QMessageBox box(QMessageBox::Warning, tr("Warning"),
                            tr("Are you sure you want to lock the cards forever?"), QMessageBox::NoButton,
                            this);
            box.setObjectName(QStringLiteral("msgLock"));
            QPushButton *yes = box.addButton(tr("Yes"), QMessageBox::YesRole);
            QPushButton *no = box.addButton(tr("No"), QMessageBox::NoRole);
            box.setDefaultButton(yes);
            box.setEscapeButton(no);
            box.exec();
            if (box.clickedButton() != yes) {
                btnRun.setChecked(false);
                return;
            }
            // While the question was open, the worker may have ended a pass and switched writing
            // off: that stands.
            if (!btnRun.isChecked())
                return;
        }
        if (!btnPort.isChecked())
            btnPort.setChecked(true);
        ledFormat.setEnabled(false);
        spbStart.setEnabled(false);
        spbStop.setEnabled(false);
        chkLock.setEnabled(false);
        spbStep.setEnabled(false);
        spbVers.setEnabled(false);
        lv.setEnabled(false);
        // The list cannot change while writing (Generate, Delete and the list are disabled), so the
        // worker's copy stays true to what is shown.
        thr.beginWriting(cardSnapshot(), chkLock.isChecked());
    } else {
        thr.writing = false;
        ledFormat.setEnabled(true);
        spbStart.setEnabled(true);
        spbStop.setEnabled(true);
        chkLock.setEnabled(true);
        spbStep.setEnabled(true);
        spbVers.setEnabled(true);
        lv.setEnabled(true);
    }
    btnDel.setEnabled(!on);
    btnAdd.setEnabled(!on);
    btnRun.setText(on ? tr("Stop") : tr("Start"));
    btnRun.setToolTip(on ? tr("stop writing") : tr("start writing"));
    btnSkip.setEnabled(on);
}

void Main::btnSkip_clicked()
{
    thr.skip = true;
}

void Main::btnDel_clicked()
{
    const QList<QTreeWidgetItem *> chosen = lv.selectedItems();
    if (!chosen.isEmpty() && chosen.size() == lv.topLevelItemCount())
        lv.clear(); // all of them, in one step
    else
        qDeleteAll(chosen);
    updateListButtons();
}
