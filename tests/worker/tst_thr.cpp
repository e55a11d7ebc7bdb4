// The card worker over a scripted reader: each row is a transcript of the reader's side (the script
// fails the row on any command out of order), the events the window gets, the exact debug lines and the
// pauses the worker takes; with a production record, also its calls and where in the transcript each
// came.

#include <QtTest>

#include <functional>

#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "journal/journalexport.h"
#include "writer/journalrecorder.h"
#include "tests/support/debugcollector.h"
#include "tests/support/eventrecorder.h"
#include "tests/support/scriptedport.h"
#include "tests/support/testjournal.h"
#include "tests/support/testthr.h"
#include "worker/cardrecorder.h"
#include "worker/thr.h"

using SP = ScriptedPort;
using Script = std::function<void(SP &)>;
// Runs in the worker thread at each pause (ms, index of the pause in the run).
using Hook = std::function<void(Thr &, unsigned, int)>;
using Cards = QList<Thr::Card>;
using Pauses = QList<unsigned>;

// One run of the worker over a scripted reader, and what it must yield.
struct Row
{
    // Data tag of the row; it must be unique within its test.
    QByteArray name;
    Script script;        // the reader's side
    QStringList events;   // the events the receiver gets
    QStringList debug;    // the debug lines
    // Compared with TestThr::pauses(), the pauses the worker asked for, in order.
    Pauses pauses = {};   // the pauses the worker takes
    // Handed over through beginWriting when writing is set, or otherwise through setCards.
    Cards cards = {};     // the card list handed over
    bool writing = false; // writing is on when the run starts (else a hook may switch it on)
    // Passed to beginWriting; it changes the configuration value the scripts expect to be written
    // (page 1 on HITAG S, page 3 on HITAG 2).
    bool lock = false;
    // Passed to setAntiRepeat: when on, the card written last stays refused for the rest of the
    // pass, not only until it leaves the field.
    bool antiRepeat = false;
    // Runs at each pause in the worker thread; rows use it to press Skip, stop the run, or switch
    // writing on or off.
    Hook hook = {};
    // When given: every evtCard with what it says of the card (EventRecorder::cards).
    QStringList cardEvents = {};
    // When given, the pass has a production record (FakeRecorder): the calls it must get, and what it
    // answers to a call (by the call's text) instead of yes.
    QStringList journal = {};
    // Exact call texts, without the " after ..." suffix, mapped to the answer FakeRecorder gives.
    QHash<QString, QString> answers = {};
};

// Lets Script, Cards and Row be QTest data columns.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(Cards)
Q_DECLARE_METATYPE(Row)

namespace {

// Status answers of the scripted reader: OK is plain success and NOCARD is what a probe or read
// gives when no card is present.
const QByteArray OK = "00,00,01";
const QByteArray NOCARD = "00,00,02";
const char *VERSION = "VER 1.00 readersim 1.0";

// One expected command answered with the given text and the terminator the worker reads up to; any
// other command at this point fails the row.
void cmd(SP &p, const QByteArray &command, const QByteArray &answer)
{
    p.expectCmd(command).answer(answer + "\r\n\x1a");
}

// The command is expected, but the reader never answers; the worker reports this as "Msg 0
// TIMEOUT" in the rows that use it.
void quiet(SP &p, const QByteArray &command)
{
    p.expectCmd(command).silence();
}

// Three ESCs answered with SUB raise the link count step by step (the "on=1", "on=2" and "device
// online" debug lines); then VER, whose text after the version word becomes the DevOnline event,
// and the lamp setting that follows.
void online(SP &p)
{
    for (int i = 0; i < 3; ++i)
        p.expectEsc().answerSub();
    cmd(p, "VER", VERSION);
    cmd(p, "LED 3C4C5C6S", OK);
}

// One online cycle up to the card read.
void cycle(SP &p, bool link, const QByteArray &read)
{
    p.expectEsc().answerSub();
    cmd(p, "LED 3S4C5C", OK);
    if (link)
        cmd(p, "CLINK 0x100", OK);
    cmd(p, "CREAD h", read);
}

// The reader's lamp blink and beep for a card number of the first form.
void readAck(SP &p)
{
    cmd(p, "LED 3C", OK);
    cmd(p, "SOUND 4000, 5", OK);
    cmd(p, "LED 3S", OK);
}

// The port fails at the next ESC: the run ends.
void portEnd(SP &p)
{
    p.expectEsc().writeReturns(-2);
    cmd(p, "LED 3C4C5C6S", OK);
}

// A page write followed by its read-back, which echoes the page number and the value written.
void page(SP &p, int n, const QByteArray &value)
{
    cmd(p, "CWRITE " + QByteArray::number(n) + "," + value, OK);
    cmd(p, "CREAD " + QByteArray::number(n), "99,04,41,0" + QByteArray::number(n) + "," + value);
}

// The HITAG S path: link mode, the serial from CATR, then selection by that serial.
void hitagS(SP &p, const QByteArray &uid)
{
    cmd(p, "CLINK 0x0101", OK);
    cmd(p, "CATR", "99,06,41," + uid);
    cmd(p, "CSELECT " + uid, "99,06,41," + uid);
}

// The serial of a HITAG 2 card is read twice.
void hitag2(SP &p, const QByteArray &uid)
{
    cmd(p, "CLINK 0x0102", OK);
    cmd(p, "CSELECT 5E21A7C3", "99,06,41," + uid);
    cmd(p, "CSELECT 5E21A7C3", "99,06,41," + uid);
}

// Page 1 is read twice (the two reads agree), then written and read back.
void pageOne(SP &p, const QByteArray &old, const QByteArray &value)
{
    cmd(p, "CREAD 1", "99,04,41,01," + old);
    cmd(p, "CREAD 1", "99,04,41,01," + old);
    cmd(p, "CWRITE 1," + value, OK);
    cmd(p, "CREAD 1", "99,04,41,01," + value);
}

// Page 1 read twice with the same value.
void readOne(SP &p, const QByteArray &value)
{
    cmd(p, "CREAD 1", "99,04,41,01," + value);
    cmd(p, "CREAD 1", "99,04,41,01," + value);
}

// The beep that ends a successfully written card.
void done(SP &p)
{
    cmd(p, "SOUND 4000, 5", OK);
}

// The HITAG S probe finds nothing; the low beep follows.
void noCardS(SP &p)
{
    cmd(p, "CLINK 0x0101", OK);
    cmd(p, "CATR", NOCARD);
    cmd(p, "SOUND 1000, 1", OK);
}

// The same for the HITAG 2 probe.
void noCard2(SP &p)
{
    cmd(p, "CLINK 0x0102", OK);
    cmd(p, "CSELECT 5E21A7C3", NOCARD);
    cmd(p, "SOUND 1000, 1", OK);
}

// Number 12345 as code pages.
const QByteArray P4 = "FF800000";
const QByteArray P5 = "00601A52";

// A HITAG S card written completely with number 12345, page 1 read as 12345678.
void writeS(SP &p, const QByteArray &uid, bool lock = false)
{
    hitagS(p, uid);
    page(p, 4, P4);
    page(p, 5, P5);
    pageOne(p, "12345678", lock ? "12268078" : "12240078");
    done(p);
}

// A HITAG 2 card written completely with number 12345 (found in mode 1).
void write2(SP &p, const QByteArray &uid, bool lock = false)
{
    hitag2(p, uid);
    page(p, 4, P4);
    page(p, 5, P5);
    page(p, 3, lock ? "C97B34C3" : "944A82C3");
    done(p);
}

// Start of a writing pass: the reader goes online, one read cycle finds no card, then "LED 3C4S"
// is sent. FakeRecorder notes the first claims "after LED 3C4S".
void passStart(SP &p)
{
    online(p);
    cycle(p, true, NOCARD);
    cmd(p, "LED 3C4S", OK);
}

// "LED 4C" closes the pass before the port fails.
void passEnd(SP &p)
{
    cmd(p, "LED 4C", OK);
    portEnd(p);
}

// Event, debug and event lines that open and close most runs; rows build their full lists around
// them.
const QStringList evStart = {"DevWait", "DevOnline readersim 1.0"};
const QStringList evEnd = {"ListDone", "PortErr", "End"};
const QStringList dbgStart = {"Thr::run()", "Thr::run() on=1 (+)", "Thr::run() on=2 (+)",
                              "Thr::run() device online"};
const QStringList dbgEnd = {"Thr::run() ERR proto.esc()", "Thr::run() end"};

// The two events that start an item: the number as given, then status 1 for its handle.
QStringList card(const QString &number, int handle)
{
    return {QStringLiteral("Msg 0 %1...").arg(number), QStringLiteral("Card 1 #%1").arg(handle)};
}

// A list of one item, handle 11, number 12345 by default.
Cards one(const QString &number = QStringLiteral("12345"))
{
    return {{11, number}};
}

// n pauses of ms each.
Pauses times(unsigned ms, int n)
{
    return Pauses(n, ms);
}

// A production record that notes each call together with the command the reader got last before it
// ("claim #11 12345 after LED 3C4S"), and answers as told by the call's text: "fail TEXT" (the record
// failed with that error), "lost DESK", "taken DESK", "done DESK", "unsure SERIAL" (the number may be
// on that card), "check SERIAL" (claimed, that card to be checked first), "held NUMBER HANDLE" (the
// card held that number, for that list item), "kept NUMBER" (the card holds that done number of the
// batch: refused); anything else is yes. The claim is confirmed silently, unless the answers name the
// confirmation with the command before it ("confirm #11 after CSELECT 1A2B3C4D"): then it is noted and
// answered like the others.
class FakeRecorder : public CardRecorder
{
public:
    // Keeps a reference to the scripted port so that each call can be tagged with the last command
    // written before it.
    FakeRecorder(const SP &port, const QHash<QString, QString> &answers) : port(port), answers(answers) {}

    // Copied under the mutex, because the worker thread appends to the log while the test may read
    // it.
    QStringList calls() const
    {
        QMutexLocker lock(&mutex);
        return log;
    }

