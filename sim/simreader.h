#pragma once
#include "sim/simcard.h"
#include "sim/simoptions.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

// The reader's side of the line, without any I/O: bytes come in through receive(), and what is to be
// sent back comes out as Output pieces; time is given by the caller (milliseconds of any steady clock),
// so the logic runs the same in tests as behind the pseudo-terminal.
//
// Framing: a command is a line ending in CR LF; its answer is the answer text, CR LF and SUB (0x1A).
// An ESC byte drops a half-received line and is answered by SUB alone. Empty lines and lines that do
// not begin with a letter (such as answers echoed back by a terminal left in cooked mode) get no answer.
//
// Answers: "00,00,01" accepted; "00,00,00" unknown or malformed command; "00,00,02" no card answered;
// "00,00,03" page write-protected; "00,00,04" no card selected; "00,00,05" no such page;
// "99,00,41,<10 hex>" the EM4100 id read in read mode ("99,00,42,<10 hex>" for an em4100b card);
// "99,06,41,<8 hex>" the serial after CATR or CSELECT; "99,04,41,<pp>,<8 hex>" a page's value.
//
// Transcript lines (onTranscript, without line end): "> COMMAND" received, "> <ESC>", "< ANSWER" sent
// (the text before CR LF SUB, as sent), "< <SUB>" (or "< <XX>" for a garbled SUB), and "! ..." for the
// faults ("! drop", "! garble", "! noise N", "! split A,B", "! tear P old|new", "! ignored"); "# ..." for
// cards laid and taken away. Bytes outside printable ASCII are written as \xNN.
class SimReader
{
public:
    // What to send for one answer: the bytes (SUB and any stray bytes included), a wait before the
    // first byte (radio time), and with --split the offsets where sending pauses and for how long; the
    // SUB always travels in the last piece, together with the stray bytes that follow it.
    struct Output
    {
        QByteArray bytes;
        int delayMs = 0;
        QList<int> cuts;
        QList<int> pausesMs;
        int stray = 0; // the last bytes are noise, sent in one burst right after the SUB
    };

    enum Mode { NoMode = 0, ReadMode = 0x100, HitagSMode = 0x101, Hitag2Mode = 0x102 };

    static constexpr const char *Version = "VER 1.00 readersim 1.0";
    static constexpr int MaxLine = 512;
    static constexpr int KeptSounds = 8;

    explicit SimReader(const SimOptions &options = SimOptions());

    // Adds the loaded cards and the --cards pile and lays the first card of the pile.
    void setup(const QList<SimCard> &loaded);

    QList<Output> receive(const QByteArray &bytes, qint64 nowMs);
    // One command line (without CR LF) against the reader state; the answer text (tears included, no
    // other faults).
    QByteArray execute(const QByteArray &command, qint64 nowMs);

    // Lays the next card of the pile once its pause is over (--feed).
    void tick(qint64 nowMs);
    // When tick() has something to do; -1 when nothing is waiting.
    qint64 dueMs() const { return layAtMs; }

    // One console line; returns what to print (lines ending in LF). Sets quit on "quit".
    QByteArray console(const QByteArray &line, qint64 nowMs);

    // Every card's line (SimCard::dumpLine), in the order the cards came, each ending in LF.
    QByteArray dump() const;

    // Appends a card to the pile; returns its index.
    int addCard(const SimCard &card);
    // Lays the card with that index on the reader; false when a card lies there already.
    bool lay(int index);
    // Takes the card from the reader; onto the pile's top again when back is set.
    void takeAway(bool back, qint64 nowMs);
    // A serial for a new card of that type that no card has yet.
    uint64_t freshSerial(SimCard::Type type);
    const SimCard *fieldCard() const { return field >= 0 ? &cards[size_t(field)] : nullptr; }

    std::function<void(const QByteArray &)> onTranscript;
    std::function<void(const QByteArray &)> onNotice;

    // The faults that the options make happen by chance (--split: always).
    enum class Fault { Drop, Garble, Tear, Noise, Split };
    // When set, decides each time whether a fault happens, in place of the options (for a caller that
    // plays faults of its own choosing); where a garbled character lands, how many stray bytes come and
    // where an answer is split still follow the seed.
    std::function<bool(Fault)> faultChoice;

    SimOptions options;
    std::vector<SimCard> cards;
    QList<int> pile;   // indexes into cards; the first is laid next
    int field = -1;    // the card on the reader
    int selected = -1; // the card chosen by CSELECT, until the link mode changes or it leaves
    int mode = NoMode;
    bool lamps[4] = {};       // lamps 3..6
    QList<QByteArray> sounds; // the last SOUND arguments, newest last
    bool handled = false;     // the card on the reader took or gave a page since it was laid
    bool shown = false;       // the last command before a beep (lamps aside) was a number read (CREAD h)
    bool quit = false;
    qint64 layAtMs = -1;

private:
    Output answer(const QByteArray &text, int delayMs);
    void addNoise(Output *out);
    bool chance(double p);
    // Whether the fault happens: faultChoice's word, or else chance(p).
    bool fault(Fault f, double p);
    int below(int n);
    void log(const QByteArray &line);
    void notice(const QByteArray &line);
    QByteArray pageWrite(const QByteArray &args, qint64 nowMs);
    QByteArray pageRead(const QByteArray &args);
    QByteArray showState() const;
    QByteArray listCards() const;

    std::mt19937_64 rng;
    QByteArray pending;
    bool overflow = false;
    // Where the generated serials of each type begin (indexed by SimCard::Type).
    uint64_t serialBase[std::size(SimCard::Types)] = {0x20000000, 0x50000000, 0x0100000000ULL,
                                                      0x0200000000ULL};
};
