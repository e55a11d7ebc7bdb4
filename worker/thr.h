#pragma once
// The card worker: a thread that owns the serial port and the reader protocol, watches for the reader,
// reads the card on it in every cycle and, while writing is on, writes the card list's numbers onto the
// cards laid on the reader. It reports only by events (worker/events.h) posted to its receiver, and by
// debug lines.
//
// Hand-over between the window (GUI thread) and the worker thread:
//  - setReceiver(obj) or the constructor: the QObject that gets the events (the window). Set it before
//    start(); the worker never touches it otherwise.
//  - setPortName(name) before start(): the port the run opens (read once, when the run begins).
//  - Writing: hand over the card list as it stands, then switch writing on:
//        thr.beginWriting(cards, lockChecked);   // = setCards(cards); lock = ...; writing = true;
//    `cards` is a snapshot: each item's handle and its number text, in display order. The worker takes
//    its own copy under a mutex when the pass begins; the window need not keep anything alive for it.
//    Switching writing off: thr.writing = false. Skipping the current card: thr.skip = true.
//  - Anti-Repeat: setAntiRepeat(state != Qt::Unchecked) on every change of the check box (on and partly
//    on both count as on).
//  - The production record: setRecorder(recorder) before writing is switched on (null: nothing is
//    recorded). A pass takes the recorder with the card list and calls it in the worker thread: the
//    claim of each item before its card is touched, the "writing" row before the first page write,
//    the outcome before the card is reported done, and endPass() at the end. When the record fails,
//    nothing more is written: the pass stops with evtJournal (Stopped); an item another desk holds is
//    left with evtJournal (Taken, DoneElsewhere) and the pass goes on.
//  - stop() blocks until the run has ended; the worker checks `running` at least once per command
//    exchange, every sleep returns at once when `running` is cleared, and every exchange ends within its
//    deadline whatever the device on the line does (reader/proto.h), so a run ends soon after a stop.
//    The window passes stopLimit, never no limit; the destructor does the same and terminates a run that
//    has not ended by then. Stop the worker before the receiver is destroyed (a window that owns its Thr
//    as a member does so by construction: the member is destroyed before the window's QObject part).
//  - A run stopped while no reader is online says why before its evtEnd (evtReason: nothing answers, or
//    the device sends without pause); so does a run that ends because card reading failed.
// Events name card list items by handle: evtCard and evtSkip carry the handle given in the snapshot.
//
// The code: the thread, hand-over, start/stop, transact and the device loop in worker/thr.cpp; reading
// the card on the reader in worker/cardread.cpp; writing a card in worker/cardwrite.cpp, by the card
// kinds of worker/cardkinds.h. What is said to the reader and how its answers read is the reader's
// command vocabulary (reader/readercommands.h); the worker decides what to do about the answers.
//
// For tests, the worker can run over any Port given to the constructor instead of its own ComPort, and
// its sleeps all go through pause(), which a test may override (a subclass that does so must call
// stop() in its own destructor, before the worker thread could call into a half-destroyed object).

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <atomic>
#include <climits>
#include <QElapsedTimer>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "reader/comport.h"
#include "reader/proto.h"
#include "reader/readercommands.h"
#include "worker/cardkinds.h"
#include "worker/cardrecorder.h"

class QEvent;
struct CardKindInfo;

class Thr : public QThread, public ReaderLine
{
public:
    // One item of the card list as handed over for a writing pass.
    struct Card
    {
        quint64 handle = 0;
        QString number;
    };

    // No limit for stop().
    static constexpr unsigned noLimit = UINT_MAX;
    // How long the window waits for a run to end: the exchange in flight (its command written within
    // one second, its answer ended within the exchange deadline) and the closing lamp command, with room
    // to spare. A run ends long before unless the port driver itself hangs.
    static constexpr unsigned stopLimit = 3000;
    // How long stop() lets a call of the production record in flight end by itself before it cuts
    // it (CardRecorder::interrupt): a healthy one takes milliseconds, and cutting it could leave its
    // card unsure; one on a server that does not answer would hold the run past stopLimit. At most a
    // third of the wait.
    static constexpr unsigned recorderGrace = 1000;

    // receiver: gets the events (may be set later). port: the channel to use instead of the worker's
    // own ComPort (not owned; must outlive the worker).
    explicit Thr(QObject *receiver = nullptr, Port *port = nullptr);
    ~Thr() override;
    Thr(const Thr &) = delete;
    Thr &operator=(const Thr &) = delete;

    void setReceiver(QObject *receiver);
    void setPortName(const QString &name);
    QString portName() const;
    // The card list for the next writing pass (handles and number texts, display order).
    void setCards(const QList<Card> &cards);
    // setCards, copy the lock choice, then set `writing`.
    void beginWriting(const QList<Card> &cards, bool lockCards);
    void setAntiRepeat(bool on);
    bool antiRepeat() const;
    // The production record for the next writing passes; null: none.
    void setRecorder(std::shared_ptr<CardRecorder> recorder);
    // The listener told of every exchange on the reader line (the line monitor); null: none. Any
    // thread; the tap must outlive the worker's exchanges (an exchange in flight may still call the
    // one just replaced).
    void setLineTap(LineTap *tap);