    void setReader(const QString &name, const QString &version) override
    {
        note(QStringLiteral("reader %1 %2").arg(name, version));
    }
    // The answer's prefix chooses the claim status, and the rest is its payload. "unsure" and
    // "check" carry a serial parsed as hex, and "unsure" always names desk-x.
    Claim claim(quint64 handle, const QString &number) override
    {
        const QString a = note(QStringLiteral("claim #%1 %2").arg(handle).arg(number));
        if (a.startsWith(QLatin1String("fail ")))
            return {Claim::Failed, QString(), a.mid(5)};
        if (a.startsWith(QLatin1String("taken ")))
            return {Claim::TakenBy, a.mid(6), QString()};
        if (a.startsWith(QLatin1String("done ")))
            return {Claim::DoneBy, a.mid(5), QString()};
        if (a.startsWith(QLatin1String("unsure ")))
            return {Claim::Unsure, QStringLiteral("desk-x"), QString(), a.mid(7).toUInt(nullptr, 16)};
        if (a.startsWith(QLatin1String("check ")))
            return {Claim::Claimed, QString(), QString(), a.mid(6).toUInt(nullptr, 16)};
        return {Claim::Claimed, QString(), QString()};
    }
    // Unlike other calls, a confirmation is logged and answered only when the answers hold its
    // full text including the "after" part; otherwise it returns a default Result and leaves no
    // trace in calls().
    Result confirm(quint64 handle) override
    {
        const QList<QByteArray> writes = port.writes();
        const QString call = QStringLiteral("confirm #%1 after %2")
                                 .arg(handle)
                                 .arg(writes.isEmpty() ? QString() : QString::fromLatin1(writes.last().trimmed()));
        if (!answers.contains(call))
            return {};
        QMutexLocker lock(&mutex);
        log.append(call);
        return result(answers.value(call));
    }
    // Verdict and kind are written out by name, with "-" for an empty kind, so rows can compare
    // the call as text.
    Result settle(quint64 handle, Verdict verdict, const Card &card) override
    {
        static const char *const names[] = {"Held", "Free", "NotAtHand"};
        return result(note(QStringLiteral("settle #%1 %2 %3 %4%5")
                               .arg(handle)
                               .arg(QLatin1String(names[int(verdict)]), hex(card.serial),
                                    card.kind.isEmpty() ? QStringLiteral("-") : card.kind,
                                    card.locked ? QStringLiteral(" locked") : QString())));
    }
    // "held NUMBER HANDLE" fills in what the card held before, leaving the write allowed. "kept
    // NUMBER" sets refused and names the number. Both give a plain Result, because result() only
    // reacts to "fail" and "lost".
    Begin beginWrite(quint64 handle, quint32 serial, const QString &kind, bool) override
    {
        const QString a = note(QStringLiteral("begin #%1 %2 %3").arg(handle).arg(hex(serial), kind));
        Begin b;
        b.result = result(a);
        if (a.startsWith(QLatin1String("held "))) {
            const QStringList parts = a.split(u' ');
            b.previous.held = true;
            b.previous.number = parts.value(1);
            b.previous.handle = parts.value(2).toULongLong();
        }
        if (a.startsWith(QLatin1String("kept "))) {
            b.refused = true;
            b.previous.held = true;
            b.previous.number = a.mid(5);
        }
        return b;
    }
    // The outcome names are indexed by the enum value, so their order must follow Outcome.
    Result finish(quint64 handle, Outcome outcome, const Card &card) override
    {
        static const char *const names[] = {"Done", "Error", "Skipped", "Refused", "Invalid"};
        return result(note(QStringLiteral("finish #%1 %2 %3 %4%5")
                               .arg(handle)
                               .arg(QLatin1String(names[int(outcome)]), hex(card.serial),
                                    card.kind.isEmpty() ? QStringLiteral("-") : card.kind,
                                    card.locked ? QStringLiteral(" locked") : QString())));
    }
    void endPass() override { note(QStringLiteral("endPass")); }

private:
    static QString hex(quint32 v) { return QString::asprintf("%08X", v); }
    // "fail TEXT" gives a failed Result carrying TEXT. "lost DESK" gives a failed Result with a
    // fixed message, its third field set and DESK as the last. Anything else gives a default
    // Result.
    static Result result(const QString &a)
    {
        if (a.startsWith(QLatin1String("fail ")))
            return {false, a.mid(5), false, QString()};
        if (a.startsWith(QLatin1String("lost ")))
            return {false, QStringLiteral("journal error: lost"), true, a.mid(5)};
        return {};
    }
    // The port's writes are read before the lock is taken. The log entry gets " after " and the
    // last command, trimmed, but the answer is looked up by the bare call text, so answers need no
    // command.
    QString note(const QString &call)
    {
        const QList<QByteArray> writes = port.writes();
        QMutexLocker lock(&mutex);
        log.append(writes.isEmpty()
                       ? call
                       : call + QStringLiteral(" after ") + QString::fromLatin1(writes.last().trimmed()));
        return answers.value(call);
    }

    // A reference only: the Rig that owns the port must outlive every call.
    const SP &port;
    const QHash<QString, QString> answers;
    mutable QMutex mutex;
    QStringList log;
};

// Keeps the worker alive until the test is done with it.
struct Rig
{
    DebugCollector debug;
    SP port;
    EventRecorder events;
    // The worker reports to the event recorder and talks to the scripted port.
    TestThr thr{&events, &port};
};

} // namespace

class TstThr : public QObject
{
    Q_OBJECT

private slots:
    // Opening the port and finding the reader.
    void opening_data();
    // Each row test runs checkRun, which fetches the Row from the matching _data function.
    void opening() { checkRun(); }
    // The read forms: what the reader answers to "CREAD h" and what follows.
    void reading_data();
    void reading() { checkRun(); }
    // A card of each kind written, locked and not.
    void kinds_data();
    void kinds() { checkRun(); }
    // Card numbers: the code written for them, and those that cannot be written.
    void numbers_data();
    void numbers() { checkRun(); }
    // Waiting for a card, and how an item ends when it is skipped or writing or the run stops.
    void waiting_data();
    void waiting() { checkRun(); }
    // The card written last is refused for the next number.
    void antiRepeat_data();
    void antiRepeat() { checkRun(); }
    // Failed page writes and checks, pages 4 and 5 and the configuration page.
    void pageFailures_data();
    void pageFailures() { checkRun(); }
    // Refusals while finding the card.
    void finding_data();
    void finding() { checkRun(); }
    // The production record: claims, the "writing" row before the first page write, the outcome before
    // the card is reported done, and what the worker does when the record says no.
    void journal_data();
    void journal() { checkRun(); }
    // Every outcome the worker records reaches the journal's export with its card's serial and kind.
    void recordedOutcomes();
    // A journal file removed while the worker waits for a card: the card found next is not written.
    void vanishedJournal();

    // Unlike the row tests, these start and stop the worker directly and check how long stop()
    // takes.
    void stopIsPrompt_data();
    void stopIsPrompt();
    void startStopsTheRunningOne();
    void stopWithoutRun();

private:
    // Adds a row under its name as data tag.
    static void addRun(const Row &row);
    // Runs one Row and compares everything it yields.
    static void checkRun();
};

void TstThr::addRun(const Row &row)
{
    QTest::newRow(row.name.constData()) << row;
}

void TstThr::opening_data()
{
    QTest::addColumn<Row>("row");
    // Rows about opening the port and bringing the reader online.
    addRun({.name = "port open fails",
            .script =
                [](SP &p) {
                    // The open fails, so no ESC is sent and only the closing lamp command follows.
                    p.failNext(SP::Open, -2);
                    cmd(p, "LED 3C4C5C6S", OK);
                },
            .events = {"PortOpenErr", "End"},
            .debug = {"Thr::run()", "Thr::run() ERR port open", "Thr::run() end"}});
    addRun({.name = "port speed fails",
            .script =
                [](SP &p) {
                    // The port opens but setting its speed fails, which ends the run as well.
                    p.failNext(SP::SetSpeed, -2);
                    cmd(p, "LED 3C4C5C6S", OK);
                },
            .events = {"PortSpeedErr", "End"},
            .debug = {"Thr::run()", "Thr::run() ERR set port speed", "Thr::run() end"}});
    // No ESC is ever answered: the worker keeps asking, pausing 100 each time, until the port
    // fails.
    addRun({.name = "silent reader, then the port fails",
            .script =
                [](SP &p) {
                    for (int i = 0; i < 3; ++i)
                        p.expectEsc().silence();
                    portEnd(p);
                },
            .events = {"DevWait", "PortErr", "End"},
            .debug = QStringList{"Thr::run()"} + dbgEnd,
            .pauses = times(100, 30)});
    // Once online, three missed ESCs step the count down again and mark the reader offline; the
    // lamp command that follows goes unanswered too.
    addRun({.name = "online after three ESCs, offline after three misses",
            .script =
                [](SP &p) {
                    online(p);
                    cycle(p, true, NOCARD);
                    for (int i = 0; i < 2; ++i)
                        p.expectEsc().silence();
                    // The third miss takes the reader offline and triggers the lamp command.
                    p.expectEsc().silence();
                    quiet(p, "LED 3C4C5C6C");
                    portEnd(p);
                },
            .events = evStart + QStringList{"Msg 0 TIMEOUT", "PortErr", "End"},
            .debug = dbgStart
                     + QStringList{"Thr::run() on=2 (-)", "Thr::run() on=1 (-)", "Thr::run() device offline"}
                     + dbgEnd,
            .pauses = Pauses{200} + times(100, 30)});
    // Two answered ESCs would be needed for "on=2": one answer then a miss goes straight back to
    // offline.
    addRun({.name = "one ESC answered, then none",
            .script =
                [](SP &p) {
                    p.expectEsc().answerSub();
                    p.expectEsc().silence();
                    cmd(p, "LED 3C4C5C6C", OK);
                    portEnd(p);
                },
            .events = {"DevWait", "PortErr", "End"},
            .debug = QStringList{"Thr::run()", "Thr::run() on=1 (+)", "Thr::run() device offline"} + dbgEnd,
            .pauses = times(100, 10)});
    // A single miss only lowers the count to 2. The next answered ESC brings the reader back
    // online, with VER asked again and DevOnline sent again.
    addRun({.name = "one missed ESC while online announces the reader again",
            .script =
                [](SP &p) {
                    online(p);
                    cycle(p, true, NOCARD);
                    p.expectEsc().silence();
                    p.expectEsc().answerSub();
                    // The answer has no text after the version word, so the event reads "DevOnline
                    // " with nothing after it.
                    cmd(p, "VER", "VER 1.01");
                    cmd(p, "LED 3C4C5C6S", OK);
                    portEnd(p);
                },
            .events = evStart + QStringList{"DevOnline ", "PortErr", "End"},
            .debug = dbgStart + QStringList{"Thr::run() on=2 (-)", "Thr::run() device online"} + dbgEnd,
            .pauses = Pauses{200} + times(100, 10)});
    addRun(
        {.name = "VER asked until answered",
         .script =
             [](SP &p) {
                 for (int i = 0; i < 3; ++i)
                     p.expectEsc().answerSub();
                 // Each unanswered VER gives one TIMEOUT event, and the worker asks again.
                 quiet(p, "VER");
                 quiet(p, "VER");
                 // The third answer arrives in two pieces, the second delayed, so the worker must
                 // join them before taking the version text.
                 p.expectCmd("VER").answer("VER 1.00 ").answer("readersim 1.0\r\n\x1a", 40);
                 cmd(p, "LED 3C4C5C6S", OK);
                 portEnd(p);
             },
         .events = {"DevWait", "Msg 0 TIMEOUT", "Msg 0 TIMEOUT", "DevOnline readersim 1.0", "PortErr", "End"},
         .debug = dbgStart + dbgEnd});
    // A command exchange that fails on the port ends the run: no "VER" asked again on a dead line.
    addRun({.name = "port fails while asking VER",
            .script =
                [](SP &p) {
                    for (int i = 0; i < 3; ++i)
                        p.expectEsc().answerSub();
                    // Reading the answer fails on the port: the run ends at once with no VER asked
                    // again.
                    p.expectCmd("VER").readFails(-2);
                    cmd(p, "LED 3C4C5C6S", OK);
                },
            .events = {"DevWait", "Msg 3 ERROR", "PortErr", "End"},
            .debug = dbgStart + QStringList{"Thr::transact() ERR port", "Thr::run() end"}});
}

