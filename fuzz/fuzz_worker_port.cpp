// The card worker (worker/thr.h) over a port that answers every line it writes with the fuzzer's bytes.
//
// Input: byte 0 the run's choices (bit 0 "Lock Cards", bit 1 Anti-Repeat, bit 2 the port does not open,
// bit 3 its speed cannot be set, bits 4 to 6 the number of items, 0 to 4 (5 to 7 count as 0 to 2),
// bit 7 writing on from the start); one byte per item choosing its number text from a table (numbers
// that fit the code, the largest, one past it, texts that are no number); the serial and page 1 of the
// card the port plays (4 bytes each, least significant first). Then, for every line the worker writes
// (a command or ESC), a control byte and the bytes it asks for:
//   0xFF the first read fails; 0xFE the write fails; 0xF0, 0xF1, 0xF2 the operator presses Skip,
//   switches writing off, or switches it on again with the same list, and the reader answers well;
//   otherwise bits 0 to 2 the answer: 0 the card's own (a reader with one card in the field: pages
//   kept, its serial, the code in pages 4/5 read as the card number), 1 none, 2 "00,00,00", 3 "00,00,02",
//   4 a data answer (a byte: its prefix from a table in bits 0 to 2, its number of characters in bits
//   3 to 7, then a byte per character, hex digits of either case), 5 raw bytes (a length byte, then
//   them), 6 the card's own answer with one character replaced (position byte, character byte), 7 the
//   card's answer with another value (a new card's serial, a page misread, another number: 4 or 5
//   bytes); bit 3 the answer comes in pieces (a byte: their size); bit 4 stray bytes follow the SUB
//   (a length byte, then them); bit 5 the answer breaks off before its SUB; bit 6 junk comes before the
//   answer (a length byte, then it); bit 7 a stale answer arrives after it.
// When the input is used up the port waits for the stop, and from then on every read times out.
// Checks:
//  - every value written to a page is derived by the worker: pages 4 and 5 the code of the number of
//    the item being written (worker/emcode.h), page 3 the HITAG 2 configuration word, page 1 the HITAG
//    S configuration whose outer bytes come from two reads of page 1 that agreed; no other page, no
//    write outside an item or for an item whose number cannot be written;
//  - a card is reported done (evtCard status 2) at most once per item, only after pages 4, 5 and the
//    configuration page were written with those values and read back in the same attempt, with the
//    serial that the card gave (HITAG 2: twice alike; HITAG S: the one selected), with serial 0 only
//    once another card was done in the pass (0 stands for none), and, within one pass, not for the
//    card reported done just before unless a probe in between gave no serial and Anti-Repeat is off
//    (the worker itself wants more: a plain "no card" from the probe of that card's kind);
//  - the items are taken up in list order, each ends (done or evtSkip) before the next, evtCardRead
//    follows two card reads in a row that gave the same number, evtEnd comes last;
//  - once stopped, the worker writes no more than the closing lamp commands, and the run ends within
//    the stop's bound (fuzz/workerrun.h).

#include "fuzz/fuzzcheck.h"
#include "fuzz/workerrun.h"
#include "sim/simcard.h"
#include "worker/emcode.h"
#include "worker/events.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <cstring>
#include <optional>

