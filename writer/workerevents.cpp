// Main: the worker's events, turned into log lines, card statuses and button states, and counted in
// the writing pass.

#include "writer/main.h"

#include "worker/events.h"
#include "writer/carditem.h"
#include "writer/cardlookup.h"
#include "writer/portreason.h"

#include <QCoreApplication>
#include <QDebug>

void Main::customEvent(QEvent *e)
{
    switch (int(e->type())) {
    case evtEnd:
        btnPort.setChecked(false);
        break;
    case evtListDone:
        if (journal)
            journal->closeCheck();
        listDone = true;
        btnRun.setChecked(false);
        listDone = false;
        QCoreApplication::processEvents();
        break;
    case evtMsg:
        // The board hears of it before the events that processing lets through.
        board.workerEvent(e);
        if (static_cast<MsgEvent *>(e)->code == msgInfo)
            QCoreApplication::processEvents();
        return;
    case evtCardRead:
        cardRead(*static_cast<ReadEvent *>(e));
        break;
    case evtPortErr:
        logImportant(tr("port error"));
        break;
    case evtPortOpenErr:
        portOpenFailed(*static_cast<ValEvent *>(e));
        break;
    case evtPortSpeedErr:
        logImportant(tr("port speed error"));
        break;
    case evtDevWait:
        cmbLog->addLine(tr("waiting for device..."));
        break;
    case evtDevOnline:
        cmbLog->addLine(static_cast<ValEvent *>(e)->text);
        break;
    case evtCard:
        pass.cardEvent(*static_cast<CardEvent *>(e));
        cardEvent(*static_cast<CardEvent *>(e));
        break;
    case evtSkip:
        if (journal)
            journal->closeCheck();
        pass.cardSkipped(static_cast<ValEvent *>(e)->item);
        skipEvent(static_cast<ValEvent *>(e)->item);
        break;
    case evtReason:
        logImportant(static_cast<ReasonEvent *>(e)->text());
        break;
    case evtJournal:
        if (journal)
            journalEvent(*static_cast<JournalEvent *>(e));
        break;
    default:
        break;
    }
    board.workerEvent(e);
}

void Main::journalEvent(const JournalEvent &e)
{
    journal->event(e);
    // A number that another desk did or is doing (or this desk before) is not one this pass skipped.
    if (e.kind != JournalEvent::Taken && e.kind != JournalEvent::DoneElsewhere)
        return;
    if (const CardItem *item = lv.card(e.item))
        if (const std::optional<QString> by = itemStatus.elsewhere(item))
            pass.cardElsewhere(e.item, *by);
}

void Main::logImportant(const QString &line)
{
    // The closed log box keeps it in view until the operator opens the log or connects again: the
    // lines that follow (a card "skipped" at the end of the run) must not hide why the run ended.
    cmbLog->addLine(line);
    cmbLog->holdNewest();
}

void Main::portOpenFailed(const ValEvent &e)
{
    logImportant(tr("port open error"));
    const QString reason = portOpenReason(e.text, e.value);
    if (!reason.isEmpty())
        logImportant(reason);
}

void Main::cardRead(const ReadEvent &e)
{
    const auto n = static_cast<unsigned long long>(e.number);
    const QString line = QString::asprintf("card dec:%012llu / hex:%08llX", n, n);
    // A card that stays on the reader is logged once: its reads rewrite that line (the time says it
    // is still there) while it is the newest, or the newest but the journal's words on it, and add
    // nothing once other lines followed it.
    if (!e.again) {
        cmbLog->addLine(line);
        checkIdleCard(e.number, e.serial);
        return;
    }
    const int last = cmbLog->count() - 1;
    if (last >= 0 && cmbLog->message(last) == line) {
        cmbLog->addLine(line, nullptr, true);
    } else if (last >= 1 && cmbLog->message(last - 1) == line && cmbLog->message(last) == idleCardWords) {
        cmbLog->setItemText(last - 1, SQCmbLog::timeStamp(cmbLog->clock()) + line);
    }
}

void Main::checkIdleCard(quint64 number, quint32 serial)
{
    idleCardWords.clear();
    board.prompt.cardNotice(QString());
    if (!journal || !journal->isOpen()) {
        board.refresh();
        return;
    }
    const CardLookup::Said said = CardLookup::describe(journal->journal(), number, serial);
    idleCardWords = said.text.isEmpty() ? said.error : said.text;
    cmbLog->addLine(idleCardWords);
    if (said.trouble)
        board.prompt.cardNotice(said.text);
    board.refresh();
}

void Main::cardEvent(const CardEvent &e)
{
    // An item deleted after its pass was stopped is simply not found.
    CardItem *item = lv.card(e.item);
    if (!item) {
        qDebug("Main::customEvent(evtCard) ERR li==0");
        return;
    }
    const QString t = QStringLiteral("writing card ") + item->pieces().render(CardPieces::Rendering::Log)
                      + QStringLiteral("... ");

    using Status = CardItem::Status;
    auto mark = [&](const char *log, Status status) {
        cmbLog->addLine(t + QLatin1String(log), nullptr, true);
        itemStatus.show(item, status);
    };
    switch (e.status) {
    case cardStarted:
        cmbLog->addLine(t);
        itemStatus.started(item);
        reveal(item);
        break;
    case cardDone:
        cmbLog->addLine(t + QLatin1String("done"), nullptr, true);
        itemStatus.done(item, e.kind, e.serial, e.locked);
        break;
    case cardLinkErr:
        mark("ERR CLINK", Status::Error);
        break;
    case cardSelectErr:
        mark("ERR SELECT", Status::Error);
        break;
    case cardWait:
        mark("waiting for card...", Status::Waiting);
        break;
    case cardChange:
        mark("please change card", Status::Change);
        break;
    case cardOut:
        mark("card out", Status::CardOut);
        break;
    case cardPageErr:
        cmbLog->addLine(t + QLatin1String("error"), nullptr, true);
        if (e.refusesWrites) {
            // Why the card is refused: it takes no writes at all.
            const QString serial =
                e.serial ? CardItem::serialText(e.serial) + QStringLiteral(" \u00B7 ") : QString();
            itemStatus.error(item, serial + NextStepPrompt::lockedText());
        } else {
            itemStatus.show(item, Status::Error);
        }
        break;
    case cardBadNumber:
        mark("ERR NUMBER", Status::InvalidNumber);
        break;
    default:
        break;
    }
}

void Main::skipEvent(quint64 handle)
{
    cmbLog->addLine(tr("skipped"));
    CardItem *item = lv.card(handle);
    if (!item) {
        qDebug("Main::customEvent(evtSkip) li==0");
        return;
    }
    itemStatus.skipped(item);
}

void Main::reveal(CardItem *item)
{
    lv.clearSelection();
    item->setSelected(true);
    lv.setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    lv.scrollToItem(item);
}
