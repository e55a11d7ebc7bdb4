/*
 * Runs the simulator as one ppoll loop that drives a SimReader over the master side of a
 * pseudo-terminal, whose slave path it prints for the program under test. Bytes read from the
 * terminal are stamped with the time they would finish arriving at the configured baud rate and
 * reach the reader only when due. The reader's outputs are split into chunks that start after a
 * delay or a pause and go out paced byte by byte. Each cycle() waits until the earliest chunk,
 * incoming byte or reader deadline, or until the terminal, the signal pipe or the console needs
 * attention. run() loads cards, opens files, terminal and signals in that order, and finish()
 * writes the dump.
 */
#include "sim/simloop.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A self-pipe: the handler only writes a byte, and the loop sees it through ppoll.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // errno is restored so the interrupted code never sees the handler's write result; a failed
    // write into a full pipe is harmless, since a byte is already waiting.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

qint64 nowUs()
{
    using namespace std::chrono;
    // A steady clock, so pacing and deadlines never jump when the wall clock is set.
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void printOut(const QByteArray &text)
{
    if (text.isEmpty())
        return;
    fwrite(text.constData(), 1, size_t(text.size()), stdout);
    fflush(stdout);
}

} // namespace

SimLoop::SimLoop(const SimOptions &options) : options(options), reader(options)
{
}

SimLoop::~SimLoop()
{
    if (transcript)
        fclose(transcript);
    if (slave >= 0)
        ::close(slave);
    if (master >= 0)
        ::close(master);
}

// Microseconds per byte: 9600 baud gives 10 * 1000000 / 9600 = 1041. A baud of 0 or less gives 0,
// which turns pacing off in sendDue and readLine.
qint64 SimLoop::byteUs() const
{
    // One start bit, eight data bits, one stop bit.
    return options.baud > 0 ? 10 * 1000000LL / options.baud : 0;
}

bool SimLoop::openTerminal()
{
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        fprintf(stderr, "readersim: cannot open a pseudo-terminal: %s\n", strerror(errno));
        return false;
    }
    const char *name = ptsname(master);
    if (!name) {
        fprintf(stderr, "readersim: no slave name: %s\n", strerror(errno));
        return false;
    }
    slavePath = name;
    // The simulator keeps its own slave descriptor open, so the terminal keeps a slave end while
    // no client has it open.
    slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        fprintf(stderr, "readersim: cannot open %s: %s\n", name, strerror(errno));
        return false;
    }
    // Only the master is non-blocking: readLine reads until nothing is left, and sendDue takes
    // EAGAIN as a full terminal.
    setNonBlocking(master);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    if (!options.link.isEmpty()) {
        const QByteArray link = QFile::encodeName(options.link);
        struct stat st;
        if (lstat(link.constData(), &st) == 0) {
            // A path that is not a symbolic link is never replaced; an old link is removed so that
            // symlink can create it again.
            if (!S_ISLNK(st.st_mode)) {
                fprintf(stderr, "readersim: %s exists and is not a symbolic link\n", link.constData());
                return false;
            }
            ::unlink(link.constData());
        }
        if (symlink(name, link.constData()) != 0) {
            fprintf(stderr, "readersim: cannot create the link %s: %s\n", link.constData(), strerror(errno));
            return false;
        }
    }
    return true;
}

bool SimLoop::openFiles()
{
    if (!options.transcript.isEmpty()) {
        transcript = fopen(QFile::encodeName(options.transcript).constData(), "w");
        if (!transcript) {
            fprintf(stderr, "readersim: cannot write %s: %s\n", qPrintable(options.transcript),
                    strerror(errno));
            return false;
        }
        // Each line is flushed at once, so the transcript holds every exchange up to the moment
        // the process stops.
        reader.onTranscript = [this](const QByteArray &line) {
            fwrite(line.constData(), 1, size_t(line.size()), transcript);
            fputc('\n', transcript);
            fflush(transcript);
        };
    }
    if (!options.dump.isEmpty()) {
        // Made (empty) now, so that an unwritable path shows at once and not only at the end.
        FILE *f = fopen(QFile::encodeName(options.dump).constData(), "w");
        if (!f) {
            fprintf(stderr, "readersim: cannot write %s: %s\n", qPrintable(options.dump), strerror(errno));
            return false;
        }
        fclose(f);
    }
    return true;
}

bool SimLoop::loadCards(QList<SimCard> *cards)
{
    if (options.load.isEmpty())
        return true;
    QFile file(options.load);
    if (!file.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "readersim: cannot read %s\n", qPrintable(options.load));
        return false;
    }
    // Blank and comment lines are counted too, so a message names the file's own line.
    int number = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        ++number;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        SimCard card;
        // One bad line fails the whole load, and run then returns 2.
        if (!SimCard::fromDumpLine(line, &card)) {
            fprintf(stderr, "readersim: %s line %d: not a card: %s\n", qPrintable(options.load), number,
                    line.constData());
            return false;
        }
        cards->append(card);
    }
    return true;
}

