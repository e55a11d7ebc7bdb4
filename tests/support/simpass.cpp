/*
 * Runs one writing pass of the Thr worker on the simulator's port and plays the operator while
 * polling the EventRecorder's lines. Each loop turn processes Qt events, handles every line not
 * yet seen, then waits 5 ms, until ListDone, a failure or the deadline. The pass time runs from
 * the first "Msg 0 ..." line to ListDone, measured on the same QElapsedTimer.
 */
#include "tests/support/simpass.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

#include "tests/support/eventrecorder.h"
#include "tests/support/simprocess.h"

SimPassResult runSimPass(Thr &thr, EventRecorder &events, SimProcess &sim, const QList<Thr::Card> &cards,
                         int timeoutMs, const std::function<void(const QString &)> &onLine)
{
    SimPassResult result;
    thr.setPortName(sim.path());
    thr.beginWriting(cards, false);
    thr.start();

    QElapsedTimer clock;
    clock.start();
    // -1 until the first card's message; an End line before then means the pass has not begun,
    // after it means the run broke off during the pass.
    qint64 begin = -1;
    qsizetype seen = 0;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // seen persists across loop turns, so each line reaches onLine and the checks exactly
        // once, even when several lines arrived between polls.
        for (; seen < events.lines.size(); ++seen) {
            const QString &line = events.lines.at(seen);
            if (onLine)
                onLine(line);
            if (begin < 0 && line.startsWith(QLatin1String("Msg 0 ")) && line.endsWith(QLatin1String("...")))
                begin = clock.nsecsElapsed();
            // Such a line is the refusal the header describes; the card is removed through the
            // simulator console and counted.
            if (line.startsWith(QLatin1String("Card 6 "))) {
                sim.console("remove");
                ++result.removals;
            }
            if (line == QLatin1String("ListDone")) {
                result.passNs = clock.nsecsElapsed() - begin;
                result.ok = begin >= 0;
                if (!result.ok)
                    result.error = QStringLiteral("the pass ended without a card");
                return result;
            }
            if (line == QLatin1String("End")) {
                if (begin >= 0) {
                    result.error = QStringLiteral("the run ended during the pass");
                    return result;
                }
                // The 51st End before the pass begins gives up instead of restarting the run
                // forever.
                if (++result.restarts > 50) {
                    result.error = QStringLiteral("the pass never began");
                    return result;
                }
                thr.start();
            }
        }
        QTest::qWait(5);
    }
    result.error = QStringLiteral("no end of the pass within %1 ms").arg(timeoutMs);
    return result;
}