    // Starts a run; a run still going is stopped (and waited for, up to stopLimit) first. Returns 0, or
    // -1 when the old run did not end: then no run is started, and evtEnd says so to the receiver.
    int start();
    // Clears `running` and waits up to waitMs (noLimit: no limit) for the run to end, cutting a call of
    // the production record that is still in flight after recorderGrace; with kill, a run that does
    // not end in time is terminated. Returns 0.
    int stop(unsigned waitMs = noLimit, bool kill = false);

    // One command exchange: the answer without trailing CR/LF, or nothing (posting "ERROR" for a port
    // failure, "TIMEOUT" for no answer). A port failure also ends the run (evtPortErr, `running`
    // cleared), and no further exchange of this run is tried. The reader's commands (`reader`) go
    // through here.
    std::optional<QByteArray> transact(const QByteArray &command) override;
    // Reads the card on the reader; evtCardRead once the same number was read twice in a row. Returns 0
    // (number: the card's number, 0 when no card answered),
    // -1 the read link mode failed, -2 the read command got no answer, -3/-4 a card answer of the
    // first/second form whose number does not parse.
    int zeloRead(quint64 *number);
    // Writes one card of a pass; returns 0. The item's end is always announced: evtCard cardDone, or
    // evtSkip for a card left unwritten (a refused number included).
    int writeCard(const Card &card);
    // Writes one page (value: 8 hex digits) and reads it back: 0 equal; -1 write refused; -2 read-back
    // refused; -3 read back differs; -11 no answer to the write; -12 no answer to the read-back; -13 not
    // written, the item's claim no longer holds (confirmWrite()).
    int ht2Write(int page, const QByteArray &value);
    // Right before a page write of a pass: whether the production record still confirms the item's
    // claim. False: the item is given up (reported as lost or as a failed record), nothing may be
    // written for it. True without a record.
    bool confirmWrite();

    // The reader's commands, each an exchange through transact(). Worker thread only.
    ReaderCommands reader{*this};

    std::atomic<bool> running{false};
    std::atomic<bool> writing{false};
    std::atomic<bool> skip{false};
    std::atomic<bool> needLink{false};
    std::atomic<bool> lock{false};
    // Set by the window that checks cards against its journal: a card laid while no pass runs is also
    // asked for its serial (in each kind's link mode in turn, once per card laid), so that the window
    // can tell it from the card the journal names. Off: the idle cycle reads the number only.
    std::atomic<bool> serialWhenIdle{false};
    // The operator's answer while the worker asks for the card of an unsure attempt (JournalEvent
    // Check): checkWriteAgain (the card is not at hand: write the number again) or checkLeaveOut
    // (leave the item). Cleared when a check begins; any thread sets it.
    enum : int { checkNone = 0, checkWriteAgain = 1, checkLeaveOut = 2 };
    std::atomic<int> checkAnswer{checkNone};

    // Serial of the card written last in the current pass; 0: none. Worker thread only.
    quint32 lastUid = 0;

    // How long the run waits, from evtDevWait on, for any answer of a reader before it says that none
    // answers (evtReason reasonNoReaderYet, once per run). Set before start().
    unsigned noReaderHintMs = 5000;

protected:
    void run() override;
    // Sleeps ms milliseconds, or less when `running` is cleared meanwhile.
    virtual void pause(unsigned ms);

private:
    // What one writeCard call keeps from one attempt to the next.
    struct CardTry
    {
        quint64 handle = 0;
        QByteArray page4, page5; // the card number's code
        qsizetype kind = 0;      // index in cardKinds() of the kind probed next
        quint32 uid = 0;         // serial of the card that answered last in this call; 0: none yet
        qsizetype uidKind = -1;  // index in cardKinds() of that card's kind
        bool left = false;       // the last probe showed that card gone (see probe())
        int failures = 0;        // counted page failures
        int refusedInRow = 0;    // writes of pages 4 and 5 refused in a row by the card `uid`
        // Each report is posted once per spell: no card, the card written last, the card gone.
        bool waitRep = false, chgRep = false, outRep = false;
        CardKind cardKind = CardKind::Unknown; // of the card that answered last
        // The production record: the item is claimed by this desk; the card of its unsure attempt to be
        // checked first (0: none); the item was given up by the record (claim lost, record failed);
        // a card refused because it holds a done number of the batch (not asked about again).
        bool claimed = false;
        quint32 check = 0;
        bool stopped = false;
        quint32 keptUid = 0;
    };
    // What checking the card of an unsure attempt came to: the card holds the number (the item is
    // done), the number is to be written as usual, or the item is left.
    enum class CheckEnd { Held, Write, Left };
    // What the record said to a card about to be written: go on, the card is refused (it holds a done
    // number of the batch), or the item is left.
    enum class Begun { Go, Refused, Stop };
    // What probing for a card of one kind came to: a card (its serial taken), no card, or a failure
    // that ends the attempt.
    enum class Probe { Found, NoCard, Failed };

