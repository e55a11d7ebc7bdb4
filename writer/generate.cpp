// Main: Generate (the card numbers from Start to Stop into the list) and the limits of Start and Stop
// that follow the format.

#include "writer/main.h"

#include "orders/cardformat.h"

#include <QEvent>

bool Main::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == &ledFormat && e->type() == QEvent::FocusOut) {
        // Ten or more Z give the largest value a spin box holds.
        const int m = formatLimit(ledFormat.text());
        spbStart.setMaximum(m);
        spbStop.setMaximum(m);
    }
    return SQMain::eventFilter(watched, e);
}

void Main::btnAdd_clicked()
{
    const QString format = ledFormat.text();
    const int start = spbStart.value();
    const int stop = spbStop.value();
    const int step = spbStep.value();
    const qint64 count = generateCount(format, start, stop, step);
    if (count > generateMaxCount) {
        cmbLog->addLine(
            tr("too many card numbers (%1), at most %2 at a time").arg(count).arg(generateMaxCount));
    } else if (count <= generateConfirmCount
               || askYesNo(QMessageBox::Question, QStringLiteral("msgGenerate"), tr("Generate"),
                           tr("Add %1 card numbers to the list?").arg(count))) {
        const Generated generated = generateCards(format, start, stop, step, spbVers.value());
        if (!generated.log.isEmpty())
            cmbLog->addLine(generated.log);
        if (journal)
            journal->generate(JournalBatches::Range::make(format, start, stop, step, spbVers.value()),
                              generated.cards);
        else
            lv.addCards(generated.cards);
    }
    // Also after a Generate that added nothing.
    updateListButtons();
}
