#pragma once
// The View menu of the card writer window:
//  - "Reader line" opens the reader line monitor (ReaderLineWindow, made on first use as the window's
//    child), which taps the worker's line while it is open;
//  - "Station view" (checkable, F11, which also works with the menu closed) switches the station view
//    (StationView) of the prompt and the progress line.

#include <QAction>
#include <QList>
#include <QMenu>

#include "writer/stationview.h"

class ReaderLineWindow;
class Thr;

class ViewMenu : public QMenu
{
    Q_OBJECT
public:
    ViewMenu(QWidget *window, Thr &thr, const QList<QWidget *> &enlarged);
    ~ViewMenu() override;

    void retranslate();
    // The monitor; null until it is first opened.
    ReaderLineWindow *lineWindow() const { return monitor; }
    void openReaderLine();

    QAction *readerLine = nullptr;
    QAction *stationView = nullptr;
    StationView station;

private:
    QWidget *window;
    Thr &thr;
    ReaderLineWindow *monitor = nullptr; // owned by `window`
};