namespace {

constexpr char Esc = 0x1B;
constexpr char Sub = 0x1A;

struct Item
{
    const char *text;
    std::optional<quint64> number; // none: the text cannot be written
};

const Item itemTable[16] = {
    {"0", 0},
    {"12345", 12345},
    {"999999999999", 999999999999ull},
    {"1099511627775", 1099511627775ull},
    {"1099511627776", std::nullopt},
    {"", std::nullopt},
    {"12a", std::nullopt},
    {"000000000042", 42},
    {"123456789012", 123456789012ull},
    {"-1", std::nullopt},
    {" 5", std::nullopt},
    {"18446744073709551616", std::nullopt},
    {"4294967296", 4294967296ull},
    {"1", 1},
    {"99999999999999999999", std::nullopt},
    {"\xd9\xa3", std::nullopt}, // an Arabic-Indic digit three
};

const char *const prefixes[8] = {"99,04,41,01,", "99,04,41,04,", "99,04,41,05,", "99,04,41,03,",
                                 "99,06,41,",    "99,00,41,",    "99,00,42,",    "00,00,01"};
const char hexChars[] = "0123456789ABCDEFabcdef";

// The hexadecimal number right after `prefix`: at least one digit, at most `digits` significant ones.
std::optional<quint64> hexRun(const QByteArray &text, const char *prefix, int digits)
{
    static const QRegularExpression run(QStringLiteral("^0*([0-9A-Fa-f]+)"));
    if (!text.startsWith(prefix))
        return std::nullopt;
    const QString rest = QString::fromLatin1(text.mid(qsizetype(strlen(prefix))));
    const QRegularExpressionMatch m = run.match(rest);
    if (!m.hasMatch())
        return std::nullopt;
    QString significant = m.captured(1);
    if (significant.size() > digits)
        return std::nullopt;
    return significant.toULongLong(nullptr, 16);
}

// A page read's value: "99,04,41,pp," and exactly 8 hex digits.
std::optional<quint32> pageValue(const QByteArray &text, int page)
{
    static const QRegularExpression form(
        QStringLiteral("^99,04,41,(\\d\\d),([0-9A-Fa-f]{8})(?![0-9A-Fa-f])"));
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(text));
    if (!m.hasMatch() || m.captured(1).toInt() != page)
        return std::nullopt;
    return m.captured(2).toUInt(nullptr, 16);
}

QByteArray hex8(quint32 v)
{
    return QByteArray::number(v, 16).toUpper().rightJustified(8, '0');
}

// One piece of the reader's bytes for a read, or a failing read.
struct Piece
{
    QByteArray bytes;
    bool fails = false;
};

// The answer text the worker takes from the pieces: what comes before the first SUB (cut to its 1023
// characters and at a NUL, trailing CR and LF removed), or none when no SUB comes or a read fails first.
std::optional<QByteArray> delivered(const QList<Piece> &pieces)
{
    QByteArray all;
    for (const Piece &p : pieces) {
        if (p.fails)
            return std::nullopt;
        const qsizetype sub = p.bytes.indexOf(Sub);
        if (sub < 0) {
            all += p.bytes;
            continue;
        }
        all += p.bytes.left(sub);
        if (all.isEmpty())
            return std::nullopt; // an empty answer is none
        all.truncate(1023);
        const qsizetype nul = all.indexOf('\0');
        if (nul >= 0)
            all.truncate(nul);
        while (all.endsWith('\r') || all.endsWith('\n'))
            all.chop(1);
        return all;
    }
    return std::nullopt;
}

// The card in the field as the port plays it.
struct Model
{
    quint32 serial = 0;
    quint32 pages[8] = {};

    QByteArray answer(const QByteArray &command)
    {
        static const QRegularExpression write(QStringLiteral("^CWRITE ([1-7]),([0-9A-F]{8})$"));
        static const QRegularExpression read(QStringLiteral("^CREAD ([0-7])$"));
        if (command == "VER")
            return "VER 1.00 fuzz";
        if (command == "CREAD h") {
            uint64_t id = 0;
            if (!EmCode::decodePages(pages[4], pages[5], &id))
                return "00,00,02";
            return "99,00,41," + QByteArray::number(qulonglong(id), 16).toUpper().rightJustified(10, '0');
        }
        if (command == "CATR" || command.startsWith("CSELECT "))
            return "99,06,41," + hex8(serial);
        QRegularExpressionMatch m = write.match(QString::fromLatin1(command));
        if (m.hasMatch()) {
            pages[m.captured(1).toInt()] = m.captured(2).toUInt(nullptr, 16);
            return "00,00,01";
        }
        m = read.match(QString::fromLatin1(command));
        if (m.hasMatch()) {
            const int page = m.captured(1).toInt();
            return "99,04,41,0" + QByteArray::number(page) + ',' + hex8(pages[page]);
        }
        if (command.startsWith("CLINK ") || command.startsWith("LED ") || command.startsWith("SOUND "))
            return "00,00,01";
        return "00,00,00";
    }

    // The same answer with another value: another card, a page misread, another number.
    QByteArray other(const QByteArray &command, FuzzInput &in)
    {
        if (command == "CATR" || command.startsWith("CSELECT ")) {
            serial = in.u32();
            return answer(command);
        }
        if (command.startsWith("CREAD ") && command != "CREAD h")
            return answer(command).left(12) + hex8(in.u32());
        if (command == "CREAD h") {
            const quint64 n = in.u32() | (quint64(in.byte()) << 32);
            return "99,00,41," + QByteArray::number(n, 16).toUpper().rightJustified(10, '0');
        }
        return answer(command);
    }
};