void SimLoop::queue(const QList<SimReader::Output> &outputs, qint64 now)
{
    for (const SimReader::Output &out : outputs) {
        // Stray bytes go out with the SUB in one write, so that they are there before the program's
        // next purge: they come between exchanges, never into the next answer.
        int from = 0;
        // An output with cuts {4} and pausesMs {30} over 10 bytes gives two chunks: bytes 0..3
        // ready delayMs after now, and bytes 4..9, which carry the stray tail and start 30 ms
        // after the first chunk's last byte.
        for (int i = 0; i <= out.cuts.size(); ++i) {
            const bool last = i == out.cuts.size();
            const int to = last ? int(out.bytes.size()) : out.cuts[i];
            Chunk chunk;
            chunk.bytes = out.bytes.mid(from, to - from);
            chunk.tail = last ? out.stray : 0;
            if (i == 0)
                chunk.readyUs = now + out.delayMs * 1000LL;
            else
                chunk.gapUs = out.pausesMs[i - 1] * 1000LL;
            outgoing.append(chunk);
            from = to;
        }
    }
}

qint64 SimLoop::sendDue(qint64 now, bool *blocked)
{
    *blocked = false;
    while (!outgoing.isEmpty()) {
        Chunk &c = outgoing.first();
        const qint64 perByte = byteUs();
        // The start is fixed on the first visit: the later of the ready time and the end of the
        // previous chunk plus the gap, so a pause is counted on the simulated line, not from the
        // moment of the write.
        if (c.startUs < 0) {
            const qint64 start = qMax(c.readyUs, lastTxUs + c.gapUs);
            if (now < start)
                return start;
            c.startUs = start;
        }
        const int paced = int(c.bytes.size()) - c.tail;
        int target = int(c.bytes.size());
        if (perByte > 0) {
            // Bytes due by now, up to the paced ones: at 1041 µs per byte, 5000 µs after the start
            // gives 4. When all paced bytes are due, the stray tail goes out with them.
            target = int(qMin<qint64>(paced, (now - c.startUs) / perByte));
            if (target == paced)
                target = int(c.bytes.size());
        }
        if (target > c.sent) {
            const ssize_t n = ::write(master, c.bytes.constData() + c.sent, size_t(target - c.sent));
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) {
                    *blocked = true;
                    return -1;
                }
                // The terminal is gone; drop what cannot be sent.
                outgoing.clear();
                return -1;
            }
            c.sent += int(n);
        }
        // lastTxUs is the modelled end of the bytes sent so far, not the time of the write.
        lastTxUs = perByte > 0 ? c.startUs + qMin(c.sent, paced) * perByte : now;
        if (c.sent < c.bytes.size()) {
            // Fewer bytes written than were due means the terminal is full, so cycle() waits for
            // POLLOUT; otherwise the loop wakes when the next byte falls due.
            if (c.sent < target) {
                *blocked = true;
                return -1;
            }
            return c.startUs + (c.sent + 1) * perByte;
        }
        outgoing.removeFirst();
    }
    return -1;
}

void SimLoop::readLine(qint64 now)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            return;
        const qint64 perByte = byteUs();
        for (ssize_t i = 0; i < n; ++i) {
            // Each byte is due one byte time after the later of now and the previous byte: three
            // bytes read at once on an idle line become due at now + 1041, + 2082 and + 3123 µs.
            lastRxUs = perByte > 0 ? qMax(now, lastRxUs) + perByte : now;
            incoming.append({lastRxUs, buffer[i]});
        }
    }
}

