// The card worker (worker/thr.h) writing a pile of cards on readersim's reader model (sim/simreader.h),
// in memory and in virtual time, with the line's faults chosen by the fuzzer.
//
// Input: byte 0 the run's choices (bit 0 "Lock Cards", bit 1 Anti-Repeat, bits 2 and 3 the number of
// items, 1 to 4, bits 4 and 5 the number of cards on the pile, 2 to 5); byte 1 the cards' kinds (bit n:
// card n is HITAG S, else HITAG 2); byte 2 the seed of the model's random numbers (where a garbled
// character lands, how many stray bytes come, where an answer is split). Then one byte for every line
// the worker writes (a command or ESC), the faults of its answer: bit 0 dropped, bit 1 garbled, bit 2 a
// page write torn (the card leaves the field while it is programmed), bit 3 stray bytes after it,
// bit 4 sent in pieces; bits 5 to 7: 6 the operator presses Skip, 7 the operator takes the card away
// when it is the card the worker reported done last (as an operator does when the worker refuses it),
// otherwise nothing. The model lays the next card of the pile 50 ms after a card was written (--feed);
// time passes as the worker's pauses and the port's time-outs say. When the input is used up the port
// waits for the stop, and from then on every read times out.
// Checks: every card reported done (evtCard status 2) holds, in the model's card memory at the end,
// exactly its item's code in pages 4 and 5 and the configuration the worker writes (locked or not),
// every other page as it came; each item is reported done at most once, on a card of its kind and
// serial; no number of the list is on two cards; the run ends within the stop's bound.

#include "fuzz/fuzzcheck.h"
#include "fuzz/workerrun.h"
#include "sim/simreader.h"
#include "worker/emcode.h"
#include "worker/events.h"

#include <QHash>
#include <QList>

namespace {

const quint64 numbers[4] = {123456789012ull, 0, 999999999999ull, 1099511627775ull};

struct Done
{
    quint64 item = 0;
    quint32 serial = 0;
    CardKind kind = CardKind::Unknown;
    bool locked = false;
};

// The reader's side: the model behind a port that hands it the worker's bytes and returns its answers
// as they arrive in virtual time.
class SimPort : public WorkerPort
{
public:
    SimPort(FuzzInput &in, SimReader &reader) : in(in), reader(reader)
    {
        reader.faultChoice = [this](SimReader::Fault f) { return (faults >> int(f)) & 1; };
    }

    int write(const char *data, int length, unsigned timeoutMs) override;
    int read(char *buffer, int capacity, unsigned timeoutMs) override;
    int purge() override;
    // The worker pauses: time passes.
    void pass(unsigned ms);

    QList<Done> done; // in the order reported

    void event(const QEvent &e)
    {
        if (int(e.type()) != evtCard)
            return;
        const auto &c = static_cast<const CardEvent &>(e);
        if (c.status == cardDone)
            done.append(Done{c.item, c.serial, c.kind, c.locked});
    }

private:
    struct Piece
    {
        QByteArray bytes;
        qint64 at = 0; // when it has arrived
    };

