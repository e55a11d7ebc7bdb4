#pragma once
#include <QComboBox>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QString>
#include <QTime>

// A read-only combo box used as a compact, time-stamped log. Every message becomes one entry
// "hh:mm.ss <message>"; the newest entry is at the end and is always the current one, so the closed
// box shows it, unless a line is held (holdNewest): an important line stays in view while newer,
// lesser ones are added below it. A right-click menu offers "Clear" (id 1). The box never takes the
// keyboard focus. A message of several lines (a database server's error, say) shows as its first line;
// the whole message is the entry's tool tip, in the list and on the closed box while it shows it.
class SQCmbLog : public QComboBox
{
    Q_OBJECT
public:
    // parent must not be null: the box takes over its background colour.
    SQCmbLog(QWidget *parent, QString tip, int maxLines);
    ~SQCmbLog() override;

    // Adds a line stamped with the current time of day, with the picture named icon (may be null).
    // Before that, the oldest entries are removed while there are more than maxLines, so an appending
    // add leaves at most maxLines + 1 entries. With replace set, the newest entry is rewritten instead
    // (nothing happens on an empty log); the trim never removes the entry that is to be rewritten.
    void addLine(QString text, const char *icon = nullptr, bool replace = false);

    // Holds the newest entry: the closed box shows it, rather than the newest, until release(), until
    // the list is opened, or until the entry leaves the log (trimmed, cleared, or rewritten by a
    // replacing add). The entries and the current one stay as they are.
    void holdNewest();
    void release();
    // The entry the closed box shows: the held one, else the current (newest) one; -1 when empty.
    int shownIndex() const;
    // Opens the list; the closed box then goes back to the newest entry.
    void showPopup() override;

    // The time-stamp prefix of an entry: "hh:mm.ss " (full stop between minutes and seconds).
    static QString timeStamp(const QTime &t);
    // The message of entry `index`: its text without the time stamp.
    QString message(int index) const;

    const int maxLines;
    // The right-click menu, object name "SQCmbLog::pop".
    QMenu pop;
    // Source of the time of day; tests replace it to get fixed stamps.
    QTime (*clock)() = &QTime::currentTime;

protected:
    // The right-click menu in the language chosen now.
    void changeEvent(QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool event(QEvent *e) override;
    void initStyleOption(QStyleOptionComboBox *option) const override;

private:
    QPersistentModelIndex held;
};