void TstThr::reading_data()
{
    QTest::addColumn<Row>("row");
    // Every read of the first form blinks and beeps; the number is shown once two reads in a row agree.
    addRun({.name = "card number of the first form",
            .script =
                [](SP &p) {
                    // First-form reads are shown only when two reads in a row agree.
                    online(p);
                    for (int i = 0; i < 2; ++i) {
                        cycle(p, i == 0, "99,00,41,0000A1B2C3"); // the link mode is set once
                        readAck(p);
                    }
                    // Ends the run of equal reads before the port fails.
                    cycle(p, false, NOCARD);
                    portEnd(p);
                },
            .events = evStart + QStringList{"Read A1B2C3", "PortErr", "End"},
            .debug = dbgStart + dbgEnd,
            .pauses = {200, 200, 200}});
    addRun({.name = "card number of 2^63 or more is a number",
            .script =
                [](SP &p) {
                    online(p);
                    for (int i = 0; i < 2; ++i) {
                        cycle(p, i == 0, "99,00,41,FFFFFFFFFFFFFFFF");
                        readAck(p);
                    }
                    portEnd(p);
                },
            .events = evStart + QStringList{"Read FFFFFFFFFFFFFFFF", "PortErr", "End"},
            .debug = dbgStart + dbgEnd,
            .pauses = {200, 200}});
    // A read garbled into other hex digits (2 read as 7) is not shown, nor is a number read once
    // between other answers.
    addRun({.name = "a garbled read is not shown",
            .script =
                [](SP &p) {
                    online(p);
                    // A read disagrees with the one before it, so the first read is not shown. The
                    // two that follow agree and are shown once, as "Read A1B2C".
                    const char *reads[] = {"99,00,41,00000A1B2C", "99,00,41,00000A1B7C",
                                           "99,00,41,00000A1B2C", "99,00,41,00000A1B2C"};
                    for (int i = 0; i < 4; ++i) {
                        cycle(p, i == 0, reads[i]);
                        readAck(p);
                    }
                    // After a read with no card, a single first-form read comes, is acknowledged,
                    // and is not shown.
                    cycle(p, false, NOCARD);
                    cycle(p, false, "99,00,41,00000A1B2C");
                    readAck(p);
                    portEnd(p);
                },
            .events = evStart + QStringList{"Read A1B2C", "PortErr", "End"},
            .debug = dbgStart + dbgEnd,
            .pauses = Pauses(6, 200)});
    // The second form gets the blink without the beep and no Read event.
    addRun({.name = "card number of the second form only blinks",
            .script =
                [](SP &p) {
                    online(p);
                    cycle(p, true, "99,00,42,1234");
                    cmd(p, "LED 3C", OK);
                    cmd(p, "LED 3S", OK);
                    portEnd(p);
                },
            .events = evStart + QStringList{"PortErr", "End"},
            .debug = dbgStart + dbgEnd,
            .pauses = {200}});
    // Answers that are neither form are treated as no card: no acknowledgement and no event.
    for (const char *other : {"99,00,43,55", "ERR", "99,00,4"}) {
        addRun({.name = "no card: " + QByteArray(other),
                .script =
                    [other](SP &p) {
                        online(p);
                        cycle(p, true, other);
                        portEnd(p);
                    },
                .events = evStart + QStringList{"PortErr", "End"},
                .debug = dbgStart + dbgEnd,
                .pauses = {200}});
    }
    // A failed card read is tried three times; the third failure in a row ends the run, saying why.
    const QString notUnderstood =
        QStringLiteral("Reason card read failed: the reader's answer was not understood");
    const QString noAnswer = QStringLiteral("Reason card read failed: no answer from the reader");
    // Non-hex digits, a missing field, an empty number, seventeen hex digits (more than 64 bits),
    // and a bad second-form number.
    const char *unparsable[] = {"99,00,41,ZZ", "99,00,41", "99,00,41,", "99,00,41,1FFFFFFFFFFFFFFFF",
                                "99,00,42,ZZ"};
    for (const char *bad : unparsable) {
        addRun({.name = "unparsable " + QByteArray(bad) + " three times ends the run",
                .script =
                    [bad](SP &p) {
                        online(p);
                        cycle(p, true, bad);
                        // The retries repeat only CREAD h, with no ESC, lamp or link command
                        // between them and no pause.
                        cmd(p, "CREAD h", bad);
                        cmd(p, "CREAD h", bad);
                        // After the third failure the lamps change and the closing command
                        // follows.
                        cmd(p, "LED 3C5S", OK);
                        cmd(p, "LED 3C4C5C6S", OK);
                    },
                .events = evStart + QStringList{notUnderstood, "End"},
                .debug = dbgStart + QStringList(3, QStringLiteral("zeloRead() sscanf(%1) != 1").arg(bad))
                         + QStringList{"Thr::run() end"}});
    }
    // Refused link commands count as failed reads, one error event and one debug line each.
    addRun({.name = "CLINK 0x100 refused three times",
            .script =
                [](SP &p) {
                    online(p);
                    p.expectEsc().answerSub();
                    cmd(p, "LED 3S4C5C", OK);
                    for (int i = 0; i < 3; ++i)
                        cmd(p, "CLINK 0x100", "00,00,00");
                    cmd(p, "LED 3C5S", OK);
                    cmd(p, "LED 3C4C5C6S", OK);
                },
            .events = evStart + QStringList(3, "Msg 3 CLINK 0x100 ERROR") + QStringList{notUnderstood, "End"},
            .debug = dbgStart + QStringList(3, "Thr::zeloRead() ERR CLINK 0x100")
                     + QStringList{"Thr::run() end"}});
    // Unanswered link commands give only TIMEOUT events with no debug lines, and a different
    // reason.
    addRun({.name = "CLINK 0x100 unanswered three times",
            .script =
                [](SP &p) {
                    online(p);
                    p.expectEsc().answerSub();
                    cmd(p, "LED 3S4C5C", OK);
                    for (int i = 0; i < 3; ++i)
                        quiet(p, "CLINK 0x100");
                    cmd(p, "LED 3C5S", OK);
                    cmd(p, "LED 3C4C5C6S", OK);
                },
            .events = evStart + QStringList(3, "Msg 0 TIMEOUT") + QStringList{noAnswer, "End"},
            .debug = dbgStart + QStringList{"Thr::run() end"}});
    // An unanswered read gives both a TIMEOUT and a CREAD error event each time.
    addRun(
        {.name = "CREAD h unanswered three times",
         .script =
             [](SP &p) {
                 online(p);
                 p.expectEsc().answerSub();
                 cmd(p, "LED 3S4C5C", OK);
                 cmd(p, "CLINK 0x100", OK);
                 for (int i = 0; i < 3; ++i)
                     quiet(p, "CREAD h");
                 cmd(p, "LED 3C5S", OK);
                 cmd(p, "LED 3C4C5C6S", OK);
             },
         .events = evStart
                   + QStringList{"Msg 0 TIMEOUT", "Msg 3 CREAD ERROR", "Msg 0 TIMEOUT", "Msg 3 CREAD ERROR",
                                 "Msg 0 TIMEOUT", "Msg 3 CREAD ERROR", noAnswer, "End"},
         .debug = dbgStart + QStringList(3, "Thr::zeloRead() ERR CREAD") + QStringList{"Thr::run() end"}});
    // One answer lost, the link refused once, a garbled card answer: the read is tried again and the
    // run goes on.
    addRun({.name = "a failed read tried again",
            .script =
                [](SP &p) {
                    // The failures are interleaved with usable answers, so none reaches three in a
                    // row and the run goes on.
                    online(p);
                    p.expectEsc().answerSub();
                    cmd(p, "LED 3S4C5C", OK);
                    // "0O" holds a letter in place of a digit, so this is not the OK answer and
                    // counts as a refused link.
                    cmd(p, "CLINK 0x100", "00,0O,01");
                    cmd(p, "CLINK 0x100", OK);
                    quiet(p, "CREAD h");
                    // A good answer after the timeout.
                    cmd(p, "CREAD h", NOCARD);
                    cycle(p, false, "99,00,41,#A1B2C");
                    // A good number right after the garbled one is read only once, so it is
                    // acknowledged but not shown.
                    cmd(p, "CREAD h", "99,00,41,0A1B2C");
                    readAck(p);
                    portEnd(p);
                },
            .events = evStart
                      + QStringList{"Msg 3 CLINK 0x100 ERROR", "Msg 0 TIMEOUT", "Msg 3 CREAD ERROR",
                                    "PortErr", "End"},
            .debug = dbgStart
                     + QStringList{"Thr::zeloRead() ERR CLINK 0x100", "Thr::zeloRead() ERR CREAD",
                                   "zeloRead() sscanf(99,00,41,#A1B2C) != 1"}
                     + dbgEnd,
            .pauses = {200, 200}});
}

void TstThr::kinds_data()
{
    QTest::addColumn<Row>("row");
    // The start events of item 11, number 12345.
    const QStringList s1 = card("12345", 11);
    // The card answers the HITAG S probe at once, so the worker never waits and takes no pause.
    addRun({.name = "HITAG S",
            .script =
                [](SP &p) {
                    passStart(p);
                    writeS(p, "1A2B3C4D");
                    passEnd(p);
                },
            .events = evStart + s1 + QStringList{"Card 2 #11"} + evEnd,
            .debug = dbgStart + QStringList{"writeCard() HITAG S card: 1A2B3C4D"} + dbgEnd,
            .cards = one(),
            .writing = true,
            .cardEvents = {"Card 1 #11", "Card 2 #11 1A2B3C4D HITAG S"}});
    addRun({.name = "HITAG S locked",
            .script =
                [](SP &p) {
                    passStart(p);
                    writeS(p, "0000BEEF", true);
                    passEnd(p);
                },
            .events = evStart + s1 + QStringList{"Card 2 #11"} + evEnd,
            .debug = dbgStart + QStringList{"writeCard() HITAG S card: 0000BEEF"} + dbgEnd,
            .cards = one(),
            .writing = true,
            .lock = true,
            .cardEvents = {"Card 1 #11", "Card 2 #11 0000BEEF HITAG S locked"}});
    // The HITAG S probe finds no card, so the item enters status 5 and pauses 300; then the HITAG
    // 2 probe finds it. The serial is reported with eight digits, zero-padded.
    addRun({.name = "HITAG 2 after a HITAG S probe",
            .script =
                [](SP &p) {
                    passStart(p);
                    noCardS(p);
                    write2(p, "BADCAFE");
                    passEnd(p);
                },
            .events = evStart + s1 + QStringList{"Card 5 #11", "Card 2 #11"} + evEnd,
            .debug = dbgStart
                     + QStringList{"Thr::writeCard() card wait", "writeCard() HITAG 2 card: 0BADCAFE"}
                     + dbgEnd,
            .pauses = {300},
            .cards = one(),
            .writing = true,
            .cardEvents = {"Card 1 #11", "Card 5 #11", "Card 2 #11 0BADCAFE HITAG 2"}});
    addRun({.name = "HITAG 2 locked",
            .script =
                [](SP &p) {
                    passStart(p);
                    noCardS(p);
                    write2(p, "0BADCAFE", true);
                    passEnd(p);
                },
            .events = evStart + s1 + QStringList{"Card 5 #11", "Card 2 #11"} + evEnd,
            .debug = dbgStart
                     + QStringList{"Thr::writeCard() card wait", "writeCard() HITAG 2 card: 0BADCAFE"}
                     + dbgEnd,
            .pauses = {300},
            .cards = one(),
            .writing = true,
            .lock = true,
            .cardEvents = {"Card 1 #11", "Card 5 #11", "Card 2 #11 0BADCAFE HITAG 2 locked"}});
}

