#pragma once
// How far a writing pass has come, in the one line the operator reads:
//   "12 of 50 done · 1 error · 2 skipped · 8 by desk2 · 4.1 cards/min · about 9 min left"
// The counts are the pass's (WritingPass); errors, skipped cards and the numbers that other desks did
// (or are doing) are named only when there are any.
// The rate is taken from the times of the last `window` cards done in this pass, not from the whole
// pass, so that it follows the operator's present pace; it is shown once two cards are done, the time
// left only while cards are being written and some remain.

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

class PassProgress
{
    Q_DECLARE_TR_FUNCTIONS(PassProgress)
public:
    // How many of the latest cards done the rate is taken from.
    static constexpr qsizetype window = 10;

    // Forgets the cards done so far: a new pass begins (or the counts were set from elsewhere).
    void begin();
    // One more card was done at `ms` (milliseconds of a steady clock).
    void cardDone(qint64 ms);
    // Cards per minute over the window; none before two cards are done in this pass, nor when they
    // were done in the same millisecond.
    std::optional<double> cardsPerMinute() const;

    struct Counts
    {
        qsizetype done = 0, errors = 0, skipped = 0, total = 0;
        QMap<QString, qsizetype> others; // numbers done or being written by other desks, by desk
        std::optional<double> perMinute;
        bool writing = false; // cards are being written: the time left may be shown
        // The cards that the line counts as handled (for the bar).
        qsizetype handled() const;
    };
    // The line for these counts (total 0: empty).
    static QString line(const Counts &counts);
    // "about 9 min left", "about 2 h 5 min left", "less than a minute left".
    static QString timeLeft(double minutes);

private:
    QList<qint64> doneAt; // the latest times, oldest first, at most `window`
};
