// readersim's reader model (sim/simreader.h) taking any bytes on the line, and any console lines.
//
// Input: byte 0 the reader's options (bit 0 --feed, bit 1 --split, bit 2 --noise, bit 3 --drop 0.5,
// bit 4 --tear 0.5, bits 5 and 6 which card lies on the reader first: HITAG 2, HITAG S, EM4100 or
// none); byte 1 the piece size (1 to 16) in which a second reader gets the same bytes; the rest the
// bytes sent to the reader, and each of its lines a console command to a third one.
// Checks: no crash or hang; every answer is one of the reader's answer texts, CR LF and SUB, or a
// lone SUB for an ESC, followed only by the stray bytes it declares; pauses cut the answer before
// its SUB; the pieces in which the bytes arrive change nothing (answers, transcript and card
// memory); a console reply is empty or ends in a line feed.

#include "fuzz/fuzzcheck.h"
#include "sim/simreader.h"

#include <QRegularExpression>

namespace {

constexpr char Sub = 0x1A;

SimOptions options(uint8_t flags)
{
    SimOptions o;
    o.feed = flags & 0x01;
    o.split = flags & 0x02;
    o.noise = flags & 0x04;
    o.drop = (flags & 0x08) ? 0.5 : 0.0;
    o.tear = (flags & 0x10) ? 0.5 : 0.0;
    o.rfMs = 5;
    o.seed = 1;
    SimOptions::Pile hitag2;
    hitag2.type = SimCard::Hitag2;
    hitag2.count = 1;
    SimOptions::Pile hitagS;
    hitagS.type = SimCard::HitagS;
    hitagS.count = 1;
    hitagS.listed = true;
    hitagS.serial = 0x1A2B3C4D;
    SimOptions::Pile em;
    em.type = SimCard::Em4100;
    em.count = 1;
    em.listed = true;
    em.serial = 0x00A1B2C3D4;
    const QList<SimOptions::Pile> piles{hitag2, hitagS, em};
    const int first = (flags >> 5) & 3;
    if (first < 3) {
        for (int i = 0; i < 3; ++i)
            o.piles.append(piles[(first + i) % 3]);
    }
    return o;
}

struct Run
{
    QList<SimReader::Output> outputs;
    QByteArray transcript;
    QByteArray dump;
};

Run feed(const SimOptions &o, const QByteArray &bytes, qsizetype piece)
{
    Run run;
    SimReader reader(o);
    reader.onTranscript = [&run](const QByteArray &line) { run.transcript += line + '\n'; };
    reader.setup({});
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        run.outputs += reader.receive(bytes.mid(at, piece), 1000);
    run.dump = reader.dump();
    return run;
}

void checkAnswer(const SimReader::Output &out)
{
    static const QRegularExpression answerText(QStringLiteral(
        "^(00,00,0[0-5]|99,00,4[12],[0-9A-F]{10}|99,06,41,[0-9A-F]{8}|99,04,41,[0-9]{2},[0-9A-F]{8}"
        "|VER 1\\.00 readersim 1\\.0)$"));
    FUZZ_CHECK(out.stray >= 0 && out.stray < out.bytes.size());
    const QByteArray framed = out.bytes.chopped(out.stray);
    FUZZ_CHECK(framed.endsWith(Sub) && framed.count(Sub) == 1);
    if (framed.size() > 1) {
        FUZZ_CHECK(framed.endsWith("\r\n\x1A"));
        FUZZ_CHECK(answerText.match(QString::fromLatin1(framed.chopped(3))).hasMatch());
    }
    for (char c : out.bytes.right(out.stray))
        FUZZ_CHECK(c > 0x20 && c < 0x7F);
    FUZZ_CHECK(out.cuts.size() == out.pausesMs.size());
    int last = 0;
    for (int cut : out.cuts) {
        FUZZ_CHECK(cut > last && cut < framed.size());
        last = cut;
    }
    for (int pause : out.pausesMs)
        FUZZ_CHECK(pause > 0 && pause < 100);
    FUZZ_CHECK(out.delayMs >= 0);
}

bool same(const SimReader::Output &a, const SimReader::Output &b)
{
    return a.bytes == b.bytes && a.delayMs == b.delayMs && a.cuts == b.cuts && a.pausesMs == b.pausesMs
           && a.stray == b.stray;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const SimOptions o = options(in.byte());
    const qsizetype piece = 1 + in.byte() % 16;
    const QByteArray bytes(reinterpret_cast<const char *>(in.rest()), qsizetype(in.left()));

    const Run whole = feed(o, bytes, qMax<qsizetype>(bytes.size(), 1));
    for (const SimReader::Output &out : whole.outputs)
        checkAnswer(out);
    const Run pieces = feed(o, bytes, piece);
    FUZZ_CHECK(pieces.outputs.size() == whole.outputs.size());
    for (qsizetype i = 0; i < whole.outputs.size(); ++i)
        FUZZ_CHECK(same(pieces.outputs[i], whole.outputs[i]));
    FUZZ_CHECK(pieces.transcript == whole.transcript);
    FUZZ_CHECK(pieces.dump == whole.dump);

    SimReader console(o);
    console.setup({});
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray reply = console.console(line, 1000);
        FUZZ_CHECK(reply.isEmpty() || reply.endsWith('\n'));
    }
    return 0;
}