// What the worker did, checked as it happens. All of it runs in the worker thread (events arrive at
// the port's operations), and evtEnd in the calling thread after the run.
class Checker
{
public:
    Checker(const QList<Item> &items, const QList<Thr::Card> &cards, bool lock, bool antiRepeat)
        : items(items), cards(cards), lock(lock), antiRepeat(antiRepeat)
    {
    }

    void event(const QEvent &e);
    // A line the worker wrote and the answer it got; `late`: written after the stop.
    void command(const QByteArray &command, const std::optional<QByteArray> &answer, bool late);

    bool ended = false;

private:
    struct Write
    {
        quint32 value = 0;
        bool ok = false; // the write counts as done, so a read-back can confirm it
    };
    struct Attempt
    {
        CardKind kind = CardKind::Unknown;
        QList<std::optional<QByteArray>> finds; // answers to the command that finds the card
        std::optional<quint32> selected;        // HITAG S: the serial selected
        QMap<int, Write> writes;
        QMap<int, quint32> verified; // pages written and read back with that value
        QList<quint32> page1Reads;   // page 1 as read since the last write
    };

    void card(const CardEvent &e);
    void done(const CardEvent &e);
    void pageWrite(int page, quint32 value, const std::optional<QByteArray> &answer);
    void pageRead(int page, const std::optional<QByteArray> &answer);
    const Item *currentItem() const { return current >= 0 ? &items[current] : nullptr; }

    const QList<Item> items;
    const QList<Thr::Card> cards;
    const bool lock;
    const bool antiRepeat;

    bool inPass = false;
    qsizetype next = 0;     // the next item of the pass
    qsizetype current = -1; // the item being written
    bool itemEnded = true;
    bool itemDone = false;
    bool itemSkipped = false;
    quint32 lastDone = 0; // the serial of the card reported done last in this pass
    bool noCardSince = false;
    Attempt attempt;
    QList<std::optional<quint64>> reads; // card reads since the last pass, first form
    int lateLines = 0;
};

void Checker::event(const QEvent &e)
{
    FUZZ_CHECK(!ended);
    switch (int(e.type())) {
    case evtEnd:
        ended = true;
        break;
    case evtCard:
        card(static_cast<const CardEvent &>(e));
        break;
    case evtSkip: {
        const auto &v = static_cast<const ValEvent &>(e);
        FUZZ_CHECK(current >= 0 && v.item == cards[current].handle && !itemSkipped);
        itemEnded = true;
        itemSkipped = true;
        break;
    }
    case evtListDone:
        FUZZ_CHECK(current < 0 || itemEnded);
        inPass = false;
        current = -1;
        break;
    case evtCardRead: {
        const quint64 n = static_cast<const ReadEvent &>(e).number;
        FUZZ_CHECK(reads.size() >= 2 && reads.last() == n && reads[reads.size() - 2] == n);
        break;
    }
    default:
        break;
    }
}

void Checker::card(const CardEvent &e)
{
    if (e.status == cardStarted) {
        FUZZ_CHECK(inPass && itemEnded);
        FUZZ_CHECK(next < cards.size() && e.item == cards[next].handle);
        current = next++;
        itemEnded = false;
        itemDone = false;
        itemSkipped = false;
        return;
    }
    FUZZ_CHECK(current >= 0 && e.item == cards[current].handle && !itemEnded);
    if (e.status == cardBadNumber)
        FUZZ_CHECK(!items[current].number);
    else
        FUZZ_CHECK(items[current].number);
    if (e.status == cardDone)
        done(e);
}