void TstThr::numbers_data()
{
    QTest::addColumn<Row>("row");
    // A number with the pages expected for it.
    struct Code
    {
        const char *number, *p4, *p5;
    };
    // Leading zeros do not change the code: both padded forms give the pages of 12345. The events
    // still show the number as given.
    for (const Code &c : {Code{"0", "FF800000", "00000000"}, Code{"999999999999", "FFF63B4D", "140F7BDE"},
                          Code{"000000012345", "FF800000", "00601A52"},
                          Code{"0000000000000000000000000012345", "FF800000", "00601A52"}}) {
        addRun({.name = "code of " + QByteArray(c.number),
                .script =
                    [c](SP &p) {
                        passStart(p);
                        hitagS(p, "11111111");
                        page(p, 4, c.p4);
                        page(p, 5, c.p5);
                        // Only the middle of page 1 is rewritten: AB0000CD becomes AB2400CD.
                        pageOne(p, "AB0000CD", "AB2400CD");
                        done(p);
                        passEnd(p);
                    },
                .events = evStart + card(c.number, 11) + QStringList{"Card 2 #11"} + evEnd,
                .debug = dbgStart + QStringList{"writeCard() HITAG S card: 11111111"} + dbgEnd,
                .cards = one(c.number),
                .writing = true});
    }
    // 1099511627775 is 2^40 - 1, the largest number that fits the 40 bits the code holds.
    addRun({.name = "largest number",
            .script =
                [](SP &p) {
                    passStart(p);
                    hitagS(p, "1A2B3C4D");
                    page(p, 4, "FFFBDEF7");
                    page(p, 5, "BDEF7BC0");
                    pageOne(p, "00000000", "00240000");
                    done(p);
                    passEnd(p);
                },
            .events = evStart + card("1099511627775", 7) + QStringList{"Card 2 #7"} + evEnd,
            .debug = dbgStart + QStringList{"writeCard() HITAG S card: 1A2B3C4D"} + dbgEnd,
            .cards = {{7, "1099511627775"}},
            .writing = true});

    // Numbers that cannot be written are reported and never reach a card; the item ends skipped.
    addRun(
        {.name = "invalid numbers",
         .script =
             [](SP &p) {
                 passStart(p);
                 passEnd(p);
             },
         .events = evStart + card("", 1) + QStringList{"Card 9 #1", "Skip #1"} + card("12a4", 2)
                   + QStringList{"Card 9 #2", "Skip #2"} + card("1099511627776", 3)
                   + QStringList{"Card 9 #3", "Skip #3"} + card("-1", 4) + QStringList{"Card 9 #4", "Skip #4"}
                   + card("99999999999999999999999", 5) + QStringList{"Card 9 #5", "Skip #5"} + evEnd,
         .debug = dbgStart
                  + QStringList{"Thr::writeCard() ERR card number ", "Thr::writeCard() ERR card number 12a4",
                                "Thr::writeCard() ERR card number 1099511627776",
                                "Thr::writeCard() ERR card number -1",
                                "Thr::writeCard() ERR card number 99999999999999999999999"}
                  + dbgEnd,
         .cards = {{1, ""}, {2, "12a4"}, {3, "1099511627776"}, {4, "-1"}, {5, "99999999999999999999999"}},
         .writing = true});
    // A Skip pending when a refused number ends its item is used up by that item, not by the next.
    addRun(
        {.name = "invalid number uses up a pending skip",
         .script =
             [](SP &p) {
                 online(p);
                 cycle(p, true, NOCARD);
                 cycle(p, false, NOCARD);
                 cmd(p, "LED 3C4S", OK);
                 writeS(p, "1A2B3C4D");
                 passEnd(p);
             },
         .events = evStart + card("12a4", 1) + QStringList{"Card 9 #1", "Skip #1"} + card("12345", 2)
                   + QStringList{"Card 2 #2"} + evEnd,
         .debug = dbgStart
                  + QStringList{"Thr::writeCard() ERR card number 12a4", "writeCard() HITAG S card: 1A2B3C4D"}
                  + dbgEnd,
         .pauses = {200},
         .cards = {{1, "12a4"}, {2, "12345"}},
         .hook =
             [](Thr &t, unsigned, int i) {
                 // Skip pressed while reading, then writing switched on.
                 if (i == 0) {
                     // Skip is pending before the first item starts. Item 1's invalid number uses
                     // it up, so item 2 is still written.
                     t.skip = true;
                     t.writing = true;
                 }
             }});
}

void TstThr::waiting_data()
{
    QTest::addColumn<Row>("row");
    const QStringList s1 = card("12345", 11);
    // Status 5 comes once per item even though the probes keep alternating between HITAG S and
    // HITAG 2, one pause of 300 per probe.
    addRun({.name = "no card: status 5 once, probes alternate, skip",
            .script =
                [](SP &p) {
                    passStart(p);
                    noCardS(p);
                    noCard2(p);
                    noCardS(p);
                    passEnd(p);
                },
            .events = evStart + s1 + QStringList{"Card 5 #11", "Skip #11"} + evEnd,
            .debug = dbgStart + QStringList{"Thr::writeCard() card wait"} + dbgEnd,
            .pauses = {300, 300, 300},
            .cards = one(),
            .writing = true,
            .hook =
                [](Thr &t, unsigned, int i) {
                    // Skip is pressed at the third pause, so no fourth probe comes.
                    if (i == 2)
                        t.skip = true;
                }});
    // Skip ends only the current item; item 12 starts and is written.
    addRun({.name = "skip goes on with the next item",
            .script =
                [](SP &p) {
                    passStart(p);
                    noCardS(p);
                    writeS(p, "1A2B3C4D");
                    passEnd(p);
                },
            .events = evStart + s1 + QStringList{"Card 5 #11", "Skip #11"} + card("12345", 12)
                      + QStringList{"Card 2 #12"} + evEnd,
            .debug = dbgStart
                     + QStringList{"Thr::writeCard() card wait", "writeCard() HITAG S card: 1A2B3C4D"}
                     + dbgEnd,
            .pauses = {300},
            .cards = {{11, "12345"}, {12, "12345"}},
            .writing = true,
            .hook =
                [](Thr &t, unsigned, int i) {
                    if (i == 0)
                        t.skip = true;
                }});
    // Stopping at the first pause skips item 11 and never starts item 12; the pass ends with
    // ListDone.
    addRun({.name = "stop mid-card",
            .script =
                [](SP &p) {
                    passStart(p);
                    noCardS(p);
                    cmd(p, "LED 3C4C5C6S", OK); // puts lamp 4 out too: no "LED 4C" before it
                },
            .events = evStart + s1 + QStringList{"Card 5 #11", "Skip #11", "ListDone", "End"},
            .debug = dbgStart + QStringList{"Thr::writeCard() card wait", "Thr::run() end"},
            .pauses = {300},
            .cards = {{11, "12345"}, {12, "12346"}},
            .writing = true,
            .hook = [](Thr &t, unsigned, int) { t.running = false; }});
    // The port fails while sending the HITAG 2 probe: the error events come before the item is
    // skipped, and no ESC is sent after.
    addRun(
        {.name = "port fails mid-card",
         .script =
             [](SP &p) {
                 passStart(p);
                 noCardS(p);
                 // A failed write rather than a missing answer.
                 p.expectCmd("CLINK 0x0102").writeReturns(-2);
                 cmd(p, "LED 3C4C5C6S", OK);
             },
         .events = evStart + s1
                   + QStringList{"Card 5 #11", "Msg 3 ERROR", "PortErr", "Skip #11", "ListDone", "End"},
         .debug = dbgStart
                  + QStringList{"Thr::writeCard() card wait", "Thr::transact() ERR port", "Thr::run() end"},
         .pauses = {300},
         .cards = {{11, "12345"}, {12, "12346"}},
         .writing = true});
    // Switching writing off ends the item as skipped, closes the pass with "LED 4C", and returns
    // to reading, where the link mode is set again.
    addRun({.name = "writing switched off mid-card, reading goes on",
            .script =
                [](SP &p) {
                    passStart(p);
                    noCardS(p);
                    cmd(p, "LED 4C", OK);
                    cycle(p, true, NOCARD);
                    portEnd(p);
                },
            .events = evStart + s1 + QStringList{"Card 5 #11", "Skip #11", "ListDone", "PortErr", "End"},
            .debug = dbgStart + QStringList{"Thr::writeCard() card wait"} + dbgEnd,
            .pauses = {300, 200},
            .cards = {{11, "12345"}, {12, "12346"}},
            .writing = true,
            .hook =
                [](Thr &t, unsigned, int i) {
                    if (i == 0)
                        t.writing = false;
                }});
    // Writing on with no items: ListDone follows the pass start at once.
    addRun({.name = "empty list",
            .script =
                [](SP &p) {
                    passStart(p);
                    cmd(p, "LED 4C", OK);
                    cycle(p, true, NOCARD);
                    portEnd(p);
                },
            .events = evStart + QStringList{"ListDone", "PortErr", "End"},
            .debug = dbgStart + dbgEnd,
            .pauses = {200},
            .writing = true});
}

void TstThr::antiRepeat_data()
{
    QTest::addColumn<Row>("row");
    // The card written last: refused until it has left the field (Anti-Repeat off) or for the rest of
    // the pass (on).
    const Cards two = {{11, "12345"}, {12, "12345"}};
    const QStringList firstDone = card("12345", 11) + QStringList{"Card 2 #11"} + card("12345", 12);
    // The card still lying there is refused: status 6 and "change card". Status 7 comes once a
    // plain no-card probe shows it gone; it is then accepted again even though this time it
    // answers as HITAG 2.
    addRun({.name = "same card, then taken away and laid again (Anti-Repeat off)",
            .script =
                [](SP &p) {
                    passStart(p);
                    writeS(p, "1A2B3C4D");
                    // Refused with status 6.
                    hitagS(p, "1A2B3C4D"); // still there: change card
                    // Still present: refused again without a new event.
                    hitagS(p, "1A2B3C4D");
                    cmd(p, "CLINK 0x0101", OK); // taken away
                    cmd(p, "CATR", NOCARD);
                    cmd(p, "SOUND 1000, 1", OK);
                    write2(p, "1A2B3C4D"); // the same card again is accepted now
                    passEnd(p);
                },
            .events = evStart + firstDone
                      + QStringList{"Card 6 #12", "Card 7 #12", "Card 5 #12", "Card 2 #12"} + evEnd,
            .debug = dbgStart
                     + QStringList{"writeCard() HITAG S card: 1A2B3C4D", "Thr::writeCard() change card",
                                   "Thr::writeCard() card out of the field", "Thr::writeCard() card wait",
                                   "writeCard() HITAG 2 card: 1A2B3C4D"}
                     + dbgEnd,
            .pauses = {300, 300, 300},
            .cards = two,
            .writing = true,
            .cardEvents = {"Card 1 #11", "Card 2 #11 1A2B3C4D HITAG S", "Card 1 #12", "Card 6 #12 1A2B3C4D",
                           "Card 7 #12", "Card 5 #12", "Card 2 #12 1A2B3C4D HITAG 2"}});
    // Only a plain "no card" from the probe of the card's own kind, in its link mode, shows it gone:
    // not its answer garbled on the line, nor the other kind's probe, which that card never answers,
    // nor a probe after a link command that got no answer (the reader may still be in the other mode).
    addRun({.name = "same card, no card shown by a garbled answer, the other kind, an unanswered link",
            .script =
                [](SP &p) {
                    passStart(p);
                    writeS(p, "1A2B3C4D");
                    hitagS(p, "1A2B3C4D"); // still there: change card
                    cmd(p, "CLINK 0x0101", OK);
                    // A garbled answer to the HITAG S probe does not count as "no card".
                    cmd(p, "CATR", "99,06,4X,1A2B3C4D");
                    cmd(p, "SOUND 1000, 1", OK);
                    // The HITAG 2 probe's "no card" does not count either.
                    noCard2(p);
                    // The link command goes unanswered (the TIMEOUT event), so the "no card" that
                    // follows does not count.
                    quiet(p, "CLINK 0x0101");
                    cmd(p, "CATR", NOCARD);
                    cmd(p, "SOUND 1000, 1", OK);
                    noCard2(p);
                    hitagS(p, "1A2B3C4D"); // refused again, not written with the next number
                    passEnd(p);
                },
            .events = evStart + firstDone
                      + QStringList{"Card 6 #12", "Card 5 #12", "Msg 0 TIMEOUT", "Skip #12"} + evEnd,
            .debug = dbgStart
                     + QStringList{"writeCard() HITAG S card: 1A2B3C4D", "Thr::writeCard() change card",
                                   "Thr::writeCard() card wait"}
                     + dbgEnd,
            .pauses = {300, 300, 300, 300, 300, 300},
            .cards = two,
            .writing = true,
            .hook =
                [](Thr &t, unsigned, int i) {
                    // Skip at the sixth pause ends item 12 unwritten.
                    if (i == 5)
                        t.skip = true;
                }});
    // With Anti-Repeat on, the card stays refused after it has left the field and come back under
    // another kind; status 6 is reported again.
    addRun({.name = "same card, Anti-Repeat on: refused again after leaving",
            .script =
                [](SP &p) {
                    passStart(p);
                    writeS(p, "1A2B3C4D");
                    hitagS(p, "1A2B3C4D");
                    cmd(p, "CLINK 0x0101", OK);
                    cmd(p, "CATR", NOCARD);
                    cmd(p, "SOUND 1000, 1", OK);
                    hitag2(p, "1A2B3C4D"); // back: refused, reported again
                    hitag2(p, "1A2B3C4D");
                    passEnd(p);
                },
            .events = evStart + firstDone
                      + QStringList{"Card 6 #12", "Card 7 #12", "Card 5 #12", "Card 6 #12", "Skip #12"}
                      + evEnd,
            .debug = dbgStart
                     + QStringList{"writeCard() HITAG S card: 1A2B3C4D", "Thr::writeCard() change card",
                                   "Thr::writeCard() card out of the field", "Thr::writeCard() card wait",
                                   "Thr::writeCard() change card"}
                     + dbgEnd,
            .pauses = {300, 300, 300, 300},
            .cards = two,
            .writing = true,
            .antiRepeat = true,
            .hook =
                [](Thr &t, unsigned, int i) {
                    if (i == 3)
                        t.skip = true;
                },
            .cardEvents = {"Card 1 #11", "Card 2 #11 1A2B3C4D HITAG S", "Card 1 #12", "Card 6 #12 1A2B3C4D",
                           "Card 7 #12", "Card 5 #12", "Card 6 #12 1A2B3C4D"}});
}

