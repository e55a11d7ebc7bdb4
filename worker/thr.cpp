#include "worker/thr.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "worker/answers.h"
#include "worker/events.h"

Thr::Thr(QObject *receiver, Port *port) : receiver(receiver), proto(port ? *port : static_cast<Port &>(com))
{
}

Thr::~Thr()
{
    stop(noLimit, false);
    wait();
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
        stop(noLimit, false);
        // The run may have cleared `running` itself and still be finishing.
        wait();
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
    const bool finished = waitMs == noLimit ? wait() : wait(QDeadlineTimer(qint64(waitMs)));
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
    // nothing more is sent through here.
    if (portFailed)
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
        post(new MsgEvent(msgInfo, QStringLiteral("TIMEOUT")));
        return std::nullopt;
    }
    qsizetype len = qsizetype(strnlen(answer, std::min<size_t>(size_t(n), sizeof answer - 1)));
    while (len > 0 && (answer[len - 1] == '\r' || answer[len - 1] == '\n'))
        --len;
    return QByteArray(answer, len);
}

void Thr::sendDirect(const char *command)
{
    char scratch[1024] = {};
    proto.cmd(command, scratch, int(sizeof scratch));
}

void Thr::run()
{
    debugLine(QStringLiteral("Thr::run()"));
    skip = false;
    portFailed = false;
    if (running && openPort())
        deviceLoop();
    sendDirect("LED 3C4C5C6S");
    proto.port.close();
    post(new QEvent(eventType(evtEnd)));
    debugLine(QStringLiteral("Thr::run() end"));
}

// Opens the chosen port at 19200 baud. Returns true when the reader can be looked for.
bool Thr::openPort()
{
    Port &port = proto.port;
    if (port.open(portName()) != 0) {
        debugLine(QStringLiteral("Thr::run() ERR port open"));
        post(new ValEvent(evtPortOpenErr));
        return false;
    }
    if (running && port.setSpeed(19200) < 0) {
        debugLine(QStringLiteral("Thr::run() ERR set port speed"));
        post(new ValEvent(evtPortSpeedErr));
        return false;
    }
    needLink = true;
    post(new ValEvent(evtDevWait));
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
        if (e == 0)
            readerMissed(on);
        else if (on < 3)
            readerAnswered(on);
        else if (!onlineCycle())
            return;
    }
}

// An unanswered ESC: lowers the presence (all lamps out when it reaches 0), then waits up to a second.
void Thr::readerMissed(int &on)
{
    if (on > 0) {
        --on;
        if (on == 0) {
            debugLine(QStringLiteral("Thr::run() device offline"));
            transact("LED 3C4C5C6C");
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
    std::optional<QByteArray> version;
    while (!version && running)
        version = transact("VER");
    if (version) {
        readerVersion = QString::fromLatin1(version->mid(9));
        post(new ValEvent(evtDevOnline, readerVersion));
    }
    transact("LED 3C4C5C6S");
}

// One cycle with the reader online. Returns false when a failed card read ends the run.
bool Thr::onlineCycle()
{
    transact("LED 3S4C5C");
    quint64 number = 0;
    if (zeloRead(&number) < 0) {
        transact("LED 3C5S");
        running = false;
        return false;
    }
    if (writing)
        writingPass();
    else
        pause(200);
    return true;
}

// Writes the card list handed over, item by item, until its end or until writing or the run is stopped.
void Thr::writingPass()
{
    transact("LED 3C4S");
    lastUid = 0;
    QList<Card> pass;
    {
        QMutexLocker locker(&handOver);
        pass = cards;
        recorder = nextRecorder;
    }
    beginRecording();
    for (qsizetype i = 0; i < pass.size() && running && writing; ++i) {
        post(new MsgEvent(msgInfo, pass.at(i).number + QStringLiteral("...")));
        writeCard(pass.at(i));
    }
    endRecording();
    sendDirect("LED 4C");
    // Writing is switched off before the window hears of the end: a Start that the window takes after
    // handling evtListDone must find it off and set it again, not be undone here.
    writing = false;
    needLink = true;
    post(new QEvent(eventType(evtListDone)));
}
