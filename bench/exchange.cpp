// Cost of one reader command exchange through ComPort and Proto, against the floor of this machine.
//
// Two pseudo-terminal pairs, each with a responder thread on its master that answers every command
// line at once with a 10-character answer and SUB. Through the first pair, Proto::cmd("VER") runs over
// ComPort; through the second, a bare loop does the same exchange with tcflush, write, poll and read on
// a raw file descriptor. The two kinds of exchange alternate, so both see the same load. Prints the
// median time per exchange of each and their ratio.
//
// Usage: bench_exchange [exchanges]   (default 2000)

#include "reader/comport.h"
#include "reader/proto.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

const char Answer[] = "KDR 1.00\r\n\x1a"; // 10 characters and SUB
const int AnswerLength = 11;

struct Responder
{
    int master = -1;
    char slave[256] = {};
    std::atomic<bool> stop{false};
    std::thread thread;

    bool start()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return false;
        std::snprintf(slave, sizeof slave, "%s", ptsname(master));
        thread = std::thread([this] { run(); });
        return true;
    }

    void run()
    {
        char buf[512];
        int have = 0;
        while (!stop.load()) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(master, buf + have, sizeof buf - size_t(have));
            if (n <= 0) {
                // No slave open (yet or any more): wait a little and look again.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            have += int(n);
            // Answer every complete line; keep a partial one.
            for (;;) {
                char *end = static_cast<char *>(memmem(buf, size_t(have), "\r\n", 2));
                if (!end)
                    break;
                if (::write(master, Answer, AnswerLength) != AnswerLength)
                    return;
                const int used = int(end + 2 - buf);
                std::memmove(buf, buf + used, size_t(have - used));
                have -= used;
            }
            if (have == int(sizeof buf))
                have = 0;
        }
    }

    void finish()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        if (master >= 0)
            ::close(master);
    }
};

// The floor: the same exchange with plain system calls on a raw line.
struct BareClient
{
    int fd = -1;

    bool open(const char *path)
    {
        fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return false;
        termios t{};
        if (tcgetattr(fd, &t) != 0)
            return false;
        cfmakeraw(&t);
        cfsetspeed(&t, B19200);
        return tcsetattr(fd, TCSANOW, &t) == 0;
    }

    int exchange(char *answer, int capacity)
    {
        tcflush(fd, TCIOFLUSH);
        if (::write(fd, "VER\r\n", 5) != 5)
            return -5;
        int length = 0;
        char buf[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                return 0;
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                return -6;
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] == 0x1a) {
                    answer[length] = 0;
                    return length;
                }
                if (length < capacity - 1)
                    answer[length++] = buf[i];
            }
        }
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    Responder forPort, forBare;
    if (!forPort.start() || !forBare.start()) {
        std::fprintf(stderr, "exchange: cannot make pseudo-terminals\n");
        return 2;
    }
    ComPort port;
    Proto proto(port);
    BareClient bare;
    if (port.open(QString::fromLocal8Bit(forPort.slave)) != 0 || port.setSpeed(19200) < 0
        || !bare.open(forBare.slave)) {
        std::fprintf(stderr, "exchange: cannot open the pseudo-terminals\n");
        return 2;
    }

    std::vector<double> portTimes, bareTimes;
    portTimes.reserve(size_t(n));
    bareTimes.reserve(size_t(n));
    char answer[1024];
    int failures = 0;
    const int warmUp = 20;
    for (int i = -warmUp; i < n; ++i) {
        auto t0 = Clock::now();
        const int a = proto.cmd("VER", answer, sizeof answer);
        auto t1 = Clock::now();
        const int b = bare.exchange(answer, sizeof answer);
        auto t2 = Clock::now();
        if (a != 10 || b != 10)
            ++failures;
        if (i >= 0) {
            portTimes.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            bareTimes.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        }
    }
    port.close();
    ::close(bare.fd);
    forPort.finish();
    forBare.finish();

    const double p = median(portTimes), b = median(bareTimes);
    const double ratio = p / b;
    std::printf("exchange: %d exchanges, 10-character answer\n", n);
    std::printf("  ComPort + Proto::cmd : median %8.1f us per exchange\n", p);
    std::printf("  bare poll/read/write : median %8.1f us per exchange\n", b);
    std::printf("  ratio %.2f (target <= 1.5): %s\n", ratio, ratio <= 1.5 ? "met" : "MISSED");
    if (failures)
        std::printf("  %d exchanges without the expected answer\n", failures);
    return failures ? 1 : 0;
}
