#include "worker/thr.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <span>

#include "worker/answers.h"
#include "worker/cardkinds.h"
#include "worker/emcode.h"
#include "worker/events.h"

namespace {

// The card number of a list item: decimal digits only, at most the 40 data bits of the code.
bool cardNumber(const QString &text, quint64 *number)
{
    constexpr quint64 maxNumber = 0xFFFFFFFFFFull; // 1099511627775
    if (text.isEmpty())
        return false;
    quint64 v = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + quint64(c.unicode() - u'0');
        if (v > maxNumber)
            return false;
    }
    *number = v;
    return true;
}

} // namespace

Thr::Thr(QObject *receiver, Port *port)
    : receiver(receiver), proto(port ? *port : static_cast<Port &>(com))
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
    { std::lock_guard<std::mutex> guard(sleepMutex); }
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

int Thr::zeloRead(quint64 *number)
{
    *number = 0;
    if (needLink) {
        const auto link = transact("CLINK 0x100");
        if (!link)
            return -1;
        if (!accepted(link)) {
            debugLine(QStringLiteral("Thr::zeloRead() ERR CLINK 0x100"));
            post(new MsgEvent(msgError, QStringLiteral("CLINK 0x100 ERROR")));
            return -1;
        }
        needLink = false;
    }
    const auto read = transact("CREAD h");
    if (!read) {
        debugLine(QStringLiteral("Thr::zeloRead() ERR CREAD"));
        post(new MsgEvent(msgError, QStringLiteral("CREAD ERROR")));
        return -2;
    }
    const bool first = read->startsWith("99,00,41");
    const bool second = read->startsWith("99,00,42");
    if (!first && !second)
        return 0;
    quint64 n = 0;
    if (!hexAfter(*read, first ? "99,00,41," : "99,00,42,", 16, false, &n)) {
        debugLine(QStringLiteral("zeloRead() sscanf(%1) != 1").arg(shown(read)));
        return first ? -3 : -4;
    }
    if (first)
        post(new ReadEvent(n));
    transact("LED 3C");
    if (first)
        transact("SOUND 4000, 5");
    transact("LED 3S");
    *number = n;
    return 0;
}

int Thr::ht2Write(int page, const QByteArray &value)
{
    const auto written = transact("CWRITE " + QByteArray::number(page) + ',' + value);
    if (!written) {
        debugLine(QStringLiteral("ERR Thr::ht2Write() b==0"));
        return -11;
    }
    if (!accepted(written)) {
        post(new MsgEvent(msgError, QStringLiteral("write page error")));
        return -1;
    }
    const auto back = transact("CREAD " + QByteArray::number(page));
    if (!back) {
        debugLine(QStringLiteral("ERR Thr::ht2Write() b==0"));
        return -12;
    }
    if (!back->startsWith("99,04,41"))
        return -2;
    // The data begins at the thirteenth character: "99,04,41,pp,".
    return back->mid(12, 8) == value ? 0 : -3;
}

int Thr::writeCard(const Card &card)
{
    post(new CardEvent(cardStarted, card.handle));
    quint64 number = 0;
    if (!cardNumber(card.number, &number)) {
        // Written as anything else, the card would hold a different number than the list shows.
        debugLine(QStringLiteral("Thr::writeCard() ERR card number %1").arg(card.number));
        post(new CardEvent(cardBadNumber, card.handle));
        return 0;
    }
    const EmCode code(number);
    CardTry t{card.handle, code.pageHex(0), code.pageHex(1)};
    const std::span<const CardKindInfo> kinds = cardKinds();

    while (!skip && writing && running) {
        // One attempt; `continue` ends it.
        const CardKindInfo &kind = kinds[t.kind];
        const Probe found = probe(t, kind);
        if (found == Probe::NoCard) {
            noCard(t);
            t.kind = (t.kind + 1) % qsizetype(kinds.size());
        }
        if (found != Probe::Found || refuseLastCard(t))
            continue;
        debugLine(QString::asprintf("writeCard() %s card: %08X", kind.name, t.uid));
        const bool locked = lock;
        const int failed = writeCode(t, kind, locked);
        if (failed > 0)
            countedFailure(t, failed);
        if (failed != 0)
            continue;
        transact("SOUND 4000, 5");
        lastUid = t.uid;
        post(new CardEvent(cardDone, card.handle));
        break;
    }
    endItem(card.handle);
    return 0;
}

// Looks for a card of one kind: links the reader to the kind, asks for a card and takes its serial.
Thr::Probe Thr::probe(CardTry &t, const CardKindInfo &kind)
{
    const auto link = transact(kind.link);
    if (link && !accepted(link)) {
        debugLine(QString::fromLatin1(kind.linkRefused) + shown(link));
        post(new CardEvent(cardLinkErr, t.handle));
        return Probe::Failed;
    }
    // A missing answer is not "no card": it goes on as an answer that does not parse.
    const auto found = transact(kind.find);
    if (found && !found->startsWith("99,06,41"))
        return Probe::NoCard;
    t.outRep = false;
    quint64 serial = 0;
    if (!found || !hexAfter(*found, "99,06,41,", 8, false, &serial)) {
        debugLine(QStringLiteral("cardWrite() ERR scanf(%1)!=1").arg(shown(found)));
        return Probe::Failed;
    }
    t.uid = quint32(serial);
    if (kind.selectBySerial) {
        const auto selected = transact(QString::asprintf("CSELECT %08X", t.uid).toLatin1());
        if (selected && !selected->startsWith("99,06,41")) {
            debugLine(QString::asprintf("writeCard() ERR CSELECT %08X -> ", t.uid) + shown(selected));
            post(new CardEvent(cardSelectErr, t.handle));
            transact("SOUND 120, 200");
            return Probe::Failed;
        }
    }
    return Probe::Found;
}