    FuzzInput &in;
    SimReader &reader;
    qint64 now = 1000;
    uint8_t faults = 0; // the faults of the answer in the making
    QList<Piece> queue;
};

int SimPort::write(const char *data, int length, unsigned)
{
    arrive();
    reader.tick(now);
    if (stopped())
        return length;
    if (in.left() == 0) {
        usedUp(); // the exchange in flight gets no answer
        return length;
    }
    const uint8_t control = in.byte();
    faults = control & 0x1F;
    if ((control >> 5) == 6) {
        worker()->skip = true;
    } else if ((control >> 5) == 7) {
        const SimCard *card = reader.fieldCard();
        if (card && !done.isEmpty() && card->serial == done.last().serial)
            reader.takeAway(false, now);
    }
    for (const SimReader::Output &out : reader.receive(QByteArray(data, length), now)) {
        qint64 at = now + out.delayMs;
        int from = 0;
        for (qsizetype i = 0; i < out.cuts.size(); ++i) {
            queue.append(Piece{out.bytes.mid(from, out.cuts[i] - from), at});
            from = out.cuts[i];
            at += out.pausesMs[i];
        }
        queue.append(Piece{out.bytes.mid(from), at});
    }
    return length;
}

int SimPort::read(char *buffer, int capacity, unsigned timeoutMs)
{
    arrive();
    reader.tick(now);
    if (stopped() || queue.isEmpty() || queue.first().at > now + qint64(timeoutMs)) {
        now += timeoutMs;
        return 0;
    }
    now = std::max(now, queue.first().at);
    // What has arrived by now comes in one read.
    QByteArray bytes;
    while (!queue.isEmpty() && queue.first().at <= now && bytes.size() < capacity) {
        Piece &p = queue.first();
        const qsizetype n = std::min<qsizetype>(p.bytes.size(), capacity - bytes.size());
        bytes += p.bytes.left(n);
        p.bytes.remove(0, n);
        if (p.bytes.isEmpty())
            queue.removeFirst();
    }
    memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    return int(bytes.size());
}

int SimPort::purge()
{
    arrive();
    // Bytes still on their way come later.
    while (!queue.isEmpty() && queue.first().at <= now)
        queue.removeFirst();
    return 0;
}

void SimPort::pass(unsigned ms)
{
    now += ms;
    reader.tick(now);
}

void checkDone(const Done &d, const SimReader &reader, const QList<Thr::Card> &cards, bool lock)
{
    FUZZ_CHECK(d.locked == lock);
    const SimCard *card = nullptr;
    for (const SimCard &c : reader.cards)
        if (c.serial == d.serial && !SimCard::readOnly(c.type))
            card = &c;
    FUZZ_CHECK(card);
    FUZZ_CHECK(d.kind == (card->type == SimCard::Hitag2 ? CardKind::Hitag2 : CardKind::HitagS));
    qsizetype item = 0;
    while (item < cards.size() && cards[item].handle != d.item)
        ++item;
    FUZZ_CHECK(item < cards.size());
    const EmCode code(numbers[item]);
    const SimCard blank(card->type, card->serial);
    for (int page = 0; page < SimCard::PageCount; ++page) {
        uint32_t want = blank.memory[page];
        if (page == 4 || page == 5)
            want = code.pageHex(page - 4).toUInt(nullptr, 16);
        else if (page == SimCard::em4100ConfigPage(card->type))
            want = SimCard::em4100Config(card->type, d.locked);
        FUZZ_CHECK(card->memory[page] == want);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    workerFuzzSetup();
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    const uint8_t kinds = in.byte();
    const bool lock = flags & 0x01;
    const bool antiRepeat = flags & 0x02;

    SimOptions options;
    options.feed = true;
    options.pauseMs = 50;
    options.rfMs = 5;
    options.seed = in.byte();
    const int pile = 2 + ((flags >> 4) & 3);
    for (int i = 0; i < pile; ++i) {
        SimOptions::Pile p;
        p.type = (kinds >> i) & 1 ? SimCard::HitagS : SimCard::Hitag2;
        p.count = 1;
        options.piles.append(p);
    }
    SimReader reader(options);
    if (tracing())
        reader.onTranscript = [](const QByteArray &line) { traceLine(QString::fromLatin1(line)); };
    reader.setup({});

    QList<Thr::Card> cards;
    for (int i = 0; i <= ((flags >> 2) & 3); ++i)
        cards.append({quint64(200 + i), QString::number(numbers[i])});

    SimPort port(in, reader);
    EventSink sink;
    sink.onEvent = [&port](const QEvent &e) { port.event(e); };
    TestThr thr(&sink, &port);
    thr.onPause = [&port](unsigned ms, int) { port.pass(ms); };
    thr.setAntiRepeat(antiRepeat);
    thr.beginWriting(cards, lock);
    runWorker(thr, port, sink);

    // What reached the cards.
    QHash<quint64, int> doneItems;
    for (const Done &d : port.done) {
        FUZZ_CHECK(++doneItems[d.item] == 1);
        checkDone(d, reader, cards, lock);
    }
    QHash<quint64, int> carrying;
    for (const SimCard &card : reader.cards) {
        uint64_t id = 0;
        if (!SimCard::readOnly(card.type) && EmCode::decodePages(card.memory[4], card.memory[5], &id))
            FUZZ_CHECK(++carrying[id] == 1);
    }
    return 0;
}