    // Exchanges straight through the protocol, not through transact: no message when one fails, and
    // they are still sent after a port failure or a stop (the lamps at the end of a run or a pass).
    class DirectLine : public ReaderLine
    {
    public:
        explicit DirectLine(Proto &p) : proto(p) {}
        std::optional<QByteArray> transact(const QByteArray &command) override;

    private:
        Proto &proto;
    };

    void post(QEvent *event);
    void wake();

    // The device loop.
    bool openPort();
    void deviceLoop();
    void readerMissed(int &on);
    void readerAnswered(int &on);
    void hintNoReader();
    bool onlineCycle();
    void writingPass();

    // Card writing (worker/cardwrite.cpp).
    Probe probe(CardTry &t, const CardKindInfo &kind);
    ReaderCommands::CardReply find(const CardKindInfo &kind);
    void noCard(CardTry &t);
    bool refuseLastCard(CardTry &t);
    int writeCode(CardTry &t, const CardKindInfo &kind, bool locked);
    void countedFailure(CardTry &t, int page);
    void endItem(quint64 handle, bool written);
    // The card holds the item's number (written now, or found so): beep, remember it as the card
    // written last, report it done.
    void cardWritten(CardTry &t, CardKind kind, bool locked);

    // Checking the card of an unsure attempt (worker/cardcheck.cpp).
    CheckEnd checkCard(CardTry &t);
    std::optional<CardRecorder::Verdict> cardHolds(CardTry &t, const CardKindInfo &kind, bool *locked);

    // The production record (worker/cardrecord.cpp). Each returns false when the item is to be left:
    // the record failed (the pass is stopped) or another desk has the item.
    void beginRecording();
    void endRecording();
    bool recordClaim(CardTry &t, const QString &number);
    Begun recordBegin(CardTry &t);
    bool recordOutcome(CardTry &t, CardRecorder::Outcome outcome, bool locked);
    bool recordVerdict(CardTry &t, CardRecorder::Verdict verdict, bool locked);
    // beforeWrite: asked right before a page write (the card at hand may hold part of the number).
    bool confirmClaim(CardTry &t, bool beforeWrite = false);
    void recordInvalid(const Card &card);
    void recordLeft(CardTry &t, bool written);
    // The record failed: stops the pass (writing off) and tells the window.
    void recordFailed(CardTry &t, const QString &error, bool unsure);
    // Another desk has the item now; unsure: the card at hand was written and may hold the number.
    void recordLost(CardTry &t, const QString &desk, bool unsure = false);

    std::atomic<QObject *> receiver{nullptr};
    std::atomic<bool> antiRepeatOn{false};

    mutable QMutex handOver; // guards name, cards, nextRecorder and passRecorder
    QString name;
    QList<Card> cards;
    std::shared_ptr<CardRecorder> nextRecorder;
    // The recorder of the pass under way, for stop() to interrupt; cleared before its endPass().
    std::shared_ptr<CardRecorder> passRecorder;
    // The recorder of the pass under way and the reader's version; worker thread only.
    std::shared_ptr<CardRecorder> recorder;
    QString readerVersion;
    // The item being written, for confirmWrite(); worker thread only.
    CardTry *current = nullptr;

    std::mutex sleepMutex;
    std::condition_variable sleeper;

    ComPort com;
    Proto proto;
    char answer[1024] = {};
    DirectLine directLine{proto};
    ReaderCommands direct{directLine};
    // Worker thread only: an exchange of this run failed on the port; the reader is online (announced
    // and not missed since); the device sent without pause since a reader last answered.
    bool portFailed = false;
    bool readerOnline = false;
    bool lineFlooded = false;
    // Since evtDevWait: a reader has answered an ESC; the reason already given that none answers (0:
    // none yet).
    QElapsedTimer waitingSince;
    bool readerHeard = false;
    int noReaderHint = 0;
    // The port this run opened.
    QString runPort;
    // The last failed card read got no answer (rather than one that was refused or did not parse).
    bool readUnanswered = false;
    // The card number of the first form that the last card read gave; none after any other answer,
    // at the start of a run and after a writing pass. Worker thread only.
    struct LastRead
    {
        quint64 number = 0;
        bool shown = false; // an evtCardRead was posted for this card
    };
    std::optional<LastRead> lastRead;
    // The serial of the card on the reader, looked for in each kind's link mode; 0 when none answers.
    // The read mode is linked again in the next cycle.
    quint32 idleSerial();
};