// No card answered this attempt: reports the spell once, forgets the card written last once it has
// left the field (unless Anti-Repeat is on), beeps and waits a little.
void Thr::noCard(CardTry &t)
{
    if (t.uid != 0) {
        if (!t.outRep) {
            t.outRep = true;
            debugLine(QStringLiteral("Thr::writeCard() card out of the field"));
            t.waitRep = false;
            t.chgRep = false;
            post(new CardEvent(cardOut, t.handle));
        }
        if (!antiRepeatOn)
            lastUid = 0;
    }
    if (!t.waitRep) {
        debugLine(QStringLiteral("Thr::writeCard() card wait"));
        t.waitRep = true;
        post(new CardEvent(cardWait, t.handle));
    }
    transact("SOUND 1000, 1");
    pause(300);
}

// The card in the field is the one written last: refused, reported once per spell.
bool Thr::refuseLastCard(CardTry &t)
{
    if (t.uid != lastUid)
        return false;
    if (!t.chgRep) {
        t.chgRep = true;
        debugLine(QStringLiteral("Thr::writeCard() change card"));
        post(new CardEvent(cardChange, t.handle));
    }
    pause(300);
    return true;
}

// Writes the code into pages 4 and 5, then the kind's configuration. Returns 0, the page of a counted
// failure, or configFailed.
int Thr::writeCode(const CardTry &t, const CardKindInfo &kind, bool locked)
{
    if (ht2Write(4, t.page4) != 0)
        return 4;
    if (ht2Write(5, t.page5) != 0)
        return 5;
    return kind.configure(*this, locked);
}

// A page write or its check failed: every third one is reported.
void Thr::countedFailure(CardTry &t, int page)
{
    ++t.failures;
    if (t.failures % 3 == 0) {
        post(new CardEvent(cardPageErr, t.handle, page));
        transact("SOUND 120, 200");
    }
}

// The end of an item that got into the attempt loop: evtSkip when the user skipped the card or writing
// or the worker was stopped (also right after a card was finished).
void Thr::endItem(quint64 handle)
{
    if (skip) {
        skip = false;
        post(new ValEvent(evtSkip, handle));
    } else if (!(writing && running)) {
        post(new ValEvent(evtSkip, handle));
    }
}

void Thr::run()
{
    debugLine(QStringLiteral("Thr::run()"));
    skip = false;
    portFailed = false;
    int on = 0;
    char scratch[1024] = {};
    Port &port = proto.port;

    auto deviceLoop = [&]() -> bool {
        // Returns false when the run is to end.
        while (running) {
            const int e = proto.esc();
            if (e < 0) {
                debugLine(QStringLiteral("Thr::run() ERR proto.esc()"));
                post(new ValEvent(evtPortErr));
                running = false;
                return false;
            }
            if (e == 0) {
                if (on > 0) {
                    --on;
                    if (on == 0) {
                        debugLine(QStringLiteral("Thr::run() device offline"));
                        transact("LED 3C4C5C6C");
                    } else {
                        debugLine(QString::asprintf("Thr::run() on=%d (-)", on));
                    }
                }
                for (int i = 0; i < 10; ++i) {
                    if (!running)
                        return false;
                    pause(100);
                }
                continue;
            }
            if (on < 3) {
                ++on;
                if (on < 3) {
                    debugLine(QString::asprintf("Thr::run() on=%d (+)", on));
                    continue;
                }
                debugLine(QStringLiteral("Thr::run() device online"));
                std::optional<QByteArray> version;
                while (!version && running)
                    version = transact("VER");
                if (version)
                    post(new ValEvent(evtDevOnline, QString::fromLatin1(version->mid(9))));
                transact("LED 3C4C5C6S");
                continue;
            }
            transact("LED 3S4C5C");
            quint64 number = 0;
            if (zeloRead(&number) < 0) {
                transact("LED 3C5S");
                running = false;
                return false;
            }
            if (!writing) {
                pause(200);
                continue;
            }
            // The writing pass.
            transact("LED 3C4S");
            lastUid = 0;
            QList<Card> pass;
            {
                QMutexLocker locker(&handOver);
                pass = cards;
            }
            for (qsizetype i = 0; i < pass.size() && running && writing; ++i) {
                post(new MsgEvent(msgInfo, pass.at(i).number + QStringLiteral("...")));
                writeCard(pass.at(i));
            }
            proto.cmd("LED 4C", scratch, int(sizeof scratch));
            // Writing is switched off before the window hears of the end: a Start that the window
            // takes after handling evtListDone must find it off and set it again, not be undone here.
            writing = false;
            needLink = true;
            post(new QEvent(eventType(evtListDone)));
        }
        return false;
    };

    if (running) {
        if (port.open(portName()) != 0) {
            debugLine(QStringLiteral("Thr::run() ERR port open"));
            post(new ValEvent(evtPortOpenErr));
        } else if (running && port.setSpeed(19200) < 0) {
            debugLine(QStringLiteral("Thr::run() ERR set port speed"));
            post(new ValEvent(evtPortSpeedErr));
        } else {
            needLink = true;
            post(new ValEvent(evtDevWait));
            deviceLoop();
        }
    }

    proto.cmd("LED 3C4C5C6S", scratch, int(sizeof scratch));
    port.close();
    post(new QEvent(eventType(evtEnd)));
    debugLine(QStringLiteral("Thr::run() end"));
}
