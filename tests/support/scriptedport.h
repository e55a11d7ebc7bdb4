#pragma once
#include "reader/port.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <deque>

// A fake Port that plays a scripted reader, for tests of everything above the serial port.
//
// The script is a list of steps, consumed in order. Most steps expect one write and say what the
// "reader" answers to it; the answer is a list of pieces, each arriving after a pause (ms) counted
// from the write (first piece) or from the piece before:
//
//     ScriptedPort port;
//     port.expectEsc().answerSub();                                 // ESC -> SUB
//     port.expectCmd("VER").answer("VER 1.0\r\n\x1a");              // "VER\r\n" -> one piece
//     port.expect("CREAD h\r\n").answer("99,00,").answer("41,1234\x1a", 20);   // two pieces
//     port.expectAny().silence();                                   // any write, no answer
//     port.expectCmd("CATR").answer("99,0", 0).answer("6,41\x1a", 150);        // gap -> time-out
//
// Time is virtual: a read with time-out t whose next piece is due after a pause p < t returns that
// piece (with any pieces due right after it, pause 0) without waiting; when p >= t the read returns 0
// (a time-out) at once and the piece stays due p - t later. Reads that time out sleep about 1 ms for
// real so that polling loops do not spin. setRealTime(true) makes reads really sleep the pauses
// shorter than their time-out.
//
// Failures: a step can make its write report another count (writeReturns(3), writeReturns(-2)), or
// end its answer with a read failure (readFails(-2)). failNext(op, code) is a step of its own: the
// next call of that operation, once the script has reached the step, returns code instead of doing
// anything (open, close, speed, setSpeed, write, read, sendBreak, purge). failAlways(op, code) makes
// every call of op return code from then on (failAlways(op) with no code clears it).
//
// Calls that are not writes need no step: open/close/sendBreak succeed, purge drops every answer byte
// still due and returns 0, setSpeed returns the previous speed (9600 at the start), reads with
// nothing due time out.
//
// A write that does not match the next step, or that comes after the last step, is recorded in
// errors() with the write's bytes and the step expected; from then on the port is broken: every
// write and read returns -2, so the code under test stops instead of running on a wrong transcript.
// With setSilentEnd(true), writes after the last step are instead accepted without an answer and
// every read times out: the reader went quiet.
//
// Everything is recorded: each write (writes(), written()), the number of reads, purges, opens (with
// their names) and so on. All members lock one mutex, so the port may be used from a worker thread
// while the test thread looks at it. Build the script before the code under test starts using the
// port (the Step references returned by the builders are not meant to be used concurrently).
class ScriptedPort : public Port
{
public:
    enum Op { Open, Close, Speed, SetSpeed, Write, Read, SendBreak, Purge, OpCount };

    struct Piece
    {
        QByteArray bytes;
        unsigned pauseMs = 0;
        int readResult = 0; // non-zero: this "piece" is a read that returns this code
    };

    class Step
    {
    public:
        // One more answer piece, arriving pauseMs after the write or after the previous piece.
        Step &answer(const QByteArray &bytes, unsigned pauseMs = 0);
        // The reader's reply to ESC.
        Step &answerSub(unsigned pauseMs = 0);
        // No answer at all (the default; written out for readable scripts).
        Step &silence();
        // The write of this step reports `count` instead of the full length (less, or a failure code).
        Step &writeReturns(int count);
        // After the pieces so far (and their pauses), a read returns `code`.
        Step &readFails(int code = -2, unsigned pauseMs = 0);

    private:
        friend class ScriptedPort;
        enum Kind { Exact, Any, Fail } kind = Exact;
        QByteArray expected;
        QList<Piece> pieces;
        bool overrideWrite = false;
        int writeResult = 0;
        Op failOp = Open;
        int failCode = 0;
    };

    ScriptedPort() = default;

    // Script builders: a step that expects exactly these bytes; the line "command\r\n"; the ESC byte;
    // any write.
    Step &expect(const QByteArray &bytes);
    Step &expectCmd(const QByteArray &command);
    Step &expectEsc();
    Step &expectAny();
    // A step: the next call of op returns code.
    void failNext(Op op, int code);
    // Every call of op returns code (until failAlways(op) clears it).
    void failAlways(Op op, int code);
    void failAlways(Op op);
    // After the last step: accept writes without an answer and let every read time out.
    void setSilentEnd(bool on);
    // Really sleep the pauses that are shorter than a read's time-out.
    void setRealTime(bool on);

    // What happened.
    QList<QByteArray> writes() const; // each write's bytes, in order (failed ones included)
    QByteArray written() const;       // all of them joined
    int calls(Op op) const;           // how often op was called
    QStringList opened() const;       // the names given to open
    QStringList errors() const;       // unexpected writes, readable
    bool broken() const;              // an unexpected write happened
    bool atEnd() const;               // every step consumed and every answer byte read or purged
    int stepsLeft() const;
    bool isOpen() const;
    int currentSpeed() const;
    unsigned long long virtualMs() const; // virtual time that passed in reads

    // Readable form of bytes: printable as is, CR LF ESC SUB as <CR> <LF> <ESC> <SUB>, others as <xx>.
    static QString show(const QByteArray &bytes);

    int open(const QString &name) override;
    int close() override;
    int speed() override;
    int setSpeed(int baud) override;
    int write(const char *data, int length, unsigned timeoutMs) override;
    int read(char *buffer, int capacity, unsigned timeoutMs) override;
    int sendBreak(unsigned durationMs) override;
    int purge() override;

private:
    // With the mutex held: a forced result for op, if a failNext step is next or failAlways is set.
    bool forced(Op op, int *code);
    Step &add(Step::Kind kind, const QByteArray &bytes);

    mutable QMutex mutex;
    std::deque<Step> steps;
    std::deque<Piece> due;
    int always[OpCount] = {};
    bool hasAlways[OpCount] = {};
    int count[OpCount] = {};
    QList<QByteArray> writeLog;
    QStringList openLog;
    QStringList errorLog;
    int writeNo = 0;
    int stepNo = 0;
    bool isBroken = false;
    bool silentEnd = false;
    bool realTime = false;
    bool portOpen = false;
    int baud = 9600;
    unsigned long long clock = 0;
};
