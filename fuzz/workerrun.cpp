#include "fuzz/workerrun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <thread>

#include "fuzz/fuzzcheck.h"
#include "tests/support/eventrecorder.h"
#include "worker/events.h"

// A worker run allocates a lot in two threads, and the memory that ASan's quarantine of freed blocks
// (256 MB by default) keeps in its size classes adds up over a long fuzzing run; a smaller one keeps
// the process well within libFuzzer's memory limit and still catches a use after free. ASAN_OPTIONS
// in the environment comes on top of this.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=64";
}

bool tracing()
{
    static const bool on = qEnvironmentVariableIsSet("KESTO_FUZZ_TRACE");
    return on;
}

void traceLine(const QString &line)
{
    if (tracing())
        std::fprintf(stderr, "%s\n", qPrintable(line));
}

namespace {

// The trace line of an event.
QString eventLine(const QEvent &e)
{
    return int(e.type()) == evtCard ? EventRecorder::describeCard(&e) : EventRecorder::describe(&e);
}

} // namespace

bool EventSink::event(QEvent *e)
{
    if (e->type() >= QEvent::User) {
        if (tracing())
            traceLine(QStringLiteral("= ") + eventLine(*e));
        if (onEvent)
            onEvent(*e);
        return true;
    }
    return QObject::event(e);
}

int WorkerPort::open(const QString &)
{
    arrive();
    return 0;
}

int WorkerPort::close()
{
    arrive();
    // Only evtEnd follows: it waits for the calling thread.
    sink->moveToThread(home);
    {
        std::lock_guard<std::mutex> guard(mutex);
        isClosed = true;
    }
    changed.notify_all();
    return 0;
}

int WorkerPort::speed()
{
    arrive();
    return 19200;
}

int WorkerPort::setSpeed(int)
{
    arrive();
    return 19200;
}

int WorkerPort::sendBreak(unsigned)
{
    arrive();
    return 0;
}

void WorkerPort::arrive()
{
    FUZZ_CHECK(QThread::currentThread() == thr);
    FUZZ_CHECK(sink->thread() == thr);
    QCoreApplication::sendPostedEvents(sink);
}

void WorkerPort::usedUp()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        parked = true;
    }
    changed.notify_all();
    // The stop comes from the calling thread; it needs no wake-up from here.
    while (thr->running)
        std::this_thread::sleep_for(std::chrono::microseconds(20));
}

void runWorker(TestThr &thr, WorkerPort &port, EventSink &sink)
{
    port.thr = &thr;
    port.sink = &sink;
    port.home = QThread::currentThread();
    FUZZ_CHECK(sink.thread() == port.home);
    sink.moveToThread(&thr);
    FUZZ_CHECK(thr.start() == 0);
    {
        // Every exchange takes input, so a run that neither uses its input up nor ends is a hang.
        std::unique_lock<std::mutex> lock(port.mutex);
        const bool reached = port.changed.wait_for(lock, std::chrono::seconds(60),
                                                   [&port] { return port.parked || port.isClosed; });
        FUZZ_CHECK(reached);
    }
    thr.stop(Thr::stopLimit);
    // A run that ended by itself may still be finishing when the stop finds `running` cleared.
    FUZZ_CHECK(thr.wait(QDeadlineTimer(qint64(Thr::stopLimit))));
    FUZZ_CHECK(port.isClosed);
    FUZZ_CHECK(sink.thread() == port.home);
    QCoreApplication::sendPostedEvents(&sink);
}

void workerFuzzSetup()
{
    static int argc = 1;
    static char name[] = "fuzz_worker";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = nullptr;
    if (app)
        return;
    // Qt's own event dispatcher is much cheaper to set up for each worker thread than GLib's.
    qputenv("QT_NO_GLIB", "1");
    app = new QCoreApplication(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}
