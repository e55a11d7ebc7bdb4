#pragma once
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the reader simulator (readersim, path KESTO_READERSIM) for a test.
//
//   SimProcess sim;
//   QVERIFY(sim.start({"--cards", "hitag2:3", "--feed", "--pause", "50"}));
//   port.open(sim.path());                 // the pseudo-terminal's slave, e.g. /dev/pts/4
//   ... drive the program or the worker against it ...
//   QCOMPARE(sim.stop(), 0);               // SIGTERM, waits; 0 is a clean exit
//   const QList<SimProcess::Card> cards = sim.dump();
//   QCOMPARE(cards[0].pages[4], 0xFF800000u);
//
// start() adds "--dump" and "--transcript" with files in a temporary directory of its own (unless the
// options name them), sends standard output and standard error to files there, and waits for the
// terminal's path on the first output line. Standard input stays open for console() lines ("place",
// "remove", "list", "show", "quit"); without --feed the simulator ends when it is closed.
//
// Dump lines, one card per line: "hitag2 1A2B3C4D P0 P1 P2 P3 P4 P5 P6 P7" (serial, then each page as 8
// hex digits), "hitags ..." the same, "em4100 00A1B2C3D4" and "em4100b 00A1B2C3D4" (the 40-bit id, no
// pages); SimCard reads and writes them. The dump is written when the simulator exits.
//
// Transcript lines, as they happen: "> COMMAND" received (without CR LF; ESC as "<ESC>"), "< ANSWER"
// sent (the text before CR LF SUB; "<SUB>" for the answer to ESC), "! drop", "! garble", "! noise N",
// "! split A,B", "! tear PAGE old|new", "! ignored" for the faults, and "# laid TYPE SERIAL" /
// "# taken away TYPE SERIAL" when cards come and go. Non-printable bytes appear as \xNN.
class SimProcess
{
public:
    struct Card
    {
        QByteArray type; // "hitag2", "hitags", "em4100", "em4100b"
        quint64 serial = 0;
        QList<quint32> pages;
    };
    struct Line
    {
        char kind = 0;   // '>', '<', '!', '#'
        QByteArray text; // after the kind and its space
    };

    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // Starts the simulator with these options; true once it printed its terminal path.
    bool start(const QStringList &options = QStringList(), int timeoutMs = 10000);
    // The slave path of its pseudo-terminal.
    QString path() const { return ptyPath; }
    bool running() const;
    // One console line (LF added).
    bool console(const QByteArray &line);
    // Closes the console input.
    void closeConsole();
    // Sends SIGTERM (unless it has ended already) and waits. The exit code; -1 for a crash or a hang
    // (then the process is killed). The bound is generous: a sanitizer build on a busy machine takes
    // seconds to end the simulator and check it for leaks.
    int stop(int timeoutMs = 30000);
    // Sends SIGINT.
    bool interrupt();
    // Freezes the simulator (SIGSTOP): its terminal stays open but nothing answers; thaw() (SIGCONT)
    // lets it go on. stop() thaws a frozen simulator first.
    bool freeze();
    bool thaw();
    // Waits for the simulator to end by itself; the exit code as for stop(), -2 while it still runs.
    int wait(int timeoutMs = 10000);

    QString dumpPath() const { return dumpFile; }
    QString transcriptPath() const { return transcriptFile; }
    // The dump file, read after the simulator ended.
    QList<Card> dump(bool *ok = nullptr) const;
    // Has the running simulator write its dump file now (console "dump") and reads it.
    QList<Card> dumpNow(bool *ok = nullptr, int timeoutMs = 10000);
    // The transcript so far.
    QList<Line> transcript() const;
    // The "> " lines of the transcript (the commands received).
    QList<QByteArray> commands() const;
    // The "< " lines (answers sent).
    QList<QByteArray> answers() const;
    QByteArray output() const;
    QByteArray errors() const;

    static QList<Card> parseDump(const QByteArray &text, bool *ok = nullptr);
    static QList<Line> parseTranscript(const QByteArray &text);

private:
    QTemporaryDir dir;
    QProcess *process = nullptr;
    QString ptyPath;
    QString dumpFile;
    QString transcriptFile;
    int exitCode = -2;
    bool frozen = false; // by freeze(), until thaw()
};
