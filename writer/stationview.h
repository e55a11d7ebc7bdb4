#pragma once
// The station view: the window full screen, with the widgets that the operator reads from across the
// room (the prompt and the progress line) in a font `factor` times as large. Switching it off gives
// the widgets their fonts back and the window its earlier state (normal or maximized).

#include <QFont>
#include <QList>
#include <QPointer>
#include <QWidget>

class StationView
{
public:
    static constexpr double factor = 2.0;

    StationView(QWidget *window, const QList<QWidget *> &enlarged);

    void setOn(bool on);
    bool isOn() const { return on; }

private:
    QWidget *window;
    QList<QPointer<QWidget>> enlarged;
    QList<QFont> fonts;                          // their fonts before, while on
    Qt::WindowStates before = Qt::WindowNoState; // the window's state before, while on
    bool on = false;
};
