#pragma once
// The operator's view of the work below the card list: the prompt, a large coloured line saying what
// to do now (NextStepPrompt), and the progress line with its bar (PassProgress over the writing pass).
// Object names: lblPrompt, lblProgress, pbPass.
//
// The window tells it what it does (connect, disconnect, writing on or off, the list changed) and
// hands it every worker event after handling the event itself, so that the pass's counts already
// include it. A timer refreshes both lines every second while connected (time-outs age, time left
// runs down). Texts follow a language change with retranslate().
//
// The progress line counts the writing pass while it runs and after it, until the list is changed;
// otherwise it counts the list: its numbers that a card holds (written here, or restored from the
// record) of all ("37 of 120 done"); it is empty while the list is. Numbers that other desks did or are
// doing are counted apart, by desk ("37 of 120 done · 12 by desk2").

#include <QGridLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QTimer>

#include "widgets/sqfitlabel.h"
#include "writer/nextstepprompt.h"
#include "writer/passprogress.h"

class ItemStatus;
class LvW;
class QEvent;
class WritingPass;

class PassBoard
{
public:
    PassBoard(QWidget *window, const WritingPass &pass, const LvW &list, const ItemStatus &status);
    ~PassBoard();
    PassBoard(const PassBoard &) = delete;
    PassBoard &operator=(const PassBoard &) = delete;

    // Puts the prompt at row `row` and the progress line at row `row` + 1 of `grid`, columns 1 to 4.
    void place(QGridLayout &grid, int row);

    void connecting(const QString &port);
    void disconnected();
    // Writing was switched on (the pass has begun) or off.
    void writing(bool on);
    // The progress line counts the pass again (a pass was restored from elsewhere).
    void followPass();
    // Numbers were added to or removed from the list (a batch's end no longer shows).
    void listChanged();
    // Items of the list show other statuses (the journal was read again).
    void statusesChanged();
    // The pass ended with its batch's end (NextStepPrompt::ended).
    void batchEnded(std::function<QString()> words, bool complete);
    // A worker event, after the window has handled it.
    void workerEvent(const QEvent *e);
    // Sets the texts again in the current language.
    void retranslate();
    // Shows the prompt and the progress as they are now.
    void refresh();

    // Milliseconds of a steady clock; tests replace it.
    qint64 (*clock)();

    NextStepPrompt prompt;
    PassProgress progress;
    SQFitLabel lblPrompt;
    QHBoxLayout hblProgress;
    SQFitLabel lblProgress;
    QProgressBar pbPass;
    QTimer tick;

private:
    void showPrompt();
    void showProgress();
    // Counts the list's numbers that a card holds, and those of other desks.
    void countList();

    const WritingPass &pass;
    const LvW &list;
    const ItemStatus &status;
    bool passShown = false;              // the progress line counts the pass
    qsizetype listWritten = 0;           // else: the list's numbers that a card holds (by this desk)
    QMap<QString, qsizetype> listOthers; // and those done or being written by other desks
    qsizetype seenDone = 0;              // the pass's done count when last looked at
};
