/*
 * Plays a scripted serial reader behind the Port interface. Builders append steps to a queue; each
 * write checks the front step, pops it and moves its answer pieces to the due queue, which reads
 * then hand out against a virtual clock. forced() gives every operation one place where a
 * failAlways code or a failNext step at the front of the queue takes over. One mutex guards all
 * state, and a read sleeps only after releasing it, so a test thread can inspect the port while a
 * worker thread blocks in read().
 */
#include "tests/support/scriptedport.h"

#include <QMutexLocker>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
const char *opName(ScriptedPort::Op op)
{
    static const char *const names[] = {"open",  "close", "speed",     "setSpeed",
                                        "write", "read",  "sendBreak", "purge"};
    // Guards against an out-of-range Op, including OpCount itself, which has no name.
    return op >= 0 && op < ScriptedPort::OpCount ? names[op] : "?";
}

void sleepMs(unsigned ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace

ScriptedPort::Step &ScriptedPort::Step::answer(const QByteArray &bytes, unsigned pauseMs)
{
    pieces.append(Piece{bytes, pauseMs, 0});
    return *this;
}

ScriptedPort::Step &ScriptedPort::Step::answerSub(unsigned pauseMs)
{
    return answer(QByteArray(1, '\x1a'), pauseMs);
}

ScriptedPort::Step &ScriptedPort::Step::silence()
{
    return *this;
}

ScriptedPort::Step &ScriptedPort::Step::writeReturns(int count)
{
    overrideWrite = true;
    writeResult = count;
    return *this;
}

ScriptedPort::Step &ScriptedPort::Step::readFails(int code, unsigned pauseMs)
{
    pieces.append(Piece{QByteArray(), pauseMs, code});
    return *this;
}

ScriptedPort::Step &ScriptedPort::add(Step::Kind kind, const QByteArray &bytes)
{
    QMutexLocker lock(&mutex);
    steps.emplace_back();
    Step &s = steps.back();
    s.kind = kind;
    s.expected = bytes;
    return s;
}

ScriptedPort::Step &ScriptedPort::expect(const QByteArray &bytes)
{
    return add(Step::Exact, bytes);
}

ScriptedPort::Step &ScriptedPort::expectCmd(const QByteArray &command)
{
    return add(Step::Exact, command + "\r\n");
}

ScriptedPort::Step &ScriptedPort::expectEsc()
{
    return add(Step::Exact, QByteArray(1, '\x1b'));
}

ScriptedPort::Step &ScriptedPort::expectAny()
{
    return add(Step::Any, QByteArray());
}

// add() takes and releases the lock itself, so the fields are set under a second lock; the step is
// already queued, but the script is built before the port is used.
void ScriptedPort::failNext(Op op, int code)
{
    Step &s = add(Step::Fail, QByteArray());
    QMutexLocker lock(&mutex);
    s.failOp = op;
    s.failCode = code;
}

void ScriptedPort::failAlways(Op op, int code)
{
    QMutexLocker lock(&mutex);
    always[op] = code;
    hasAlways[op] = true;
}

void ScriptedPort::failAlways(Op op)
{
    QMutexLocker lock(&mutex);
    hasAlways[op] = false;
}

void ScriptedPort::setSilentEnd(bool on)
{
    QMutexLocker lock(&mutex);
    silentEnd = on;
}

void ScriptedPort::setRealTime(bool on)
{
    QMutexLocker lock(&mutex);
    realTime = on;
}

QList<QByteArray> ScriptedPort::writes() const
{
    QMutexLocker lock(&mutex);
    return writeLog;
}

QByteArray ScriptedPort::written() const
{
    QMutexLocker lock(&mutex);
    QByteArray all;
    for (const QByteArray &w : writeLog)
        all += w;
    return all;
}

int ScriptedPort::calls(Op op) const
{
    QMutexLocker lock(&mutex);
    return count[op];
}

QStringList ScriptedPort::opened() const
{
    QMutexLocker lock(&mutex);
    return openLog;
}

QStringList ScriptedPort::errors() const
{
    QMutexLocker lock(&mutex);
    return errorLog;
}

bool ScriptedPort::broken() const
{
    QMutexLocker lock(&mutex);
    return isBroken;
}

bool ScriptedPort::atEnd() const
{
    QMutexLocker lock(&mutex);
    return steps.empty() && due.empty();
}

int ScriptedPort::stepsLeft() const
{
    QMutexLocker lock(&mutex);
    return int(steps.size());
}

bool ScriptedPort::isOpen() const
{
    QMutexLocker lock(&mutex);
    return portOpen;
}

int ScriptedPort::currentSpeed() const
{
    QMutexLocker lock(&mutex);
    return baud;
}

unsigned long long ScriptedPort::virtualMs() const
{
    QMutexLocker lock(&mutex);
    return clock;
}

QString ScriptedPort::show(const QByteArray &bytes)
{
    QString out;
    for (char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u == '\r')
            out += QLatin1String("<CR>");
        else if (u == '\n')
            out += QLatin1String("<LF>");
        else if (u == 0x1b)
            out += QLatin1String("<ESC>");
        else if (u == 0x1a)
            out += QLatin1String("<SUB>");
        else if (u >= 0x20 && u < 0x7f)
            out += QLatin1Char(c);
        else
            out += QString::asprintf("<%02x>", u);
    }
    return out;
}

// A failAlways code wins over a failNext step; the step is consumed only when its op matches, so a
// failNext for read stays queued through any number of writes and makes them fail to match.
bool ScriptedPort::forced(Op op, int *code)
{
    if (hasAlways[op]) {
        *code = always[op];
        return true;
    }
    if (!steps.empty() && steps.front().kind == Step::Fail && steps.front().failOp == op) {
        *code = steps.front().failCode;
        steps.pop_front();
        ++stepNo;
        return true;
    }
    return false;
}

