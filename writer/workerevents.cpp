// Main: the worker's events, turned into log lines, card statuses and button states, and counted in
// the writing pass.

#include "writer/main.h"

#include "worker/events.h"
#include "writer/carditem.h"

#include <QCoreApplication>
#include <QDebug>

void Main::customEvent(QEvent *e)
{
    switch (int(e->type())) {
    case evtEnd:
        btnPort.setChecked(false);
        break;
    case evtListDone:
        btnRun.setChecked(false);
        QCoreApplication::processEvents();
        break;
    case evtMsg:
        if (static_cast<MsgEvent *>(e)->code == msgInfo)
            QCoreApplication::processEvents();
        break;
    case evtCardRead: {
        const auto n = static_cast<unsigned long long>(static_cast<ReadEvent *>(e)->number);
        cmbLog->addLine(QString::asprintf("card dec:%012llu / hex:%08llX", n, n));
        break;
    }
    case evtPortErr:
        cmbLog->addLine(tr("port error"));
        break;
    case evtPortOpenErr:
        cmbLog->addLine(tr("port open error"));
        break;
    case evtPortSpeedErr:
        cmbLog->addLine(tr("port speed error"));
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
        pass.cardSkipped(static_cast<ValEvent *>(e)->item);
        skipEvent(static_cast<ValEvent *>(e)->item);
        break;
    case evtReason:
        cmbLog->addLine(static_cast<ReasonEvent *>(e)->text());
        break;
    case evtJournal:
        if (journal)
            journal->event(*static_cast<JournalEvent *>(e));
        break;
    default:
        break;
    }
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

    auto mark = [&](const char *log, const QIcon &icon, const QString &text) {
        cmbLog->addLine(t + QLatin1String(log), nullptr, true);
        item->setIcon(1, icon);
        item->setText(1, text);
    };
    switch (e.status) {
    case cardStarted:
        cmbLog->addLine(t);
        item->clearWritten();
        item->setRefused(false);
        reveal(item);
        // The pass takes its next item: what the other desks did meanwhile shows too.
        if (journal)
            journal->refresh(item->handle());
        break;
    case cardDone:
        mark("done", statusIcons.ok, tr("done"));
        item->setWritten(e.kind, e.serial, e.locked);
        break;
    case cardLinkErr:
        mark("ERR CLINK", statusIcons.esc, tr("error"));
        break;
    case cardSelectErr:
        mark("ERR SELECT", statusIcons.esc, tr("error"));
        break;
    case cardWait:
        mark("waiting for card...", statusIcons.hourglass, tr("waiting for card..."));
        break;
    case cardChange:
        mark("please change card", statusIcons.change, tr("please change card..."));
        break;
    case cardOut:
        mark("card out", QIcon(), tr("waiting for card...**"));
        break;
    case cardPageErr:
        mark("error", statusIcons.esc, tr("error"));
        break;
    case cardBadNumber:
        mark("ERR NUMBER", statusIcons.esc, tr("invalid number"));
        item->setRefused(true);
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
    if (item->isRefused()) {
        item->setRefused(false);
        return;
    }
    item->setIcon(1, statusIcons.skipped);
    item->setText(1, tr("skipped"));
}

void Main::reveal(CardItem *item)
{
    lv.clearSelection();
    item->setSelected(true);
    lv.setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    lv.scrollToItem(item);
}