void Checker::done(const CardEvent &e)
{
    FUZZ_CHECK(!itemDone);
    itemDone = true;
    itemEnded = true;
    FUZZ_CHECK(e.kind == attempt.kind && e.locked == lock);
    // Serial 0 stands for none: such a card is taken for the card written last while none was.
    FUZZ_CHECK(e.serial != 0 || lastDone != 0);
    // The serial is the card's: HITAG 2 gave it twice alike; HITAG S gave it and it was selected.
    int agreeing = 0;
    for (const std::optional<QByteArray> &find : attempt.finds)
        agreeing += find && hexRun(*find, "99,06,41,", 8) == e.serial;
    if (e.kind == CardKind::Hitag2) {
        FUZZ_CHECK(agreeing >= 2);
    } else {
        FUZZ_CHECK(agreeing >= 1 && attempt.selected == e.serial);
    }
    const EmCode code(*items[current].number);
    FUZZ_CHECK(attempt.verified.contains(4) && hex8(attempt.verified[4]) == code.pageHex(0));
    FUZZ_CHECK(attempt.verified.contains(5) && hex8(attempt.verified[5]) == code.pageHex(1));
    FUZZ_CHECK(attempt.verified.contains(e.kind == CardKind::Hitag2 ? 3 : 1));
    if (e.serial == lastDone)
        FUZZ_CHECK(!antiRepeat && noCardSince);
    lastDone = e.serial;
    noCardSince = false;
}

void Checker::command(const QByteArray &command, const std::optional<QByteArray> &answer, bool late)
{
    static const QRegularExpression write(QStringLiteral("^CWRITE (\\d+),(.*)$"));
    static const QRegularExpression read(QStringLiteral("^CREAD (\\d+)$"));
    static const QRegularExpression select(QStringLiteral("^CSELECT ([0-9A-F]{8})$"));
    if (late) {
        // Only the closing lamp commands once the worker is stopped.
        FUZZ_CHECK(command == "LED 4C" || command == "LED 3C4C5C6S");
        FUZZ_CHECK(++lateLines <= 2);
        return;
    }
    if (command == "LED 3C4S") {
        inPass = true;
        next = 0;
        current = -1;
        itemEnded = true;
        lastDone = 0;
        noCardSince = false;
        reads.clear();
        return;
    }
    if (command == "CLINK 0x0101" || command == "CLINK 0x0102" || command == "CLINK 0x100") {
        attempt = Attempt();
        attempt.kind = command == "CLINK 0x0101"   ? CardKind::HitagS
                       : command == "CLINK 0x0102" ? CardKind::Hitag2
                                                   : CardKind::Unknown;
        return;
    }
    if (command == "CREAD h") {
        reads.append(answer ? hexRun(*answer, "99,00,41,", 16) : std::nullopt);
        return;
    }
    const QString text = QString::fromLatin1(command);
    const bool find =
        command == "CATR" || (command == "CSELECT 5E21A7C3" && attempt.kind == CardKind::Hitag2);
    if (find) {
        FUZZ_CHECK(attempt.kind == (command == "CATR" ? CardKind::HitagS : CardKind::Hitag2));
        attempt.finds.append(answer);
        if (answer && !answer->startsWith("99,06,41"))
            noCardSince = true;
        return;
    }
    QRegularExpressionMatch m = select.match(text);
    if (m.hasMatch()) {
        // HITAG S: the serial the card gave.
        const quint32 serial = m.captured(1).toUInt(nullptr, 16);
        FUZZ_CHECK(attempt.kind == CardKind::HitagS && attempt.finds.size() == 1 && attempt.finds[0]
                   && hexRun(*attempt.finds[0], "99,06,41,", 8) == serial);
        attempt.selected = serial;
        return;
    }
    m = write.match(text);
    if (m.hasMatch()) {
        static const QRegularExpression value(QStringLiteral("^[0-9A-F]{8}$"));
        FUZZ_CHECK(value.match(m.captured(2)).hasMatch());
        pageWrite(m.captured(1).toInt(), m.captured(2).toUInt(nullptr, 16), answer);
        return;
    }
    m = read.match(text);
    if (m.hasMatch()) {
        pageRead(m.captured(1).toInt(), answer);
        return;
    }
    static const QStringList others{"VER",           "LED 3C4C5C6S",  "LED 3C4C5C6C",  "LED 3S4C5C",
                                    "LED 4C",        "LED 3C5S",      "LED 3C",        "LED 3S",
                                    "SOUND 4000, 5", "SOUND 1000, 1", "SOUND 120, 200"};
    FUZZ_CHECK(others.contains(text));
}