int ScriptedPort::open(const QString &name)
{
    QMutexLocker lock(&mutex);
    ++count[Open];
    openLog.append(name);
    int code;
    if (forced(Open, &code))
        return code;
    portOpen = true;
    return 0;
}

int ScriptedPort::close()
{
    QMutexLocker lock(&mutex);
    ++count[Close];
    // The port counts as closed even when a forced code is returned.
    portOpen = false;
    int code;
    if (forced(Close, &code))
        return code;
    return 0;
}

int ScriptedPort::speed()
{
    QMutexLocker lock(&mutex);
    ++count[Speed];
    int code;
    if (forced(Speed, &code))
        return code;
    return baud;
}

int ScriptedPort::setSpeed(int newBaud)
{
    QMutexLocker lock(&mutex);
    ++count[SetSpeed];
    int code;
    if (forced(SetSpeed, &code))
        return code;
    const int previous = baud;
    baud = newBaud;
    return previous;
}

int ScriptedPort::write(const char *data, int length, unsigned)
{
    QMutexLocker lock(&mutex);
    ++count[Write];
    // Each write is logged before any check, so writes() also shows forced failures and the write
    // that broke the script.
    const QByteArray bytes = data && length > 0 ? QByteArray(data, length) : QByteArray();
    writeLog.append(bytes);
    const int no = ++writeNo;
    int code;
    if (forced(Write, &code))
        return code;
    if (isBroken)
        return -2;

    QString error;
    // For an Any step no branch sets an error, so its write is accepted whatever the bytes.
    if (steps.empty()) {
        if (silentEnd)
            return length;
        error = QStringLiteral("write %1: \"%2\" after the last step").arg(no).arg(show(bytes));
    } else {
        const Step &s = steps.front();
        if (s.kind == Step::Fail)
            error = QStringLiteral("write %1: \"%2\", but step %3 expects a failing %4")
                        .arg(no)
                        .arg(show(bytes))
                        .arg(stepNo + 1)
                        .arg(QLatin1String(opName(s.failOp)));
        else if (s.kind == Step::Exact && bytes != s.expected)
            error = QStringLiteral("write %1: \"%2\", but step %3 expects \"%4\"")
                        .arg(no)
                        .arg(show(bytes))
                        .arg(stepNo + 1)
                        .arg(show(s.expected));
    }
    // The mismatching step stays at the front; together with isBroken, every later write and read
    // returns -2 before any step is consulted.
    if (!error.isEmpty()) {
        errorLog.append(error);
        isBroken = true;
        return -2;
    }

    // A copy, since pop_front destroys the step whose pieces are then queued.
    const Step s = steps.front();
    steps.pop_front();
    ++stepNo;
    for (const Piece &p : s.pieces)
        due.push_back(p);
    // With writeReturns the answer is still queued: writeReturns(3) on a 6-byte write reports 3
    // bytes, yet the reader's answer becomes due all the same.
    return s.overrideWrite ? s.writeResult : length;
}

int ScriptedPort::read(char *buffer, int capacity, unsigned timeoutMs)
{
    unsigned sleep = 0;
    int result = 0;
    {
        QMutexLocker lock(&mutex);
        ++count[Read];
        int code;
        if (forced(Read, &code))
            return code;
        if (isBroken)
            return -2;
        // The pause must be strictly shorter than the time-out: a piece with pause 150 and reads
        // of 100 ms first times out, leaving 50 and adding 100 to clock, then arrives on the next
        // read, adding 50. With a time-out of 0, even a piece with pause 0 falls here, so such
        // reads never return data.
        if (due.empty() || due.front().pauseMs >= timeoutMs) {
            // Nothing arrives within the time-out.
            if (!due.empty())
                due.front().pauseMs -= timeoutMs;
            clock += timeoutMs;
            // A zero time-out does not sleep at all; any other time-out sleeps just 1 ms of real
            // time.
            sleep = std::min(timeoutMs, 1u);
        } else {
            const unsigned pause = due.front().pauseMs;
            clock += pause;
            if (realTime)
                sleep = pause;
            // A failure piece is returned by itself, with none of the bytes behind it.
            if (due.front().readResult != 0) {
                result = due.front().readResult;
                due.pop_front();
            } else {
                // The piece that was waited for, and the ones right behind it, as far as they fit.
                due.front().pauseMs = 0;
                // Gathering stops at a failure piece or at one with its own pause, so that piece
                // is left for a later read.
                while (!due.empty() && due.front().pauseMs == 0 && due.front().readResult == 0
                       && result < capacity) {
                    Piece &p = due.front();
                    const int n = std::min(int(p.bytes.size()), capacity - result);
                    if (n > 0)
                        std::memcpy(buffer + result, p.bytes.constData(), size_t(n));
                    result += n;
                    // A piece cut by capacity keeps its rest with pause 0, so the next read
                    // returns the rest at once.
                    if (n < p.bytes.size())
                        p.bytes.remove(0, n);
                    else
                        due.pop_front();
                }
            }
        }
    }
    if (sleep)
        sleepMs(sleep);
    return result;
}

int ScriptedPort::sendBreak(unsigned)
{
    QMutexLocker lock(&mutex);
    ++count[SendBreak];
    int code;
    if (forced(SendBreak, &code))
        return code;
    return 0;
}

int ScriptedPort::purge()
{
    QMutexLocker lock(&mutex);
    ++count[Purge];
    int code;
    if (forced(Purge, &code))
        return code;
    // Only answer bytes are dropped; the remaining steps still expect their writes.
    due.clear();
    return 0;
}
