#include "worker/thr.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "worker/answers.h"
#include "worker/events.h"

namespace {

// The answer that Proto::cmd stored (n characters), without trailing CR/LF.
QByteArray answerText(const char *stored, size_t capacity, int n)
{
    qsizetype len = qsizetype(strnlen(stored, std::min<size_t>(size_t(n), capacity - 1)));
    while (len > 0 && (stored[len - 1] == '\r' || stored[len - 1] == '\n'))
        --len;
    return QByteArray(stored, len);
}

} // namespace

Thr::Thr(QObject *receiver, Port *port) : receiver(receiver), proto(port ? *port : static_cast<Port &>(com))
{
    proto.keepGoing = &running;
}

Thr::~Thr()
{
    // The port and the protocol go next: a run that has not ended in time (only a hanging port driver
    // could keep it) is terminated rather than left running on them, and the window is never held up.
    stop(stopLimit, true);
    if (!wait(QDeadlineTimer{qint64(stopLimit)})) {
        terminate();
        wait();
    }
}

void Thr::setReceiver(QObject *r)
{
    receiver.store(r);
}

void Thr::setPortName(const QString &n)
{
    QMutexLocker locker(&handOver);
    name = n;
}

QString Thr::portName() const
{
    QMutexLocker locker(&handOver);
    return name;
}

void Thr::setCards(const QList<Card> &list)
{
    QMutexLocker locker(&handOver);
    cards = list;
}

void Thr::beginWriting(const QList<Card> &list, bool lockCards)
{
    setCards(list);
    lock = lockCards;
    writing = true;
}

void Thr::setAntiRepeat(bool on)
{
    antiRepeatOn = on;
}

bool Thr::antiRepeat() const
{
    return antiRepeatOn;
}

void Thr::setRecorder(std::shared_ptr<CardRecorder> r)
{
    QMutexLocker locker(&handOver);
    nextRecorder = std::move(r);
}

void Thr::setLineTap(LineTap *tap)
{
    proto.tap.store(tap, std::memory_order_release);
}

void Thr::post(QEvent *event)
{
    if (QObject *r = receiver.load())
        QCoreApplication::postEvent(r, event);
    else
        delete event;
}

void Thr::wake()
{
    // Taking the mutex orders the cleared flag before a sleeper's check of it.
    {
        std::lock_guard<std::mutex> guard(sleepMutex);
    }
    sleeper.notify_all();
}

void Thr::pause(unsigned ms)
{
    std::unique_lock<std::mutex> guard(sleepMutex);
    sleeper.wait_for(guard, std::chrono::milliseconds(ms), [this] { return !running; });
}

int Thr::start()
{
    if (isRunning() || running) {
        stop(stopLimit, false);
        // The run may have cleared `running` itself and still be finishing.
        if (!wait(QDeadlineTimer{qint64(stopLimit)})) {
            debugLine(QStringLiteral("Thr::start() ERR the last run has not ended"));
            post(new QEvent(eventType(evtEnd)));
            return -1;
        }
    }
    running = true;
    QThread::start();
    return 0;
}

int Thr::stop(unsigned waitMs, bool kill)
{
    if (!running)
        return 0;
    running = false;
    wake();
    const int w = int(waitMs);
    const int k = kill ? 1 : 0;
    debugLine(QString::asprintf("Thr::stop(%d, %d) wait()...", w, k));
    const unsigned grace = waitMs == noLimit ? recorderGrace : std::min(recorderGrace, waitMs / 3);
    bool finished = wait(QDeadlineTimer(qint64(grace)));
    if (!finished) {
        {
            QMutexLocker locker(&handOver);
            if (passRecorder)
                passRecorder->interrupt();
        }
        finished = waitMs == noLimit ? wait() : wait(QDeadlineTimer(qint64(waitMs - grace)));
    }
    if (finished) {
        debugLine(QStringLiteral("Thr::stop() OK"));
    } else {
        debugLine(QString::asprintf("Thr::stop(%d, %d) wait() TOUT", w, k));
        if (kill) {
            debugLine(QString::asprintf("Thr::stop(%d, %d) KILL", w, k));
            terminate();
            wait();
        }
    }
    running = false;
    return 0;
}

