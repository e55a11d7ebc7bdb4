#include "reader/proto.h"

#include <QDateTime>
#include <QDeadlineTimer>

#include <cstring>

namespace {
constexpr char ESC = 0x1B;
constexpr char SUB = 0x1A;

// Tells the tap, if any, of one exchange: `received` bytes came, the SUB among them when terminated
// (negative: the port failed; 0: no answer).
void tell(LineTap *tap, LineExchange e, const char *answer, int received, bool terminated)
{
    if (!tap)
        return;
    e.outcome = received < 0 ? LineExchange::Outcome::Failed
                : received == 0 ? LineExchange::Outcome::NoAnswer
                                : LineExchange::Outcome::Answered;
    if (received > 0) {
        e.answer = answer;
        e.answerLength = terminated ? received - 1 : received;
        e.terminated = terminated;
    }
    tap->exchange(e);
}

qint64 now(const LineTap *tap)
{
    return tap ? QDateTime::currentMSecsSinceEpoch() : 0;
}
} // namespace

Proto::Proto(Port &p) : port(p)
{
}

int Proto::esc()
{
    flooded = false;
    // Drop whatever is still waiting, so the byte after our ESC really is the reader's reply to it. A
    // device that never pauses is no reader in step with us: no ESC is sent then.
    const QDeadlineTimer deadline{qint64(exchangeLimit)};
    for (;;) {
        const int n = port.read(work, sizeof work, 10);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        if (stopping())
            return 0;
        if (deadline.hasExpired()) {
            flooded = true;
            return 0;
        }
    }
    LineTap *const t = tap.load(std::memory_order_acquire);
    const LineExchange sent{now(t), &ESC, 1, false};
    if (port.write(&ESC, 1, sendTimeout) != 1) {
        tell(t, sent, nullptr, -1, false);
        return -2;
    }
    const int n = port.read(work, sizeof work, answerTimeout);
    tell(t, sent, work, n, false);
    if (n < 0)
        return -3;
    if (n == 0)
        return 0;
    return work[0] == SUB ? 1 : 0;
}

int Proto::cmd(const char *command, char *answer, int capacity)
{
    LineTap *const t = tap.load(std::memory_order_acquire);
    if (!t)
        return exchange(command, answer, capacity);
    const LineExchange sent{now(t), command, command ? int(std::strlen(command)) : 0, true};
    const int n = exchange(command, answer, capacity);
    // The answer as stored and the SUB that ended it. A call refused for its arguments is no exchange;
    // a purge that failed shows as a port failure.
    if (n >= 0 || n <= -4)
        tell(t, sent, answer, n > 0 ? n + 1 : n == 0 ? 0 : -1, true);
    return n;
}

int Proto::exchange(const char *command, char *answer, int capacity)
{
    flooded = false;
    if (!command)
        return -1;
    if (!answer)
        return -2;
    // A negative capacity is as unusable as 0: nothing may be stored.
    if (capacity <= 0)
        return -3;

    // Late bytes of an earlier exchange must not be taken for this answer.
    if (port.purge() != 0)
        return -4;

    std::memset(work, 0, sizeof work);
    const size_t commandLength = std::strlen(command);
    // The line with CR LF must fit the work buffer; a longer command cannot be sent whole.
    if (commandLength + 2 >= sizeof work)
        return -5;
    std::memcpy(work, command, commandLength);
    work[commandLength] = '\r';
    work[commandLength + 1] = '\n';
    const int lineLength = int(commandLength + 2);
    if (port.write(work, lineLength, sendTimeout) < lineLength)
        return -5;

    // Join the pieces of the answer until SUB. An answer longer than the caller's buffer is cut at
    // capacity - 1 characters (room for the terminating NUL), but we keep reading up to its SUB so
    // that its tail is not taken for the start of the next answer.
    int length = 0;
    const QDeadlineTimer deadline{qint64(exchangeLimit)};
    for (;;) {
        std::memset(work, 0, sizeof work);
        const int n = port.read(work, sizeof work, answerTimeout);
        if (n < 0) {
            answer[0] = 0;
            return -6;
        }
        if (n == 0) {
            // A pause as long as the answer time-out ends the exchange; a half answer is dropped.
            answer[0] = 0;
            return 0;
        }
        for (int i = 0; i < n; ++i) {
            if (work[i] == SUB) {
                // Bytes after SUB in the same piece belong to no answer of ours.
                answer[length] = 0;
                return length;
            }
            if (length < capacity - 1)
                answer[length++] = work[i];
        }
        // No SUB yet: a stop, or a device that keeps sending, ends the exchange without an answer.
        if (stopping() || deadline.hasExpired()) {
            flooded = !stopping();
            answer[0] = 0;
            return 0;
        }
    }
}