void TstThr::pageFailures_data()
{
    QTest::addColumn<Row>("row");
    const QStringList s1 = card("12345", 11);
    // Counted page failures: status 8 with the 3rd and the 6th, whatever kind of failure.
    addRun(
        {.name = "counted page failures",
         .script =
             [](SP &p) {
                 passStart(p);
                 // Three refused writes of page 4, each after a fresh selection.
                 for (int i = 0; i < 3; ++i) { // refused
                     hitagS(p, "1A2B3C4D");
                     cmd(p, "CWRITE 4," + P4, "00,00,03");
                 }
                 // The error sound comes with the third failure, together with status 8 naming
                 // page 4.
                 cmd(p, "SOUND 120, 200", OK);
                 // The read-back of page 5 differs by one digit: the fourth failure.
                 hitagS(p, "1A2B3C4D"); // read back differs
                 page(p, 4, P4);
                 cmd(p, "CWRITE 5," + P5, OK);
                 cmd(p, "CREAD 5", "99,04,41,05,00601A53");
                 // The write gets no answer: the fifth failure, and the TIMEOUT event.
                 hitagS(p, "1A2B3C4D"); // no answer to the write
                 quiet(p, "CWRITE 4," + P4);
                 hitagS(p, "1A2B3C4D"); // read back refused
                 page(p, 4, P4);
                 cmd(p, "CWRITE 5," + P5, OK);
                 // The read-back is refused: the sixth failure, which brings status 8 again,
                 // naming page 5, and the sound.
                 cmd(p, "CREAD 5", "00,00,04");
                 cmd(p, "SOUND 120, 200", OK);
                 // The seventh attempt succeeds.
                 writeS(p, "1A2B3C4D");
                 passEnd(p);
             },
         .events = evStart + s1
                   + QStringList{"Msg 3 write page error", "Msg 3 write page error", "Msg 3 write page error",
                                 "Card 8 #11 p4", "Msg 0 TIMEOUT", "Card 8 #11 p5", "Card 2 #11"}
                   + evEnd,
         .debug = dbgStart + QStringList(5, "writeCard() HITAG S card: 1A2B3C4D")
                  + QStringList{"ERR Thr::ht2Write() b==0"}
                  + QStringList(2, "writeCard() HITAG S card: 1A2B3C4D") + dbgEnd,
         .cards = one(),
         .writing = true,
         .cardEvents = {"Card 1 #11", "Card 8 #11 p4 1A2B3C4D", "Card 8 #11 p5 1A2B3C4D",
                        "Card 2 #11 1A2B3C4D HITAG S"}});
    // Three failed checks of HITAG 2's configuration page 3 give status 8 naming page 3 and the
    // error sound; the next attempt is written.
    addRun({.name = "HITAG 2 page 3 failure counts",
            .script =
                [](SP &p) {
                    passStart(p);
                    noCardS(p);
                    for (int i = 0; i < 3; ++i) {
                        hitag2(p, "0BADCAFE");
                        page(p, 4, P4);
                        page(p, 5, P5);
                        cmd(p, "CWRITE 3,944A82C3", OK);
                        cmd(p, "CREAD 3", "99,04,41,03,944a82c3"); // compared case-sensitively
                    }
                    cmd(p, "SOUND 120, 200", OK);
                    write2(p, "0BADCAFE");
                    passEnd(p);
                },
            .events = evStart + s1 + QStringList{"Card 5 #11", "Card 8 #11 p3", "Card 2 #11"} + evEnd,
            .debug = dbgStart + QStringList{"Thr::writeCard() card wait"}
                     + QStringList(4, "writeCard() HITAG 2 card: 0BADCAFE") + dbgEnd,
            .pauses = {300},
            .cards = one(),
            .writing = true,
            .cardEvents = {"Card 1 #11", "Card 5 #11", "Card 8 #11 p3 0BADCAFE",
                           "Card 2 #11 0BADCAFE HITAG 2"}});

    // The outer bytes of page 1 are written back: a first read garbled into other hex digits (its last
    // one here) is outvoted by the two reads that follow, and the card keeps its true bytes.
    addRun({.name = "page 1 read garbled into other digits",
            .script =
                [](SP &p) {
                    passStart(p);
                    hitagS(p, "1A2B3C4D");
                    page(p, 4, P4);
                    page(p, 5, P5);
                    // The first read ends in F, while the next two agree on A. The write keeps A,
                    // so the page is written back as 8A2400AA.
                    cmd(p, "CREAD 1", "99,04,41,01,8A0800AF");
                    cmd(p, "CREAD 1", "99,04,41,01,8A0800AA");
                    cmd(p, "CREAD 1", "99,04,41,01,8A0800AA");
                    cmd(p, "CWRITE 1,8A2400AA", OK);
                    cmd(p, "CREAD 1", "99,04,41,01,8A2400AA");
                    done(p);
                    passEnd(p);
                },
            .events = evStart + s1 + QStringList{"Card 2 #11"} + evEnd,
            .debug = dbgStart + QStringList{"writeCard() HITAG S card: 1A2B3C4D"} + dbgEnd,
            .cards = one(),
            .writing = true});

    // HITAG S configuration page: every failure is reported by a debug line and a sound, not counted.
    struct PageOne
    {
        const char *name;
        Script steps;
        const char *line;
        int timeouts = 0; // unanswered commands, each bringing a TIMEOUT
    };
    const PageOne pageOneFailures[] = {
        {"page 1 read refused", [](SP &p) { cmd(p, "CREAD 1", "99,04,41,02,12345678"); },
         "writeCard() ERR HITAG-S read page 1"},
        {"page 1 unanswered", [](SP &p) { quiet(p, "CREAD 1"); }, "writeCard() ERR HITAG-S sscanf page 1", 1},
        {"page 1 with 7 digits", [](SP &p) { cmd(p, "CREAD 1", "99,04,41,01,1234567"); },
         "writeCard() ERR HITAG-S sscanf page 1"},
        {"page 1 with 9 digits", [](SP &p) { cmd(p, "CREAD 1", "99,04,41,01,123456789"); },
         "writeCard() ERR HITAG-S sscanf page 1"},
        {"page 1 garbled", [](SP &p) { cmd(p, "CREAD 1", "99,04,41,01,12 45678"); },
         "writeCard() ERR HITAG-S sscanf page 1"},
        {"page 1 second read refused",
         [](SP &p) {
             // The first read succeeds; the second is refused.
             cmd(p, "CREAD 1", "99,04,41,01,12345678");
             cmd(p, "CREAD 1", "00,00,04");
         },
         "writeCard() ERR HITAG-S read page 1"},
        {"page 1: no two of three reads agree",
         [](SP &p) {
             // The first two reads disagree, so a third is taken; none matches another, so the
             // read fails.
             cmd(p, "CREAD 1", "99,04,41,01,1234567F");
             cmd(p, "CREAD 1", "99,04,41,01,12345678");
             cmd(p, "CREAD 1", "99,04,41,01,F2345678");
         },
         "writeCard() ERR HITAG-S read page 1: no two reads agree"},
        {"page 1 write refused",
         [](SP &p) {
             readOne(p, "12345678");
             cmd(p, "CWRITE 1,12240078", "00,00,03");
         },
         "writeCard() ERR HITAG-S write page 1"},
        {"page 1 check refused",
         [](SP &p) {
             readOne(p, "12345678");
             // The write gets no answer, and the worker goes on to check it.
             quiet(p, "CWRITE 1,12240078");
             cmd(p, "CREAD 1", "00,00,02");
         },
         "writeCard() ERR HITAG-S read to verify page 1", 1},
        {"page 1 check garbled",
         [](SP &p) {
             readOne(p, "12345678");
             cmd(p, "CWRITE 1,12240078", OK);
             cmd(p, "CREAD 1", "99,04,41,01,1224");
         },
         "writeCard() ERR HITAG-S sscanf to verify page 1"},
        {"page 1 check differs",
         [](SP &p) {
             readOne(p, "12345678");
             cmd(p, "CWRITE 1,12240078", OK);
             cmd(p, "CREAD 1", "99,04,41,01,12345678");
         },
         "writeCard() ERR HITAG-S verify page 1: not matching! write failed"},
        {"page 1 check unanswered",
         [](SP &p) {
             readOne(p, "12345678");
             cmd(p, "CWRITE 1,12240078", OK);
             // An unanswered check counts as a value that does not match.
             quiet(p, "CREAD 1");
         },
         "writeCard() ERR HITAG-S verify page 1: not matching! write failed", 1},
    };
    // Each failure ends with the error sound and one full successful attempt. The failure is not
    // counted, so no status 8 appears.
    for (const PageOne &f : pageOneFailures) {
        // The Script is copied into the lambda because the array it comes from is local to this
        // function, while the script runs later in checkRun.
        const Script steps = f.steps;
        addRun({.name = f.name,
                .script =
                    [steps](SP &p) {
                        passStart(p);
                        hitagS(p, "1A2B3C4D");
                        page(p, 4, P4);
                        page(p, 5, P5);
                        steps(p);
                        cmd(p, "SOUND 120, 200", OK);
                        writeS(p, "1A2B3C4D");
                        passEnd(p);
                    },
                .events = evStart + s1 + QStringList(f.timeouts, "Msg 0 TIMEOUT") + QStringList{"Card 2 #11"}
                          + evEnd,
                .debug = dbgStart
                         + QStringList{"writeCard() HITAG S card: 1A2B3C4D", f.line,
                                       "writeCard() HITAG S card: 1A2B3C4D"}
                         + dbgEnd,
                .cards = one(),
                .writing = true});
    }
}