std::optional<QByteArray> Thr::transact(const QByteArray &command)
{
    // A line that has failed (reader unplugged, terminal hung up) fails every exchange at once. The
    // loops that retry without pause (asking "VER", trying to find a card) would spin on it and flood
    // the window with "ERROR" messages, so the first failure ends the run as a failed ESC does, and
    // nothing more is sent through here. Nor once the run is stopped: the stop then waits for no more
    // than the exchange in flight (the closing lamp commands go through the direct line). The callers look
    // at `running` before they read anything into a missing answer.
    if (portFailed || !running)
        return std::nullopt;
    const int n = proto.cmd(command.constData(), answer, int(sizeof answer));
    if (n < 0) {
        post(new MsgEvent(msgError, QStringLiteral("ERROR")));
        portFailed = true;
        debugLine(QStringLiteral("Thr::transact() ERR port"));
        if (running.exchange(false))
            post(new ValEvent(evtPortErr));
        return std::nullopt;
    }
    if (n == 0) {
        // An exchange cut short by the stop is no time-out of the reader.
        if (!running)
            return std::nullopt;
        lineFlooded = lineFlooded || proto.flooded;
        post(new MsgEvent(msgInfo, QStringLiteral("TIMEOUT")));
        return std::nullopt;
    }
    return answerText(answer, sizeof answer, n);
}

std::optional<QByteArray> Thr::DirectLine::transact(const QByteArray &command)
{
    char scratch[1024] = {};
    const int n = proto.cmd(command.constData(), scratch, int(sizeof scratch));
    if (n <= 0)
        return std::nullopt;
    return answerText(scratch, sizeof scratch, n);
}

void Thr::run()
{
    debugLine(QStringLiteral("Thr::run()"));
    skip = false;
    portFailed = false;
    readerOnline = false;
    lineFlooded = false;
    readerHeard = false;
    noReaderHint = 0;
    lastRead.reset();
    if (running && openPort())
        deviceLoop();
    direct.lampsIdle();
    proto.port.close();
    post(new QEvent(eventType(evtEnd)));
    debugLine(QStringLiteral("Thr::run() end"));
}

// Opens the chosen port at 19200 baud. Returns true when the reader can be looked for.
bool Thr::openPort()
{
    Port &port = proto.port;
    runPort = portName();
    if (port.open(runPort) != 0) {
        debugLine(QStringLiteral("Thr::run() ERR port open"));
        // The port's name, and why it did not open (a PortOpenError), for the operator.
        auto *failed = new ValEvent(evtPortOpenErr, runPort);
        failed->value = int(port.openError());
        post(failed);
        return false;
    }
    if (running && port.setSpeed(19200) < 0) {
        debugLine(QStringLiteral("Thr::run() ERR set port speed"));
        post(new ValEvent(evtPortSpeedErr));
        return false;
    }
    needLink = true;
    post(new ValEvent(evtDevWait));
    waitingSince.start();
    return true;
}

// One ESC a cycle tells whether the reader is there; three answered in a row bring it online, and
// while online each cycle reads the card on it and runs a writing pass when writing is on. Returns when
// the run is to end.
void Thr::deviceLoop()
{
    int on = 0; // presence: the reader counts as online at 3
    while (running) {
        const int e = proto.esc();
        if (e < 0) {
            debugLine(QStringLiteral("Thr::run() ERR proto.esc()"));
            post(new ValEvent(evtPortErr));
            running = false;
            return;
        }
        if (!running)
            break; // stopped during the ESC: it says nothing about the reader
        if (e == 0 && proto.flooded && !lineFlooded)
            debugLine(QStringLiteral("Thr::run() ERR the device sends without pause"));
        lineFlooded = e == 0 && (lineFlooded || proto.flooded);
        readerHeard = readerHeard || e != 0;
        if (e == 0) {
            hintNoReader();
            readerMissed(on);
        } else if (on < 3) {
            readerAnswered(on);
        } else if (!onlineCycle()) {
            return;
        }
    }
    // Stopped. Without a reader online the operator learns why nothing came of it (a failed port has
    // said so already).
    const int reason = lineFlooded ? reasonFlooded : reasonNoReader;
    if (!readerOnline && !portFailed && reason != noReaderHint)
        post(new ReasonEvent(reason, runPort));
}

