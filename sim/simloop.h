#pragma once
#include "sim/simoptions.h"
#include "sim/simreader.h"

#include <QByteArray>
#include <QList>
#include <cstdio>

// The program around SimReader: the pseudo-terminal master, byte pacing, the console on standard
// input, the transcript and dump files, the symbolic link and the signals that end it.
//
// The master is opened with posix_openpt, grantpt and unlockpt; the slave's line settings are never
// changed. The simulator keeps a descriptor of the slave open itself, so that the master does not see
// a hang-up while no program has the slave open.
class SimLoop
{
public:
    explicit SimLoop(const SimOptions &options);
    ~SimLoop();

    // Runs until SIGINT/SIGTERM, "quit", or the end of standard input without --feed.
    // 0 clean exit; 1 the terminal or a file could not be set up; 2 a bad --load file.
    int run();

private:
    struct Chunk
    {
        QByteArray bytes;
        qint64 readyUs = 0; // not before this time
        qint64 gapUs = 0;   // idle time after the previous chunk's last byte
        qint64 startUs = -1;
        int sent = 0;
        int tail = 0; // stray bytes at the end, written in the same write as the byte before them
    };

    bool openTerminal();
    bool openFiles();
    bool loadCards(QList<SimCard> *cards);
    // Sends SIGINT and SIGTERM through the self-pipe, so that the loop's poll wakes and the run ends.
    bool catchSignals();
    // One turn of the loop: bytes due to the reader, answers due to the line, then a wait for the line,
    // a signal or the console. False when the run is to end.
    bool cycle();
    void queue(const QList<SimReader::Output> &outputs, qint64 nowUs);
    // Writes what is due; returns the time of the next byte to send, or -1.
    qint64 sendDue(qint64 nowUs, bool *blocked);
    void readLine(qint64 nowUs);
    void readConsole(qint64 nowUs);
    void finish();
    // Writes every card's pages to the --dump file now (console "dump", and at the end); false without one.
    bool writeDump();
    qint64 byteUs() const;

    SimOptions options;
    SimReader reader;
    int master = -1;
    int slave = -1;
    QByteArray slavePath;
    FILE *transcript = nullptr;
    bool consoleOpen = true;
    QByteArray consoleBuffer;
    QList<QPair<qint64, char>> incoming; // bytes with the time their last bit arrives (--baud)
    qint64 lastRxUs = 0;
    QList<Chunk> outgoing;
    qint64 lastTxUs = 0;
};
