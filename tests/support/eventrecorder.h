#pragma once
// A receiver for the worker's events: keeps each one as a short line, in the order delivered, e.g.
// "DevWait", "Msg 0 TIMEOUT", "Read A1B2C3", "DevOnline 2.1", "Card 5 #7", "Card 8 #7 p4", "Skip #7",
// "ListDone", "Reason no reader answers on ttyS9", "End" (#n: the item's handle; numbers in hex for
// Read); the production record's news as "Journal stopped #7 unsure: TEXT", "Journal taken #7 DESK"
// (" unsure SERIAL" when the card was written all the same), "Journal done #7 DESK" (" in batch N"),
// "Journal overwrote #7 SERIAL NUMBER #PREVIOUS", "Journal unsure #7 SERIAL", "Journal check #7 SERIAL",
// "Journal checked #7 SERIAL held|free|not at hand", "Journal holds #7 SERIAL NUMBER".

#include <QObject>
#include <QStringList>

class EventRecorder : public QObject
{
public:
    explicit EventRecorder(QObject *parent = nullptr);

    QStringList lines;
    // Every evtCard again with what it says of the card: its line, then the serial (8 hex digits) when
    // known, the kind's name when known and "locked" when written locked, e.g.
    // "Card 2 #11 1A2B3C4D HITAG S locked", "Card 8 #7 p4 0BADCAFE", "Card 5 #7".
    QStringList cards;

    // How many lines equal `line`.
    int count(const QString &line) const { return int(lines.count(line)); }
    // The lines that start with `prefix`.
    QStringList starting(const QString &prefix) const;
    bool ended() const { return !lines.isEmpty() && lines.last() == QLatin1String("End"); }

    // The text of one worker event as recorded; empty for other events.
    static QString describe(const QEvent *event);
    // The line of `cards` for one evtCard.
    static QString describeCard(const QEvent *event);

protected:
    bool event(QEvent *event) override;
};