void SimLoop::readConsole(qint64 now)
{
    char buffer[1024];
    // Reached only after ppoll reported the console ready, so this read does not wait.
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // End of input or a read error stops polling the console; without the feed option it also ends
    // the simulator.
    if (n <= 0) {
        consoleOpen = false;
        if (!options.feed)
            reader.quit = true; // the operator's input ended
        return;
    }
    consoleBuffer.append(buffer, n);
    qsizetype end;
    while ((end = consoleBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = consoleBuffer.left(end);
        consoleBuffer.remove(0, end + 1);
        // The dump file belongs to the loop, so this word is handled here and never reaches the
        // reader.
        if (line.simplified() == "dump") {
            printOut(writeDump() ? QByteArray("dumped\n") : QByteArray("no dump file (--dump)\n"));
            continue;
        }
        printOut(reader.console(line, now / 1000));
        // Lines after a quit are not handed on.
        if (reader.quit)
            return;
    }
    // A partial line of more than 4096 bytes is dropped instead of growing without bound.
    if (consoleBuffer.size() > 4096)
        consoleBuffer.clear();
}

bool SimLoop::writeDump()
{
    if (options.dump.isEmpty())
        return false;
    // Replaced whole, so that a reader of the file never sees half of it.
    QSaveFile file(options.dump);
    // When no temporary file can be made beside the target, QSaveFile writes the file in place
    // instead of failing.
    file.setDirectWriteFallback(true);
    if (file.open(QIODevice::WriteOnly) && file.write(reader.dump()) >= 0 && file.commit())
        return true;
    fprintf(stderr, "readersim: cannot write %s\n", qPrintable(options.dump));
    return false;
}

void SimLoop::finish()
{
    writeDump();
    if (!options.link.isEmpty()) {
        const QByteArray link = QFile::encodeName(options.link);
        char target[4096];
        // The link is removed only while it still points at this simulator's slave; readlink
        // leaves no NUL, so the length n bounds the comparison.
        const ssize_t n = readlink(link.constData(), target, sizeof target - 1);
        if (n > 0 && QByteArray(target, int(n)) == slavePath)
            ::unlink(link.constData());
    }
}

int SimLoop::run()
{
    QList<SimCard> loaded;
    // Cards are read before anything is opened: bad input gives 2, a failed setup 1.
    if (!loadCards(&loaded))
        return 2;
    if (!openFiles() || !openTerminal() || !catchSignals())
        return 1;

    // The slave path is the first line on standard output.
    printOut(slavePath + '\n');
    reader.onNotice = [](const QByteArray &line) { printOut(line + '\n'); };
    reader.setup(loaded);

    // The loop ends when the reader sets quit, a signal arrives or ppoll fails.
    while (!reader.quit && cycle()) {
    }

    finish();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
    return 0;
}

bool SimLoop::catchSignals()
{
    if (pipe(signalPipe) != 0)
        return false;
    setNonBlocking(signalPipe[0]);
    setNonBlocking(signalPipe[1]);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Writing to a closed standard output or pipe then fails with an error instead of killing the
    // simulator.
    signal(SIGPIPE, SIG_IGN);
    // Started in the background of an interactive shell: reading the console then fails instead of
    // stopping the simulator.
    signal(SIGTTIN, SIG_IGN);
    signal(SIGTTOU, SIG_IGN);
    return true;
}

bool SimLoop::cycle()
{
    qint64 now = nowUs();
    // Reader timers run before the new bytes are handed over.
    reader.tick(now / 1000);

    // Hand the bytes whose time has come to the reader.
    QByteArray arrived;
    // incoming is in due order because every stamp is at least the one before, so the bytes due
    // form its front and go to the reader together.
    while (!incoming.isEmpty() && incoming.first().first <= now)
        arrived += incoming.takeFirst().second;
    if (!arrived.isEmpty())
        queue(reader.receive(arrived, now / 1000), now);

    bool blocked = false;
    qint64 wake = sendDue(now, &blocked);
    // The wake time is the earliest of the three; -1 for all of them leaves wait null, and ppoll
    // waits without a limit.
    if (!incoming.isEmpty())
        wake = wake < 0 ? incoming.first().first : qMin(wake, incoming.first().first);
    if (reader.dueMs() >= 0) {
        const qint64 due = reader.dueMs() * 1000;
        wake = wake < 0 ? due : qMin(wake, due);
    }

    pollfd fds[3];
    // POLLOUT only while blocked; otherwise ppoll would return at once whenever the terminal can
    // take bytes.
    fds[0] = {master, short(POLLIN | (blocked ? POLLOUT : 0)), 0};
    fds[1] = {signalPipe[0], POLLIN, 0};
    // A negative descriptor is ignored by ppoll, so a closed console drops out of the wait.
    fds[2] = {consoleOpen ? STDIN_FILENO : -1, POLLIN, 0};
    timespec timeout;
    timespec *wait = nullptr;
    if (wake >= 0) {
        const qint64 us = qMax<qint64>(0, wake - now);
        timeout.tv_sec = time_t(us / 1000000);
        timeout.tv_nsec = long(us % 1000000) * 1000;
        wait = &timeout;
    }
    const int ready = ppoll(fds, 3, wait, nullptr);
    if (ready < 0 && errno != EINTR) {
        fprintf(stderr, "readersim: poll failed: %s\n", strerror(errno));
        return false;
    }
    // A time-out or an interruption: the next cycle sends, hands over or ticks whatever has come
    // due.
    if (ready <= 0)
        return true;
    now = nowUs();
    // A signal wins over other ready descriptors: the pipe is drained and the loop stops.
    if (fds[1].revents) {
        char drain[16];
        while (::read(signalPipe[0], drain, sizeof drain) > 0) {
        }
        return false;
    }
    if (fds[0].revents & POLLIN)
        readLine(now);
    if (fds[2].revents)
        readConsole(now);
    return true;
}