void TstThr::finding_data()
{
    QTest::addColumn<Row>("row");
    const QStringList s1 = card("12345", 11);
    // Each finding failure starts over from the link command. A refused link gives status 3, a
    // refused selection status 4, and a garbled or missing CATR answer only a debug line.
    addRun(
        {.name = "HITAG S link refused, CATR garbled, selection refused",
         .script =
             [](SP &p) {
                 passStart(p);
                 // A refused link: status 3.
                 cmd(p, "CLINK 0x0101", "00,00,00");
                 cmd(p, "CLINK 0x0101", OK);
                 cmd(p, "CATR", "99,06,41,XYZ");
                 quiet(p, "CLINK 0x0101"); // no answer: goes on
                 quiet(p, "CATR");         // no answer: a failed parse, not "no card"
                 cmd(p, "CLINK 0x0101", OK);
                 cmd(p, "CATR", "99,06,41,1A2B3C4D");
                 // A refused selection: status 4 and the error sound.
                 cmd(p, "CSELECT 1A2B3C4D", "00,00,04");
                 cmd(p, "SOUND 120, 200", OK);
                 writeS(p, "1A2B3C4D");
                 passEnd(p);
             },
         .events = evStart + s1
                   + QStringList{"Card 3 #11", "Msg 0 TIMEOUT", "Msg 0 TIMEOUT", "Card 4 #11", "Card 2 #11"}
                   + evEnd,
         .debug = dbgStart
                  + QStringList{"writeCard() ERR CLINK 0x0101 (HITAG1) -> 00,00,00",
                                "cardWrite() ERR scanf(99,06,41,XYZ)!=1", "cardWrite() ERR scanf((null))!=1",
                                "writeCard() ERR CSELECT 1A2B3C4D -> 00,00,04",
                                "writeCard() HITAG S card: 1A2B3C4D"}
                  + dbgEnd,
         .cards = one(),
         .writing = true});
    // The serial comes garbled, and the selection by it gets no answer: nothing confirmed the serial,
    // so the card is not written (and reported) under it.
    addRun({.name = "HITAG S serial garbled, its selection unanswered",
            .script =
                [](SP &p) {
                    passStart(p);
                    cmd(p, "CLINK 0x0101", OK);
                    // The trailing letter cuts the serial short. The seven digits read are
                    // selected as 05000000, and that selection goes unanswered, so nothing is
                    // written under it.
                    cmd(p, "CATR", "99,06,41,5000000s");
                    quiet(p, "CSELECT 05000000");
                    writeS(p, "50000001");
                    passEnd(p);
                },
            .events = evStart + s1 + QStringList{"Msg 0 TIMEOUT", "Card 2 #11"} + evEnd,
            .debug = dbgStart
                     + QStringList{"writeCard() ERR CSELECT 05000000 -> (null)",
                                   "writeCard() HITAG S card: 50000001"}
                     + dbgEnd,
            .cards = one(),
            .writing = true,
            .cardEvents = {"Card 1 #11", "Card 2 #11 50000001 HITAG S"}});
    // A refused link and a nine-digit serial both fail the finding; the item shows status 3 once.
    addRun({.name = "HITAG 2 link refused, serial too long",
            .script =
                [](SP &p) {
                    passStart(p);
                    noCardS(p);
                    cmd(p, "CLINK 0x0102", "00,00,00");
                    cmd(p, "CLINK 0x0102", OK);
                    // Nine digits do not fit a serial, so the answer is rejected.
                    cmd(p, "CSELECT 5E21A7C3", "99,06,41,123456789");
                    write2(p, "12345678");
                    passEnd(p);
                },
            .events = evStart + s1 + QStringList{"Card 5 #11", "Card 3 #11", "Card 2 #11"} + evEnd,
            .debug = dbgStart
                     + QStringList{"Thr::writeCard() card wait", "writeCard() ERR CLINK 0x0102 -> 00,00,00",
                                   "cardWrite() ERR scanf(99,06,41,123456789)!=1",
                                   "writeCard() HITAG 2 card: 12345678"}
                     + dbgEnd,
            .pauses = {300},
            .cards = one(),
            .writing = true});
    // The card just written is still on the reader when the next item starts, and its serial comes
    // garbled once (a digit for a digit, then cut short by a stray character), then twice in a row,
    // its last digit each time into another letter (both cut short to the same number): the card is
    // not taken for another one and written again with the next number; it is refused once read twice
    // alike.
    addRun({.name = "HITAG 2 serial garbled, once and twice in a row",
            .script =
                [](SP &p) {
                    passStart(p);
                    noCardS(p);
                    write2(p, "20000084");
                    noCardS(p);
                    cmd(p, "CLINK 0x0102", OK);
                    // The two reads disagree, so the serial is not taken.
                    cmd(p, "CSELECT 5E21A7C3", "99,06,41,20000085");
                    cmd(p, "CSELECT 5E21A7C3", "99,06,41,20000084");
                    cmd(p, "CLINK 0x0102", OK);
                    cmd(p, "CSELECT 5E21A7C3", "99,06,41,20000084");
                    // The stray character cuts the second read short, and it no longer matches the
                    // first.
                    cmd(p, "CSELECT 5E21A7C3", "99,06,41,2000!084");
                    cmd(p, "CLINK 0x0102", OK);
                    // The two readings end in different letters. Both are cut short, to 02000008
                    // as the debug line shows, yet the reads are still not accepted.
                    cmd(p, "CSELECT 5E21A7C3", "99,06,41,2000008O");
                    cmd(p, "CSELECT 5E21A7C3", "99,06,41,2000008G");
                    // Read twice alike, the serial is the card written last: it is refused with
                    // status 6 and not written with item 12's number.
                    hitag2(p, "20000084");
                    passEnd(p);
                },
            .events = evStart + s1 + QStringList{"Card 5 #11", "Card 2 #11"} + card("12345", 12)
                      + QStringList{"Card 5 #12", "Card 6 #12", "Skip #12"} + evEnd,
            .debug = dbgStart
                     + QStringList{"Thr::writeCard() card wait", "writeCard() HITAG 2 card: 20000084",
                                   "Thr::writeCard() card wait",
                                   "cardWrite() ERR serial 20000085, then 99,06,41,20000084",
                                   "cardWrite() ERR serial 20000084, then 99,06,41,2000!084",
                                   "cardWrite() ERR serial 02000008, then 99,06,41,2000008G",
                                   "Thr::writeCard() change card"}
                     + dbgEnd,
            .pauses = {300, 300, 300},
            .cards = {{11, "12345"}, {12, "12345"}},
            .writing = true,
            .hook =
                [](Thr &t, unsigned, int i) {
                    // Skip at the third pause ends item 12.
                    if (i == 2)
                        t.skip = true;
                }});
}

