#pragma once
// The reader line monitor: a window of its own with the latest exchanges between the worker and the
// reader (ReaderLineText lines, at most LineRing::capacity), and the buttons Pause, Copy and Save....
//
// While it is open, its ring is the worker's line tap (setTap(&ring)); closing it takes the tap back
// (setTap(nullptr)), so that a closed monitor costs the worker nothing but a pointer load per exchange.
// A timer takes what the ring gained into the view five times a second; nothing is formatted that is
// not shown. Pause stops taking lines in; Resume takes the latest ones in again.
//
// The ring may still be told of an exchange in flight after the tap is taken back: the window must
// outlive the worker's exchanges (the card writer window makes it its own child, which goes after the
// worker). Object names: ReaderLineWindow, txtLine, btnPause, btnCopy, btnSave.

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "reader/linering.h"

class ReaderLineWindow : public QWidget
{
    Q_OBJECT
public:
    ReaderLineWindow(QWidget *parent, std::function<void(LineTap *)> setTap);
    ~ReaderLineWindow() override;

    // Sets the tap, shows the window and brings it to the front.
    void open();
    // Takes what the ring gained into the view, unless paused.
    void refresh();
    // The lines shown, oldest first.
    QStringList lines() const;
    // Writes the lines shown to `path`, one a line; false with a reason in `error` when that failed.
    bool saveTo(const QString &path, QString *error = nullptr) const;
    void retranslate();

    LineRing ring;
    QVBoxLayout vbl;
    QPlainTextEdit txtLine;
    QHBoxLayout hblButtons;
    QPushButton btnPause;
    QPushButton btnCopy;
    QPushButton btnSave;
    QTimer tick;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void copy();
    void save();
    void paused(bool on);

    std::function<void(LineTap *)> setTap;
    quint64 shown = 0; // the sequence of the newest entry taken into the view
};
