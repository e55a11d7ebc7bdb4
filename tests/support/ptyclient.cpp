/*
 * Opens a pseudo-terminal slave path non-blocking and talks to it with plain POSIX calls.
 * command() first drains stale input, then writes the line with CR LF, then readAnswer() collects
 * bytes one at a time until SUB or a quiet pause. The descriptor is the public field fd, -1 when
 * closed; open() and the destructor both call close(), so reopening releases the old descriptor
 * first.
 */
#include "tests/support/ptyclient.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PtyClient::~PtyClient()
{
    close();
}

bool PtyClient::open(const QString &path, bool raw)
{
    close();
    // O_NOCTTY keeps the terminal from becoming the process's controlling terminal; O_NONBLOCK
    // makes write() and drain() get EAGAIN instead of blocking.
    fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (raw) {
        termios tio;
        if (tcgetattr(fd, &tio) != 0) {
            close();
            return false;
        }
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
    return true;
}

void PtyClient::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool PtyClient::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR)
                return false;
            // The line is full: wait up to 100 ms for room and retry; there is no overall limit,
            // so a side that never reads keeps this looping.
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        done += n;
    }
    return true;
}

QByteArray PtyClient::readAnswer(int pauseMs)
{
    QByteArray got;
    while (!got.contains('\x1a')) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, pauseMs) <= 0)
            break;
        char buffer[256];
        // One byte at a time once data flows, so that nothing after SUB is taken.
        const ssize_t n = ::read(fd, buffer, 1);
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

QByteArray PtyClient::command(const QByteArray &command, int pauseMs)
{
    drain();
    if (!write(command + "\r\n"))
        return QByteArray();
    QByteArray answer = readAnswer(pauseMs);
    if (!answer.endsWith('\x1a'))
        return QByteArray();
    answer.chop(1);
    while (answer.endsWith('\n') || answer.endsWith('\r'))
        answer.chop(1);
    // If the chopped answer is null, it becomes an empty non-null array, so an empty answer is not
    // mistaken for the null result of a missing SUB.
    return answer.isNull() ? QByteArray("") : answer;
}

bool PtyClient::esc(int pauseMs)
{
    drain();
    return write("\x1b") && readAnswer(pauseMs) == "\x1a";
}

void PtyClient::drain()
{
    // tcflush drops what the terminal layer holds; the non-blocking read loop then empties
    // whatever arrived meanwhile, stopping on EAGAIN or end of file.
    tcflush(fd, TCIFLUSH);
    char buffer[256];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}
