#pragma once
// Desks side by side on one batch, for the tests and benchmarks that run several at once. Each desk is
// a process of its own (the test or benchmark program started again in a child mode), so that a desk
// can be killed for real: a worker with a JournalRecorder writes the batch's items onto the cards of
// the simulator it is given, pass after pass, until every item of the batch is done by one desk or
// another. Items another desk holds are tried again after a pause: a claim whose desk died is taken
// over once its lease has run out, unless that desk had begun a card: the number is unsure then, and
// left to a desk told to check cards (Setup::check). A pass that the journal stopped (the server went
// away) is followed by another once the journal answers again.
//
//   Parent:                                        The program's main():
//     DeskProcess a;                                 const int rc = DeskProcess::runChildIfAsked();
//     a.start({url, batchId, "desk-a", sim.path(),   if (rc >= 0) return rc;
//              2000});
//     QVERIFY(a.waitForEnd(120000));
//     a.report().cards, a.report().firstMs ...
//
// The child prints its report on standard output, one "key value" line each: "cards N" (cards this
// desk wrote), "passes N", "stops N" (passes the journal stopped), "first MS" (when its first card was
// started, ms since 1970), "last MS" (when its last card was done) and "claims MS MS ..." (the time of
// each claim); "error TEXT" when it failed.

#include <QProcess>
#include <QString>
#include <QStringList>

class DeskProcess
{
public:
    struct Setup
    {
        QString journal; // a JournalLocation text
        qint64 batch = 0;
        QString desk;
        QString port;           // the simulator's terminal
        qint64 leaseMs = 0;     // 0: the journal's default
        int timeoutMs = 300000; // the child gives up (exit 1) when the batch is not done by then
        // Unsure numbers: have their cards checked (the card lies on this desk's reader), rather than
        // leave them; a desk that leaves them is through once every other item is done.
        bool check = false;
        // When given: once its reader is online the desk says so (the file `go` + "." + desk + ".ready")
        // and begins its first pass only when the file `go` exists: desks started one after the other
        // begin together (DeskProcess::waitReady(), DeskProcess::go()).
        QString go = {};
    };

    struct Report
    {
        int cards = 0;
        int passes = 0;
        int stops = 0;
        qint64 firstMs = 0;
        qint64 lastMs = 0;
        QString error;
        QList<double> claimMs; // every claim the desk made, its whole transaction in milliseconds
    };

    DeskProcess() = default;
    ~DeskProcess();
    DeskProcess(const DeskProcess &) = delete;
    DeskProcess &operator=(const DeskProcess &) = delete;

    bool start(const Setup &setup);
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // SIGSTOP / SIGCONT / SIGKILL.
    bool freeze();
    bool thaw();
    bool kill();
    // Waits for the end; true when the child ended by itself with exit code 0.
    bool waitForEnd(int timeoutMs);
    // For desks started with Setup::go: waits until every desk of `setups` is ready (reader online),
    // then lets them all begin. False when one was not ready in time.
    static bool startTogether(const QList<Setup> &setups, int timeoutMs);
    // What the child printed (read after its end).
    Report report() const;
    QString output() const { return QString::fromLocal8Bit(m_output); }

    // In a program started by start(): runs the desk and returns its exit code; -1 in any other
    // process.
    static int runChildIfAsked();

private:
    QProcess m_process;
    QByteArray m_output;
};