// No reader has answered since the port was opened: after noReaderHintMs the operator hears of it
// once, while the run goes on.
void Thr::hintNoReader()
{
    if (readerHeard || noReaderHint != 0 || !waitingSince.hasExpired(qint64(noReaderHintMs)))
        return;
    noReaderHint = lineFlooded ? reasonFlooded : reasonNoReaderYet;
    post(new ReasonEvent(noReaderHint, runPort));
}

// An unanswered ESC: lowers the presence (all lamps out when it reaches 0), then waits up to a second.
void Thr::readerMissed(int &on)
{
    if (on > 0) {
        --on;
        if (on == 0) {
            readerOnline = false;
            debugLine(QStringLiteral("Thr::run() device offline"));
            reader.lampsOff();
        } else {
            debugLine(QString::asprintf("Thr::run() on=%d (-)", on));
        }
    }
    for (int i = 0; i < 10 && running; ++i)
        pause(100);
}

// An answered ESC while not online: raises the presence; at 3 the reader is announced with its version,
// asked until it comes or the run is stopped.
void Thr::readerAnswered(int &on)
{
    ++on;
    if (on < 3) {
        debugLine(QString::asprintf("Thr::run() on=%d (+)", on));
        return;
    }
    debugLine(QStringLiteral("Thr::run() device online"));
    ReaderCommands::VersionReply version;
    while (!version.ok() && running)
        version = reader.version();
    if (version.ok()) {
        readerVersion = version.text;
        post(new ValEvent(evtDevOnline, readerVersion));
        readerOnline = true;
    }
    reader.lampsIdle();
}

// One cycle with the reader online. Returns false when a failed card read ends the run: the read is
// tried three times first, so that one answer lost or garbled on the line does not end it.
bool Thr::onlineCycle()
{
    reader.lampsReading();
    quint64 number = 0;
    int read = -1;
    for (int tries = 0; tries < 3 && read < 0 && running; ++tries)
        read = zeloRead(&number);
    if (read < 0 && running) {
        post(new ReasonEvent(readUnanswered ? reasonReadNoAnswer : reasonReadNotUnderstood, runPort));
        reader.lampsReadFailed();
        running = false;
        return false;
    }
    if (writing && running)
        writingPass();
    else
        pause(200);
    return true;
}

// Writes the card list handed over, item by item, until its end or until writing or the run is stopped.
void Thr::writingPass()
{
    reader.lampsWriting();
    lastUid = 0;
    QList<Card> pass;
    {
        QMutexLocker locker(&handOver);
        pass = cards;
        recorder = nextRecorder;
        passRecorder = recorder;
    }
    beginRecording();
    for (qsizetype i = 0; i < pass.size() && running && writing; ++i) {
        post(new MsgEvent(msgInfo, pass.at(i).number + QStringLiteral("...")));
        writeCard(pass.at(i));
    }
    {
        QMutexLocker locker(&handOver);
        passRecorder.reset();
    }
    endRecording();
    // A pass that ends with the run leaves the lamps to the run's closing lampsIdle(): on a reader
    // that no longer answers, each command would add its answer time to the stop.
    if (running)
        direct.lampWritingOff();
    // Writing is switched off before the window hears of the end: a Start that the window takes after
    // handling evtListDone must find it off and set it again, not be undone here.
    writing = false;
    needLink = true;
    lastRead.reset();
    post(new QEvent(eventType(evtListDone)));
}