void Checker::pageWrite(int page, quint32 value, const std::optional<QByteArray> &answer)
{
    const Item *item = currentItem();
    FUZZ_CHECK(item && !itemEnded && item->number);
    const EmCode code(*item->number);
    switch (page) {
    case 4:
    case 5:
        FUZZ_CHECK(attempt.kind != CardKind::Unknown);
        FUZZ_CHECK(hex8(value) == code.pageHex(page - 4));
        break;
    case 3:
        FUZZ_CHECK(attempt.kind == CardKind::Hitag2);
        FUZZ_CHECK(value == SimCard::em4100Config(SimCard::Hitag2, lock));
        break;
    case 1: {
        FUZZ_CHECK(attempt.kind == CardKind::HitagS);
        // The outer bytes come from a value that two reads of page 1 gave alike.
        std::optional<quint32> agreed;
        for (qsizetype i = 0; i < attempt.page1Reads.size(); ++i)
            for (qsizetype j = i + 1; j < attempt.page1Reads.size(); ++j)
                if (attempt.page1Reads[i] == attempt.page1Reads[j])
                    agreed = attempt.page1Reads[i];
        FUZZ_CHECK(agreed);
        FUZZ_CHECK(value == SimCard::em4100Config(SimCard::HitagS, lock, *agreed));
        break;
    }
    default:
        FUZZ_CHECK(false && "a page the worker never writes");
    }
    // Pages 3 to 5 count as written when the reader accepted; page 1 also when it did not answer.
    const bool accepted = answer && answer->startsWith("00,00,01");
    attempt.writes[page] = Write{value, accepted || (page == 1 && !answer)};
    attempt.verified.remove(page);
    attempt.page1Reads.clear();
}

void Checker::pageRead(int page, const std::optional<QByteArray> &answer)
{
    FUZZ_CHECK(page == 1 || page == 3 || page == 4 || page == 5);
    FUZZ_CHECK(attempt.kind != CardKind::Unknown);
    if (!attempt.writes.contains(page)) {
        // Page 1 read before its write: the old value.
        FUZZ_CHECK(page == 1);
        if (const std::optional<quint32> v = answer ? pageValue(*answer, 1) : std::nullopt)
            attempt.page1Reads.append(*v);
        return;
    }
    const Write &w = attempt.writes[page];
    if (!w.ok || !answer)
        return;
    // The data of a page read begins at its thirteenth character.
    const bool same = page == 1 ? pageValue(*answer, 1) == w.value
                                : answer->startsWith("99,04,41") && answer->mid(12, 8) == hex8(w.value);
    if (same)
        attempt.verified[page] = w.value;
}

// The reader's side: the answers the input asks for.
class ScriptPort : public WorkerPort
{
public:
    ScriptPort(FuzzInput &in, Model &model, Checker &checker, const QList<Thr::Card> &cards, bool lock)
        : in(in), model(model), checker(checker), cards(cards), lock(lock)
    {
    }

    bool openFails = false;
    bool speedFails = false;

    int open(const QString &name) override
    {
        WorkerPort::open(name);
        return openFails ? -2 : 0;
    }
    int setSpeed(int baud) override
    {
        WorkerPort::setSpeed(baud);
        return speedFails ? -2 : 19200;
    }
    int write(const char *data, int length, unsigned timeoutMs) override;
    int read(char *buffer, int capacity, unsigned timeoutMs) override;
    int purge() override
    {
        arrive();
        queue.clear();
        return 0;
    }

private:
    QByteArray answerBytes(const QByteArray &command, uint8_t control);
    QByteArray takeBytes(int most);

    FuzzInput &in;
    Model &model;
    Checker &checker;
    const QList<Thr::Card> cards;
    const bool lock;
    QList<Piece> queue;
};

QByteArray ScriptPort::takeBytes(int most)
{
    const int n = in.byte() % (most + 1);
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += char(in.byte());
    return bytes;
}

QByteArray ScriptPort::answerBytes(const QByteArray &command, uint8_t control)
{
    const bool esc = command.isNull();
    QByteArray text;
    switch (control & 7) {
    case 0:
        if (!esc)
            text = model.answer(command);
        break;
    case 1:
        return QByteArray(); // nothing at all
    case 2:
        text = esc ? "X" : "00,00,00";
        break;
    case 3:
        text = esc ? "" : "00,00,02";
        break;
    case 4: {
        const uint8_t form = in.byte();
        text = prefixes[form & 7];
        for (int i = 0; i < (form >> 3); ++i)
            text += hexChars[in.byte() % (sizeof hexChars - 1)];
        break;
    }
    case 5:
        text = takeBytes(63);
        break;
    case 6:
        if (!esc) {
            text = model.answer(command);
            const uint8_t at = in.byte();
            text[at % text.size()] = char(in.byte());
        }
        break;
    case 7:
        if (!esc)
            text = model.other(command, in);
        break;
    }
    QByteArray bytes = (control & 0x40) ? takeBytes(15) : QByteArray();
    bytes += esc ? text : text + "\r\n";
    if (control & 0x20)
        return bytes; // breaks off before its SUB
    bytes += Sub;
    if (control & 0x10)
        bytes += takeBytes(7);
    return bytes;
}

