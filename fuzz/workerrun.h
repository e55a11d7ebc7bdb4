#pragma once
// One run of the card worker (worker/thr.h) for the worker's fuzz targets: the worker thread over a Port
// of the target, its pauses not slept (tests/support/testthr.h), ended by a stop once the target's input
// is used up.
//
// The port's side derives from WorkerPort. Every Port operation of the worker calls arrive() first:
// it hands the receiver the events that the worker posted so far, in the worker thread, so that the
// target sees events and port operations in the order the worker made them (the receiver lives in the
// worker thread while the run lasts, and moves back to the calling thread when the worker closes the
// port; the run's last event, evtEnd, is handed over after the thread has ended). A port operation
// that needs a byte of input when none is left calls usedUp(): it waits there until the worker is
// stopped, so that where the stop lands is decided by the input alone, and from then on the port only
// times out.
//
// runWorker starts the worker, waits until the input is used up (or the run ended by itself), stops it
// with a bound and checks that the thread has ended within it.

#include <QEvent>
#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "reader/port.h"
#include "tests/support/testthr.h"

// Gets the worker's events, one at a time, in the order posted.
class EventSink : public QObject
{
public:
    std::function<void(const QEvent &)> onEvent;

protected:
    bool event(QEvent *e) override;
};

class WorkerPort : public Port
{
public:
    // Calls arrive(); the rest is the target's: 0 by default.
    int open(const QString &name) override;
    int close() override;
    int speed() override;
    int setSpeed(int baud) override;
    int sendBreak(unsigned durationMs) override;

    // Hands the receiver the events posted so far. Worker thread.
    void arrive();
    // The input is used up: returns once the worker has been stopped. Worker thread.
    void usedUp();
    // The port has waited for the stop (every operation after it only times out).
    bool stopped() const { return parked; }
    // The worker that runs over this port (set by runWorker).
    TestThr *worker() const { return thr; }

private:
    friend void runWorker(TestThr &, WorkerPort &, EventSink &);
    TestThr *thr = nullptr;
    EventSink *sink = nullptr;
    QThread *home = nullptr; // where the receiver goes back to
    std::mutex mutex;
    std::condition_variable changed;
    bool parked = false;
    bool isClosed = false;
};

// Runs the worker (its receiver, port and flags set up by the caller) until its input is used up, then
// stops it. Returns once the run has ended, every event handed to the sink; a run that does not end
// within the bound fails the check.
void runWorker(TestThr &thr, WorkerPort &port, EventSink &sink);

// With KESTO_FUZZ_TRACE set in the environment, traceLine writes a line to stderr (to follow one input:
// "> " a command, "< " its answer as the worker takes it, "= " an event).
bool tracing();
void traceLine(const QString &line);

// Ensures the application object the worker's events need, and silences the worker's debug lines.
void workerFuzzSetup();
