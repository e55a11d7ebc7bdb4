#include "journal/journalwatchdog.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The watchdog's state, one for the process. Every field of every Watch that the thread reads or
// writes is guarded by `mutex`.
struct State
{
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<JournalWatchdog::Watch *> armed;
    // When the thread looks next (max: it waits to be woken); an earlier deadline wakes it.
    Clock::time_point next = Clock::time_point::max();
    bool started = false;
};

// Never destroyed: a Journal destroyed late in the program's exit may still disarm its watch.
State &state()
{
    static State *s = new State;
    return *s;
}

int duplicate(int socket)
{
#ifdef Q_OS_UNIX
    // Close-on-exec: a program started meanwhile must not keep the connection open.
    return socket >= 0 ? ::fcntl(socket, F_DUPFD_CLOEXEC, 0) : -1;
#else
    Q_UNUSED(socket);
    return -1;
#endif
}

void closeSocket(int socket)
{
#ifdef Q_OS_UNIX
    if (socket >= 0)
        ::close(socket);
#else
    Q_UNUSED(socket);
#endif
}

} // namespace

// Called with the lock held.
void JournalWatchdog::shutDown(Watch &watch, Cut why)
{
    if (watch.m_cut != Cut::None || watch.m_socket < 0)
        return;
#ifdef Q_OS_UNIX
    ::shutdown(watch.m_socket, SHUT_RDWR);
#endif
    watch.m_cut = why;
}

void JournalWatchdog::run()
{
    State &s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        for (Watch *w : s.armed) {
            if (w->m_deadline <= now) {
                // Without a socket (the connection is being made, which connect_timeout bounds) there
                // is nothing to cut; the deadline starts anew once the socket is there.
                shutDown(*w, Cut::Deadline);
                w->m_deadline = Clock::time_point::max();
            } else {
                next = std::min(next, w->m_deadline);
            }
        }
        s.next = next;
        if (next == Clock::time_point::max())
            s.wake.wait(lock);
        else
            s.wake.wait_until(lock, next);
    }
}

JournalWatchdog::Watch::~Watch()
{
    if (m_armed)
        disarm();
}

void JournalWatchdog::Watch::arm(int socket, qint64 msecs)
{
    const int copy = duplicate(socket);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max<qint64>(msecs, 0));
    State &s = state();
    int old = -1;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.started) {
            std::thread(&JournalWatchdog::run).detach();
            s.started = true;
        }
        if (!m_armed) {
            s.armed.push_back(this);
            m_armed = true;
            m_cut = Cut::None;
        }
        old = m_socket;
        m_socket = copy;
        m_deadline = deadline;
        if (m_interrupted)
            shutDown(*this, Cut::Interrupt);
        if (deadline < s.next) {
            s.next = deadline;
            s.wake.notify_one();
        }
    }
    closeSocket(old);
}

JournalWatchdog::Cut JournalWatchdog::Watch::disarm()
{
    if (!m_armed)
        return Cut::None;
    State &s = state();
    Cut was = Cut::None;
    int old = -1;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.armed.erase(std::remove(s.armed.begin(), s.armed.end(), this), s.armed.end());
        m_armed = false;
        was = m_cut;
        m_cut = Cut::None;
        old = m_socket;
        m_socket = -1;
    }
    closeSocket(old);
    return was;
}

JournalWatchdog::Cut JournalWatchdog::Watch::cut() const
{
    if (!m_armed)
        return Cut::None;
    std::lock_guard<std::mutex> lock(state().mutex);
    return m_cut;
}

void JournalWatchdog::Watch::interrupt()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    m_interrupted = true;
    if (m_armed)
        JournalWatchdog::shutDown(*this, Cut::Interrupt);
}

bool JournalWatchdog::Watch::interrupted() const
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return m_interrupted;
}

int JournalWatchdog::postgresSocket(const QVariant &driverHandle)
{
#ifdef Q_OS_UNIX
    // Qt 6 names the type after the struct behind libpq's typedef; Qt 5 named it after the typedef.
    const char *type = driverHandle.typeName();
    if (!driverHandle.isValid() || (qstrcmp(type, "pg_conn*") != 0 && qstrcmp(type, "PGconn*") != 0))
        return -1;
    void *connection = *static_cast<void *const *>(driverHandle.constData());
    if (!connection)
        return -1;
    using Socket = int (*)(const void *);
    static std::atomic<Socket> pqSocket{nullptr};
    Socket socketOf = pqSocket.load();
    if (!socketOf) {
        // The client library that the driver plugin brought in; the program does not link it, so that
        // a desk on SQLite needs none. Its handle stays open: the function must stay where it is.
        void *library = ::dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            return -1;
        socketOf = reinterpret_cast<Socket>(::dlsym(library, "PQsocket"));
        if (!socketOf) {
            ::dlclose(library);
            return -1;
        }
        pqSocket.store(socketOf);
    }
    return socketOf(connection);
#else
    Q_UNUSED(driverHandle);
    return -1;
#endif
}
