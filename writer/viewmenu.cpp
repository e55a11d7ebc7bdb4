/*
 * Builds the View menu's two actions and ties them to a StationView and to a ReaderLineWindow made
 * on first use, whose tap callback forwards to the worker. retranslate renames the menu and its
 * actions, and also the monitor once it exists.
 */
#include "writer/viewmenu.h"

#include "worker/thr.h"
#include "writer/readerlinewindow.h"

ViewMenu::ViewMenu(QWidget *w, Thr &worker, const QList<QWidget *> &enlarged)
    : QMenu(w), station(w, enlarged), window(w), thr(worker)
{
    setObjectName(QStringLiteral("popView"));
    readerLine = addAction(QString());
    readerLine->setObjectName(QStringLiteral("actReaderLine"));
    connect(readerLine, &QAction::triggered, this, &ViewMenu::openReaderLine);

    stationView = addAction(QString());
    stationView->setObjectName(QStringLiteral("actStationView"));
    stationView->setCheckable(true);
    stationView->setShortcut(QKeySequence(Qt::Key_F11));
    // Also the window's own action, so that F11 works whether the menu was ever opened or not.
    window->addAction(stationView);
    // Toggling the checked action, from the menu or with F11, switches the station view on or off.
    connect(stationView, &QAction::toggled, this, [this](bool on) { station.setOn(on); });
    retranslate();
}

ViewMenu::~ViewMenu() = default;

void ViewMenu::retranslate()
{
    setTitle(tr("View"));
    readerLine->setText(tr("Reader line"));
    stationView->setText(tr("Station view"));
    if (monitor)
        monitor->retranslate();
}

void ViewMenu::openReaderLine()
{
    if (!monitor)
        monitor = new ReaderLineWindow(window, [&worker = thr](LineTap *tap) { worker.setLineTap(tap); });
    // Opening again reuses the same monitor and its ring.
    monitor->open();
}
