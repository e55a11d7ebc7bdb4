#pragma once
// Bounds the calls a journal makes to its PostgreSQL server from the client's side. A server that stops
// answering (a stopped process, a hung machine) leaves the client library waiting in poll() for ever:
// statement_timeout is the server's own, and TCP keepalives do not run on a Unix socket. One background
// thread for the process watches the calls in flight; when one passes its deadline, or is interrupted
// from another thread, it shuts the call's socket down (shutdown(SHUT_RDWR)), and the client library
// returns at once with a broken connection.
//
//   JournalWatchdog::Watch watch;            // one per connection (Journal has one)
//   watch.arm(socket, 7000);                 // before a call: the connection's socket, the deadline
//   ... the call ...
//   if (watch.disarm() != JournalWatchdog::Cut::None)
//       ...                                  // it was cut: the connection is gone, make it again
//
// While armed, a watch keeps a duplicate of the socket: the call may close the client library's own
// descriptor (a failed connection is dropped), and a descriptor number that another file took over
// meanwhile must never be shut down. The thread starts at the first arm (a program that only uses
// SQLite never has it) and lives as long as the process. On systems other than Unix nothing is cut.

#include <QVariant>

#include <chrono>

class JournalWatchdog
{
public:
    enum class Cut {
        None,
        Deadline,  // the call passed its deadline
        Interrupt, // interrupt() was called
    };

    class Watch
    {
    public:
        Watch() = default;
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

        // The connection's thread. Watches a call on `socket` (-1: no connection yet, nothing to cut)
        // until `msecs` from now. Arming an armed watch again takes the new socket and starts the
        // deadline anew (a connection made again within the call). An interrupted watch cuts at once.
        void arm(int socket, qint64 msecs);
        // Ends the call: what cut it, if anything.
        Cut disarm();
        // What has cut the call in flight so far.
        Cut cut() const;
        bool isArmed() const { return m_armed; }

        // Any thread: cuts the call in flight now, and every later call as soon as it is armed.
        void interrupt();
        bool interrupted() const;

    private:
        friend class JournalWatchdog;
        using Clock = std::chrono::steady_clock;

        int m_socket = -1; // the duplicate, owned; -1: none
        Clock::time_point m_deadline;
        bool m_armed = false; // written by the connection's thread only, under the watchdog's lock
        Cut m_cut = Cut::None;
        bool m_interrupted = false;
    };

    // The socket of a connection of Qt's PostgreSQL driver (QSqlDriver::handle(), a PGconn*), through
    // PQsocket of the client library that the driver loaded; -1 when there is none.
    static int postgresSocket(const QVariant &driverHandle);

private:
    static void run();
    static void shutDown(Watch &watch, Cut why);
};
