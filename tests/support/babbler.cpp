#include "tests/support/babbler.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace {
const char line[] = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
}

Babbler::Babbler(int periodMs, bool answerEsc) : period(periodMs), escAnswered(answerEsc)
{
}

Babbler::~Babbler()
{
    stop();
}

bool Babbler::start()
{
    stop();
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        ::close(master);
        master = -1;
        return false;
    }
    slavePath = QString::fromLocal8Bit(ptsname(master));
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    going = true;
    thread = std::thread([this] { loop(); });
    return true;
}

void Babbler::stop()
{
    going = false;
    if (thread.joinable())
        thread.join();
    if (master >= 0)
        ::close(master);
    master = -1;
}

void Babbler::loop()
{
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    // Without lines of its own the device only listens, in steps short enough to answer an ESC at once.
    const milliseconds step(period > 0 ? period : 5);
    auto next = Clock::now();
    char buffer[512];
    while (going) {
        const auto now = Clock::now();
        if (now >= next) {
            // While nobody has the terminal open, or its buffer is full, the line is lost: as on a wire.
            if (period > 0 && ::write(master, line, sizeof line - 1) > 0)
                ++sent;
            next = now + step;
        }
        const int waitMs = int(std::chrono::duration_cast<milliseconds>(next - Clock::now()).count());
        pollfd p{master, POLLIN, 0};
        const int ready = poll(&p, 1, waitMs > 0 ? waitMs : 0);
        ssize_t n = 0;
        if (ready > 0 && (p.revents & POLLIN))
            n = ::read(master, buffer, sizeof buffer);
        if (n > 0) {
            heard += long(n);
            for (ssize_t i = 0; escAnswered && i < n; ++i) {
                if (buffer[i] == 0x1B)
                    (void)!::write(master, "\x1a", 1);
            }
        } else if (ready > 0 && waitMs > 0) {
            // No program holds the terminal (the master reports a hang-up at once): wait out the step.
            std::this_thread::sleep_for(milliseconds(waitMs));
        }
    }
}