int ScriptPort::write(const char *data, int length, unsigned)
{
    arrive();
    const QByteArray line(data, length);
    const bool escLine = line == QByteArray(1, Esc);
    QByteArray command;
    if (!escLine) {
        FUZZ_CHECK(line.endsWith("\r\n"));
        command = line.chopped(2);
        FUZZ_CHECK(!command.contains('\r') && !command.contains('\n') && !command.contains(Sub));
    }
    if (stopped()) {
        FUZZ_CHECK(!escLine);
        checker.command(command, std::nullopt, true);
        return length;
    }
    if (in.left() == 0) {
        // The exchange in flight when the input is used up: it gets no answer.
        usedUp();
        if (!escLine)
            checker.command(command, std::nullopt, false);
        return length;
    }
    uint8_t control = in.byte();
    if (control == 0xFE)
        return -2;
    if (control >= 0xF0 && control <= 0xF2) {
        // The operator, at this point of the worker's course.
        if (control == 0xF0)
            worker()->skip = true;
        else if (control == 0xF1)
            worker()->writing = false;
        else
            worker()->beginWriting(cards, lock);
        control = 0;
    }
    queue.clear();
    if (control == 0xFF) {
        queue.append(Piece{QByteArray(), true});
    } else {
        const QByteArray bytes = answerBytes(escLine ? QByteArray() : command, control);
        const int size = (control & 0x08) ? 1 + in.byte() % 6 : 4096;
        for (qsizetype at = 0; at < bytes.size(); at += size)
            queue.append(Piece{bytes.mid(at, size)});
        if (control & 0x80)
            queue.append(Piece{"00,00,01\r\n\x1A"});
    }
    if (!escLine) {
        const std::optional<QByteArray> answer = delivered(queue);
        if (tracing())
            traceLine(QStringLiteral("> ") + QString::fromLatin1(command) + QStringLiteral("\n< ")
                      + (answer ? QString::fromLatin1(answer->toPercentEncoding(" ,."))
                                : QStringLiteral("(none)")));
        checker.command(command, answer, false);
    } else if (tracing()) {
        traceLine(QStringLiteral("> <ESC> ") + QString::number(control, 16));
    }
    return length;
}

int ScriptPort::read(char *buffer, int capacity, unsigned)
{
    arrive();
    if (queue.isEmpty() || stopped())
        return 0;
    Piece &p = queue.first();
    if (p.fails) {
        queue.clear();
        return -2;
    }
    const int n = int(std::min<qsizetype>(p.bytes.size(), capacity));
    memcpy(buffer, p.bytes.constData(), size_t(n));
    p.bytes.remove(0, n);
    if (p.bytes.isEmpty())
        queue.removeFirst();
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    workerFuzzSetup();
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    const bool lock = flags & 0x01;
    const bool antiRepeat = flags & 0x02;
    const int count = ((flags >> 4) & 7) % 5;
    QList<Item> items;
    QList<Thr::Card> cards;
    for (int i = 0; i < count; ++i) {
        items.append(itemTable[in.byte() % 16]);
        cards.append({quint64(100 + i), QString::fromUtf8(items.last().text)});
    }
    Model model;
    model.serial = in.u32();
    model.pages[0] = model.serial;
    model.pages[1] = in.u32();

    Checker checker(items, cards, lock, antiRepeat);
    EventSink sink;
    sink.onEvent = [&checker](const QEvent &e) { checker.event(e); };
    ScriptPort port(in, model, checker, cards, lock);
    port.openFails = flags & 0x04;
    port.speedFails = flags & 0x08;
    TestThr thr(&sink, &port);
    thr.setAntiRepeat(antiRepeat);
    if (flags & 0x80)
        thr.beginWriting(cards, lock);
    runWorker(thr, port, sink);
    FUZZ_CHECK(checker.ended);
    return 0;
}