void TstThr::journal_data()
{
    QTest::addColumn<Row>("row");
    const QStringList s1 = card("12345", 11);
    // setReader is called with port name and version, after the pass start command.
    const QString reader = QStringLiteral("reader ttyS9 readersim 1.0 after LED 3C4S");
    const QString fail = QStringLiteral("fail journal error: disk full");
    // Order of calls: claim before any card is looked for, begin after selection and before page
    // 4, finish after the last read of page 1 and before the beep, endPass after the beep.
    addRun({.name = "a written card: claimed, its writing row before page 4, its outcome before the beep",
            .script =
                [](SP &p) {
                    passStart(p);
                    writeS(p, "1A2B3C4D", true);
                    passEnd(p);
                },
            .events = evStart + s1 + QStringList{"Card 2 #11"} + evEnd,
            .debug = dbgStart + QStringList{"writeCard() HITAG S card: 1A2B3C4D"} + dbgEnd,
            .cards = one(),
            .writing = true,
            .lock = true,
            .journal = {
                reader, "claim #11 12345 after LED 3C4S", "begin #11 1A2B3C4D HITAG S after CSELECT 1A2B3C4D",
                "finish #11 Done 1A2B3C4D HITAG S locked after CREAD 1", "endPass after SOUND 4000, 5"}});
    // The failed begin stops the pass: no page write, item 12 never claimed, and endPass right
    // after the selection.
    addRun(
        {.name = "no page is written when the writing row cannot be recorded; the pass stops",
         .script =
             [](SP &p) {
                 passStart(p);
                 hitagS(p, "1A2B3C4D");
                 passEnd(p);
             },
         .events =
             evStart + s1 + QStringList{"Journal stopped #11: journal error: disk full", "Skip #11"} + evEnd,
         .debug = dbgStart
                  + QStringList{"writeCard() HITAG S card: 1A2B3C4D",
                                "Thr::writeCard() ERR journal: journal error: disk full"}
                  + dbgEnd,
         .cards = {{11, "12345"}, {12, "12346"}},
         .writing = true,
         .journal = {reader, "claim #11 12345 after LED 3C4S",
                     "begin #11 1A2B3C4D HITAG S after CSELECT 1A2B3C4D", "endPass after CSELECT 1A2B3C4D"},
         .answers = {{"begin #11 1A2B3C4D HITAG S", fail}}});
    // The card is fully written, but finish fails: the item is reported unsure and skipped, and no
    // success beep is sent.
    addRun({.name = "a card is not reported done before its outcome is recorded",
            .script =
                [](SP &p) {
                    passStart(p);
                    hitagS(p, "1A2B3C4D");
                    page(p, 4, P4);
                    page(p, 5, P5);
                    pageOne(p, "12345678", "12240078");
                    passEnd(p);
                },
            .events = evStart + s1
                      + QStringList{"Journal stopped #11 unsure: journal error: disk full", "Skip #11"}
                      + evEnd,
            .debug = dbgStart
                     + QStringList{"writeCard() HITAG S card: 1A2B3C4D",
                                   "Thr::writeCard() ERR journal: journal error: disk full"}
                     + dbgEnd,
            .cards = one(),
            .writing = true,
            .journal = {reader, "claim #11 12345 after LED 3C4S",
                        "begin #11 1A2B3C4D HITAG S after CSELECT 1A2B3C4D",
                        "finish #11 Done 1A2B3C4D HITAG S after CREAD 1", "endPass after CREAD 1"},
            .answers = {{"finish #11 Done 1A2B3C4D HITAG S", fail}}});
    // With the claim failed, no probe is sent: passEnd follows passStart directly.
    addRun(
        {.name = "a claim that fails stops the pass before any card is looked for",
         .script =
             [](SP &p) {
                 passStart(p);
                 passEnd(p);
             },
         .events =
             evStart + s1 + QStringList{"Journal stopped #11: journal error: disk full", "Skip #11"} + evEnd,
         .debug = dbgStart + QStringList{"Thr::writeCard() ERR journal: journal error: disk full"} + dbgEnd,
         .cards = {{11, "12345"}, {12, "12346"}},
         .writing = true,
         .journal = {reader, "claim #11 12345 after LED 3C4S", "endPass after LED 3C4S"},
         .answers = {{"claim #11 12345", fail}}});
    // Item 11 is held by another desk and item 12 was written by another; both are skipped with a
    // Journal event, and item 13 is written.
    addRun({.name = "items another desk holds or has written are left, the pass goes on",
            .script =
                [](SP &p) {
                    passStart(p);
                    writeS(p, "1A2B3C4D");
                    passEnd(p);
                },
            .events = evStart + card("12345", 11) + QStringList{"Journal taken #11 desk-b", "Skip #11"}
                      + card("12346", 12) + QStringList{"Journal done #12 desk-c", "Skip #12"}
                      + card("12345", 13) + QStringList{"Card 2 #13"} + evEnd,
            .debug = dbgStart
                     + QStringList{"Thr::writeCard() taken by desk-b", "Thr::writeCard() done by desk-c",
                                   "writeCard() HITAG S card: 1A2B3C4D"}
                     + dbgEnd,
            .cards = {{11, "12345"}, {12, "12346"}, {13, "12345"}},
            .writing = true,
            .journal = {reader, "claim #11 12345 after LED 3C4S", "claim #12 12346 after LED 3C4S",
                        "claim #13 12345 after LED 3C4S", "begin #13 1A2B3C4D HITAG S after CSELECT 1A2B3C4D",
                        "finish #13 Done 1A2B3C4D HITAG S after CREAD 1", "endPass after SOUND 4000, 5"},
            .answers = {{"claim #11 12345", "taken desk-b"}, {"claim #12 12346", "done desk-c"}}});
    // A "lost" answer to begin skips the item before any page is written.
    addRun(
        {.name = "a claim lost to another desk when the card comes leaves the item",
         .script =
             [](SP &p) {
                 passStart(p);
                 hitagS(p, "1A2B3C4D");
                 passEnd(p);
             },
         .events = evStart + s1 + QStringList{"Journal taken #11 desk-b", "Skip #11"} + evEnd,
         .debug = dbgStart
                  + QStringList{"writeCard() HITAG S card: 1A2B3C4D", "Thr::writeCard() claim lost to desk-b"}
                  + dbgEnd,
         .cards = one(),
         .writing = true,
         .journal = {reader, "claim #11 12345 after LED 3C4S",
                     "begin #11 1A2B3C4D HITAG S after CSELECT 1A2B3C4D", "endPass after CSELECT 1A2B3C4D"},
         .answers = {{"begin #11 1A2B3C4D HITAG S", "lost desk-b"}}});
    // The confirmation after the selection, before the first page write, is answered "lost", so no
    // CWRITE follows.
    addRun(
        {.name = "a claim that cannot be confirmed right before a page write leaves the card unwritten",
         .script =
             [](SP &p) {
                 passStart(p);
                 hitagS(p, "1A2B3C4D");
                 passEnd(p);
             },
         .events = evStart + s1 + QStringList{"Journal taken #11 desk-b", "Skip #11"} + evEnd,
         .debug = dbgStart
                  + QStringList{"writeCard() HITAG S card: 1A2B3C4D", "Thr::writeCard() claim lost to desk-b"}
                  + dbgEnd,
         .cards = one(),
         .writing = true,
         .journal = {reader, "claim #11 12345 after LED 3C4S",
                     "begin #11 1A2B3C4D HITAG S after CSELECT 1A2B3C4D",
                     "confirm #11 after CSELECT 1A2B3C4D", "endPass after CSELECT 1A2B3C4D"},
         .answers = {{"confirm #11 after CSELECT 1A2B3C4D", "lost desk-b"}}});
    // The confirmation after page 1 is read and before it is written fails, so the card is
    // reported unsure.
    addRun(
        {.name = "a record that fails before the configuration page stops the pass, the card unsure",
         .script =
             [](SP &p) {
                 passStart(p);
                 hitagS(p, "1A2B3C4D");
                 page(p, 4, P4);
                 page(p, 5, P5);
                 readOne(p, "12345678");
                 passEnd(p);
             },
         .events = evStart + s1 + QStringList{"Journal stopped #11 unsure: journal unreachable: gone", "Skip #11"}
                   + evEnd,
         .debug = dbgStart
                  + QStringList{"writeCard() HITAG S card: 1A2B3C4D",
                                "Thr::writeCard() ERR journal: journal unreachable: gone"}
                  + dbgEnd,
         .cards = one(),
         .writing = true,
         .journal = {reader, "claim #11 12345 after LED 3C4S",
                     "begin #11 1A2B3C4D HITAG S after CSELECT 1A2B3C4D",
                     "confirm #11 after CREAD 1", "endPass after CREAD 1"},
         .answers = {{"confirm #11 after CREAD 1", "fail journal unreachable: gone"}}});
    // "kept" refuses the card: finish is recorded as Refused and status 6 is shown. The card
    // offered again gets no new begin; when Skip comes, finish is recorded as Skipped.
    addRun({.name = "a card that holds a done number of the batch is refused while Anti-Repeat is on",
            .script =
                [](SP &p) {
                    passStart(p);
                    hitagS(p, "1A2B3C4D");
                    hitagS(p, "1A2B3C4D");
                    passEnd(p);
                },
            .events = evStart + s1
                      + QStringList{"Journal holds #11 1A2B3C4D 000000000012", "Card 6 #11", "Skip #11"} + evEnd,
            .debug = dbgStart
                     + QStringList{"writeCard() HITAG S card: 1A2B3C4D",
                                   "Thr::writeCard() card holds 000000000012 of the batch"}
                     + dbgEnd,
            .pauses = {300, 300},
            .cards = one(),
            .writing = true,
            .antiRepeat = true,
            .hook =
                [](Thr &t, unsigned, int i) {
                    // Skip at the second pause.
                    if (i == 1)
                        t.skip = true;
                },
            .journal = {reader, "claim #11 12345 after LED 3C4S",
                        "begin #11 1A2B3C4D HITAG S after CSELECT 1A2B3C4D",
                        "finish #11 Refused 1A2B3C4D HITAG S after CSELECT 1A2B3C4D",
                        "finish #11 Skipped 1A2B3C4D HITAG S after CSELECT 1A2B3C4D",
                        "endPass after CSELECT 1A2B3C4D"},
            .answers = {{"begin #11 1A2B3C4D HITAG S", "kept 000000000012"}}});
    // "held" reports the card's former number and handle in a Journal event before the card is
    // done; the write still goes ahead.
    addRun({.name = "the number a card held is reported before the card is done",
            .script =
                [](SP &p) {
                    passStart(p);
                    writeS(p, "1A2B3C4D");
                    passEnd(p);
                },
            .events = evStart + s1
                      + QStringList{"Journal overwrote #11 1A2B3C4D 000000000012 #7", "Card 2 #11"} + evEnd,
            .debug = dbgStart + QStringList{"writeCard() HITAG S card: 1A2B3C4D"} + dbgEnd,
            .cards = one(),
            .writing = true,
            .journal = {reader, "claim #11 12345 after LED 3C4S",
                        "begin #11 1A2B3C4D HITAG S after CSELECT 1A2B3C4D",
                        "finish #11 Done 1A2B3C4D HITAG S after CREAD 1", "endPass after SOUND 4000, 5"},
            .answers = {{"begin #11 1A2B3C4D HITAG S", "held 000000000012 7"}}});
    // The invalid number is finished as Invalid with a zero serial and no kind. The refused page 4
    // write is finished as Error, and the next attempt begins again. Item 12's card is the one
    // written last, so it is finished Refused and then Skipped.
    addRun(
        {.name = "a number that cannot be written, a failed page, the card written last, a skip",
         .script =
             [](SP &p) {
                 passStart(p);
                 hitagS(p, "1A2B3C4D");
                 // NOCARD in answer to the write counts as a page failure.
                 cmd(p, "CWRITE 4," + P4, NOCARD);
                 writeS(p, "1A2B3C4D");
                 hitagS(p, "1A2B3C4D");
                 passEnd(p);
             },
         .events = evStart + card("12a45", 10) + QStringList{"Card 9 #10", "Skip #10"} + s1
                   + QStringList{"Msg 3 write page error", "Card 2 #11"} + card("12345", 12)
                   + QStringList{"Card 6 #12", "Skip #12"} + evEnd,
         .debug =
             dbgStart
             + QStringList{"Thr::writeCard() ERR card number 12a45", "writeCard() HITAG S card: 1A2B3C4D",
                           "writeCard() HITAG S card: 1A2B3C4D", "Thr::writeCard() change card"}
             + dbgEnd,
         .pauses = {300},
         .cards = {{10, "12a45"}, {11, "12345"}, {12, "12345"}},
         .writing = true,
         .hook = [](Thr &t, unsigned, int) { t.skip = true; },
         .journal = {reader, "claim #10 12a45 after LED 3C4S", "finish #10 Invalid 00000000 - after LED 3C4S",
                     "claim #11 12345 after LED 3C4S", "begin #11 1A2B3C4D HITAG S after CSELECT 1A2B3C4D",
                     "finish #11 Error 1A2B3C4D HITAG S after CWRITE 4,FF800000",
                     "begin #11 1A2B3C4D HITAG S after CSELECT 1A2B3C4D",
                     "finish #11 Done 1A2B3C4D HITAG S after CREAD 1", "claim #12 12345 after SOUND 4000, 5",
                     "finish #12 Refused 1A2B3C4D HITAG S after CSELECT 1A2B3C4D",
                     "finish #12 Skipped 1A2B3C4D HITAG S after CSELECT 1A2B3C4D",
                     "endPass after CSELECT 1A2B3C4D"}});
}

void TstThr::recordedOutcomes()
{
    // A real SQLite journal, so the worker's outcomes pass through JournalRecorder and can be read
    // back through the export.
    TestJournal tj(TestJournal::Sqlite);
    QString error;
    QVERIFY2(tj.create(&error), qPrintable(error));
    const Journal::Identity desk{QStringLiteral("desk-t"), QStringLiteral("1.0-test")};
    Journal j;
    QVERIFY(j.open(tj.location(), desk).ok());
    const QStringList numbers = {"000000000012", "12a45", "12345", "12346", "000000000099"};
    // Five items are added in one batch; ids keeps their item ids in the order of numbers.
    const JournalBatches::Added added = JournalBatches(j).add(
        0, JournalBatches::Range::make(QStringLiteral("ZZZZZZZZZZZZ"), 1, 5, 1, 0), numbers);
    QVERIFY2(added.status.ok(), qPrintable(added.status.message()));
    const QList<qint64> &ids = added.itemIds;
    // Before the pass: the card 1A2B3C4D holds the first number (HITAG S), and another instance died
    // while writing the last one onto card 00000005 (HITAG 2).
    QCOMPARE(j.claim(ids[0], numbers[0]).result, Journal::ClaimResult::Claimed);
    QVERIFY(j.beginWrite(ids[0], 0x1A2B3C4D, QStringLiteral("HITAG S")).status.ok());
    QVERIFY(j.finish(ids[0], JournalOutcome::Done, {0x1A2B3C4D, QStringLiteral("HITAG S"), false}).ok());
    {
        Journal crashed;
        QVERIFY(crashed.open(tj.location(), desk).ok());
        QCOMPARE(crashed.claim(ids[4], numbers[4]).result, Journal::ClaimResult::Claimed);
        QVERIFY(crashed.beginWrite(ids[4], 5, QStringLiteral("HITAG 2")).status.ok());
    }

    Rig rig;
    passStart(rig.port);
    hitagS(rig.port, "1A2B3C4D");
    cmd(rig.port, "CWRITE 4," + P4, NOCARD);
    writeS(rig.port, "1A2B3C4D");
    hitagS(rig.port, "1A2B3C4D");
    passEnd(rig.port);
    auto recorder = std::make_shared<JournalRecorder>(tj.location(), desk);
    // Worker handles 10, 11 and 12 are mapped to items 1, 2 and 3; the two items set up before the
    // pass get no handle.
    recorder->setItems({{10, ids[1]}, {11, ids[2]}, {12, ids[3]}});
    rig.thr.setRecorder(recorder);
    rig.thr.setPortName(QStringLiteral("ttyS9"));
    // Skip is set at every pause, so the refused card ends item 12 as skipped.
    rig.thr.onPause = [&rig](unsigned, int) { rig.thr.skip = true; };
    rig.thr.beginWriting({{10, "12a45"}, {11, "12345"}, {12, "12346"}}, false);
    rig.thr.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.events.ended(), 20000);
    QVERIFY(rig.thr.wait(5000));
    QCOMPARE(rig.port.errors(), QStringList());
    // The only Journal event is the overwrite of the card that held item 0's number.
    QCOMPARE(rig.events.starting(QStringLiteral("Journal")),
             QStringList{"Journal overwrote #11 1A2B3C4D 000000000012 #0"});

    QBuffer csv;
    QVERIFY(csv.open(QIODevice::ReadWrite));
    const JournalExport::Result exported = JournalExport(j).write(&csv);
    QVERIFY2(exported.status.ok(), qPrintable(exported.status.message()));
    // Fields 2, 4, 5, 7, 8 and 9 of each exported line: number, serial, kind, outcome, and the two
    // reader fields.
    QStringList rows; // number, serial, kind, outcome, reader
    const QList<QByteArray> lines = csv.data().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].trimmed().split(',');
        // Only lines with twelve fields are kept, which also drops the empty piece after the final
        // line feed.
        if (f.size() == 12)
            rows << QString::fromUtf8(f[2] + ' ' + f[4] + ' ' + f[5] + ' ' + f[7] + ' ' + f[8] + ' ' + f[9]);
    }
    // Rows written before the pass have empty reader fields, hence the trailing spaces.
    QCOMPARE(rows, (QStringList{
                       "000000000012 1A2B3C4D HITAG S overwritten  ",
                       "000000000099 00000005 HITAG 2 writing  ",
                       "12a45   invalid ttyS9 readersim 1.0",
                       "12345 1A2B3C4D HITAG S error ttyS9 readersim 1.0",
                       "12345 1A2B3C4D HITAG S done ttyS9 readersim 1.0",
                       "12346 1A2B3C4D HITAG S refused ttyS9 readersim 1.0",
                       "12346 1A2B3C4D HITAG S skipped ttyS9 readersim 1.0",
                   }));
}

void TstThr::vanishedJournal()
{
    TestJournal tj(TestJournal::Sqlite);
    QString error;
    QVERIFY2(tj.create(&error), qPrintable(error));
    const Journal::Identity desk{QStringLiteral("desk-t"), QStringLiteral("1.0-test")};
    qint64 item = 0;
    {
        Journal j;
        QVERIFY(j.open(tj.location(), desk).ok());
        const JournalBatches::Added added = JournalBatches(j).add(
            0, JournalBatches::Range::make(QStringLiteral("ZZZZZ"), 12345, 12345, 1, 0), {"12345"});
        QVERIFY2(added.status.ok(), qPrintable(added.status.message()));
        item = added.itemIds.value(0);
    }

    Rig rig;
    passStart(rig.port);
    noCardS(rig.port);
    hitag2(rig.port, "1A2B3C4D");
    passEnd(rig.port);
    auto recorder = std::make_shared<JournalRecorder>(tj.location(), desk);
    recorder->setItems({{11, item}});
    rig.thr.setRecorder(recorder);
    rig.thr.setPortName(QStringLiteral("ttyS9"));
    // The journal file is removed at every pause, the first coming while the worker waits after
    // the HITAG S probe finds no card.
    rig.thr.onPause = [&tj](unsigned, int) { QFile::remove(tj.path()); };
    rig.thr.beginWriting(one(), false);
    rig.thr.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.events.ended(), 20000);
    QVERIFY(rig.thr.wait(5000));
    // Joined into one string, so a failure shows every script error in its message.
    QCOMPARE(rig.port.errors().join(u'\n'), QString());
    QCOMPARE(rig.port.stepsLeft(), 0);
    const QStringList journal = rig.events.starting(QStringLiteral("Journal"));
    // The pass stops with an event naming the missing file.
    QCOMPARE(journal,
             QStringList{QStringLiteral("Journal stopped #11: journal error: the journal file %1 is gone")
                             .arg(tj.path())});
    // No page write reaches the card that was found after the file was gone.
    for (const QByteArray &w : rig.port.writes())
        QVERIFY2(!w.startsWith("CWRITE"), w.constData());
}

void TstThr::checkRun()
{
    QFETCH(Row, row);

    Rig rig;
    // The script is loaded before the thread starts, so every expected step is in place when the
    // worker first talks to the port.
    row.script(rig.port);
    std::shared_ptr<FakeRecorder> recorder;
    // The recorder is set only when the row lists journal calls, so the other rows run without
    // one.
    if (!row.journal.isEmpty()) {
        recorder = std::make_shared<FakeRecorder>(rig.port, row.answers);
        rig.thr.setRecorder(recorder);
    }
    rig.thr.setPortName(QStringLiteral("ttyS9"));
    rig.thr.setAntiRepeat(row.antiRepeat);
    if (row.writing)
        rig.thr.beginWriting(row.cards, row.lock);
    else
        rig.thr.setCards(row.cards);
    if (row.hook)
        rig.thr.onPause = [&rig, hook = row.hook](unsigned ms, int i) { hook(rig.thr, ms, i); };
    rig.thr.start();
    // The End event marks the run as over; the thread must finish soon after.
    QTRY_VERIFY_WITH_TIMEOUT(rig.events.ended(), 20000);
    QVERIFY(rig.thr.wait(5000));

    // No command out of order, and every scripted step consumed.
    QCOMPARE(rig.port.errors(), QStringList());
    QCOMPARE(rig.port.stepsLeft(), 0);
    // ttyS9 opened exactly once and closed by the end.
    QCOMPARE(rig.port.opened(), QStringList{"ttyS9"});
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(rig.events.lines, row.events);
    QCOMPARE(rig.debug.lines(), row.debug);
    QCOMPARE(rig.thr.pauses(), row.pauses);
    if (!row.cardEvents.isEmpty())
        QCOMPARE(rig.events.cards, row.cardEvents);
    if (recorder)
        QCOMPARE(recorder->calls(), row.journal);
    // The run leaves no Skip pending, and a writing run always ends with writing off.
    QVERIFY(!rig.thr.skip);
    if (row.writing)
        QVERIFY(!rig.thr.writing);
}

// stop() ends the run soon in every state the worker can wait in, with real sleeps.
void TstThr::stopIsPrompt_data()
{
    // Each row leaves the worker waiting in one state, and stop() must end it quickly.
    QTest::addColumn<Script>("script");
    QTest::addColumn<Cards>("cards");
    QTest::addColumn<QString>("reached");  // the event that shows the state is reached
    QTest::addColumn<QStringList>("tail"); // the last events

    QTest::newRow("searching for the reader")
        << Script([](SP &p) { p.setSilentEnd(true); }) << Cards() << QString("DevWait") << QStringList{"End"};
    QTest::newRow("waiting for VER") << Script([](SP &p) {
        for (int i = 0; i < 3; ++i)
            p.expectEsc().answerSub();
        p.setSilentEnd(true);
    }) << Cards() << QString("Msg 0 TIMEOUT")
                                     << QStringList{"End"};
    QTest::newRow("online, reading") << Script([](SP &p) {
        online(p);
        // A hundred idle cycles keep the worker reading well past the time the test needs.
        for (int i = 0; i < 100; ++i)
            cycle(p, i == 0, NOCARD);
    }) << Cards() << QString("DevOnline readersim 1.0")
                                     << QStringList{"End"};
    QTest::newRow("waiting for a card") << Script([](SP &p) {
        passStart(p);
        // Fifty rounds of both probes keep it waiting for a card.
        for (int i = 0; i < 50; ++i) {
            noCardS(p);
            noCard2(p);
        }
    }) << one() << QString("Card 5 #11") << QStringList{"Skip #11", "ListDone", "End"};
}

void TstThr::stopIsPrompt()
{
    QFETCH(Script, script);
    QFETCH(Cards, cards);
    QFETCH(QString, reached);
    QFETCH(QStringList, tail);

    Rig rig;
    script(rig.port);
    rig.thr.realPauses = true;
    rig.thr.setPortName(QStringLiteral("ttyS9"));
    if (!cards.isEmpty())
        rig.thr.beginWriting(cards, false);
    rig.thr.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.events.lines.contains(reached), 10000);
    // Let it settle into its waiting.
    const int writes = rig.port.calls(SP::Write);
    QTRY_VERIFY(rig.port.calls(SP::Write) > writes);

    QElapsedTimer timer;
    timer.start();
    // stop() returns 0 and must come back within two seconds, with the thread already finished.
    QCOMPARE(rig.thr.stop(), 0);
    const qint64 ms = timer.elapsed();
    QVERIFY2(ms < 2000, qPrintable(QStringLiteral("stop took %1 ms").arg(ms)));
    QVERIFY(rig.thr.isFinished());
    QTRY_VERIFY(rig.events.ended());
    QCOMPARE(rig.events.lines.mid(rig.events.lines.size() - tail.size()), tail);
    // A stop while waiting for VER must not report the reader as online.
    if (QTest::currentDataTag() == QLatin1String("waiting for VER"))
        QCOMPARE(rig.events.starting("DevOnline"), QStringList());
    // The worker may end its run before or after stop() says it waits.
    const QStringList lines = rig.debug.lines();
    QCOMPARE(lines.last(), QStringLiteral("Thr::stop() OK"));
    // Exactly one wait line and one end line, whichever order they come in.
    QCOMPARE(lines.count("Thr::stop(-1, 0) wait()..."), 1);
    QCOMPARE(lines.count("Thr::run() end"), 1);
}

void TstThr::startStopsTheRunningOne()
{
    Rig rig;
    rig.port.setSilentEnd(true);
    rig.thr.setPortName(QStringLiteral("ttyS1"));
    // The first run searches ttyS1 without an answer.
    QCOMPARE(rig.thr.start(), 0);
    QTRY_COMPARE(rig.events.lines, QStringList{"DevWait"});
    rig.thr.setPortName(QStringLiteral("ttyS2"));
    // A second start ends the first run: its reason names ttyS1, then End, and the port is closed
    // once before ttyS2 is opened.
    QCOMPARE(rig.thr.start(), 0);
    const QString noReader = QStringLiteral("Reason no reader answers on ttyS1");
    QTRY_COMPARE(rig.events.lines, (QStringList{"DevWait", noReader, "End", "DevWait"}));
    QCOMPARE(rig.port.opened(), (QStringList{"ttyS1", "ttyS2"}));
    QCOMPARE(rig.port.calls(SP::Close), 1);

    // A stop that does not wait long enough says so; the run still ends.
    QTRY_VERIFY(rig.port.calls(SP::Write) > 2);
    // A zero wait times out, which the debug line reports; the run still ends by itself shortly
    // after.
    rig.thr.stop(0, false);
    QVERIFY(rig.debug.contains("Thr::stop(0, 0) wait() TOUT"));
    QTRY_COMPARE(rig.events.lines, (QStringList{"DevWait", noReader, "End", "DevWait",
                                                "Reason no reader answers on ttyS2", "End"}));
    QVERIFY(rig.thr.wait(5000));
    QVERIFY(!rig.port.isOpen());
}

void TstThr::stopWithoutRun()
{
    Rig rig;
    // With no run started, stop() returns 0 and logs nothing.
    QCOMPARE(rig.thr.stop(), 0);
    QCOMPARE(rig.debug.lines(), QStringList());

    // A run that ended by itself leaves `running` set: the next stop finds it finished.
    rig.port.failNext(SP::Open, -2);
    cmd(rig.port, "LED 3C4C5C6S", OK);
    rig.thr.start();
    QTRY_VERIFY(rig.events.ended());
    QVERIFY(rig.thr.wait(5000));
    rig.debug.clear();
    QCOMPARE(rig.thr.stop(), 0);
    // Stopping a run that already ended still logs the wait and OK, and clears running.
    QCOMPARE(rig.debug.lines(), (QStringList{"Thr::stop(-1, 0) wait()...", "Thr::stop() OK"}));
    QVERIFY(!rig.thr.running);
}

QTEST_MAIN(TstThr)
#include "tst_thr.moc"
