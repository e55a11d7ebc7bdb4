/*
 * Tests the reader simulator at two levels. In-process, Rig feeds bytes to a SimReader and
 * compares its framed answers. As a program, the tests talk over a pseudo terminal, either through
 * PtyClient's raw lines or through the program's own Proto on ComPort. Rig parses SimOptions,
 * loads cards from dump lines, collects the transcript through onTranscript, and keeps a virtual
 * clock that only the tests move. The conformance scripts are text lines of the form "COMMAND =>
 * ANSWER", run in order against one reader, so link mode, selection and card memory carry from
 * line to line. Process tests start SimProcess, exchange commands, stop it, then check the dump,
 * transcript, output and exit code.
 */
#include <QtTest>

#include "reader/comport.h"
#include "reader/proto.h"
#include "sim/simcard.h"
#include "sim/simoptions.h"
#include "sim/simreader.h"
#include "tests/support/ptyclient.h"
#include "tests/support/simprocess.h"
#include "worker/emcode.h"

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// SUB ends every framed answer, and an ESC is answered by SUB alone.
const QByteArray Sub("\x1a");

// A SimReader driven through its byte interface, as the event loop drives it.
struct Rig
{
    // A bad option or a bad card line sets ok to false and logs a warning, but the reader is still
    // built, so tests assert rig.ok instead of crashing. Lines that are blank after trimming are
    // skipped, so an empty or newline-ended card text adds nothing.
    explicit Rig(const QStringList &args = {}, const QByteArray &cards = {})
    {
        QString error;
        ok = options.parse(args, &error);
        if (!ok)
            qWarning("%s", qPrintable(error));
        QList<SimCard> loaded;
        for (const QByteArray &line : cards.split('\n')) {
            SimCard card;
            if (line.trimmed().isEmpty())
                continue;
            if (!SimCard::fromDumpLine(line, &card)) {
                qWarning("bad card line %s", line.constData());
                ok = false;
            }
            loaded.append(card);
        }
        reader = new SimReader(options);
        // Every line the reader reports is appended to transcript. The seed and noise tests count
        // and compare these lines.
        reader->onTranscript = [this](const QByteArray &line) { transcript.append(line); };
        reader->setup(loaded);
    }
    // The rig owns the reader and deletes it with itself.
    ~Rig() { delete reader; }

    // One command (or "<ESC>"): the answer text without CR LF SUB, "<SUB>" for the ESC answer,
    // "<none>" when nothing is sent back.
    QByteArray cmd(const QByteArray &command)
    {
        // receive gets the command with CR LF appended, or the single ESC byte for "<ESC>",
        // together with the current virtual time. Each returned Output is one answer.
        const QList<SimReader::Output> out =
            reader->receive(command == "<ESC>" ? "\x1b" : command + "\r\n", now);
        if (out.isEmpty())
            return "<none>";
        // More than one answer to a single command shows as "<N answers>". No expected script line
        // has that form, so the count shows up in the failure message.
        if (out.size() != 1)
            return "<" + QByteArray::number(out.size()) + " answers>";
        if (out[0].bytes == Sub)
            return "<SUB>";
        // An answer that does not end in CR LF SUB is returned with its bytes, so a framing
        // mismatch is visible in the failure message.
        if (!out[0].bytes.endsWith("\r\n" + Sub))
            return "<unframed " + out[0].bytes + ">";
        // chopped(3) removes CR, LF and SUB, so 00,00,01\r\n\x1a compares as 00,00,01.
        return out[0].bytes.chopped(3);
    }

    SimOptions options;
    // Owned by the rig; deleted in its destructor.
    SimReader *reader = nullptr;
    QList<QByteArray> transcript;
    // Virtual milliseconds passed to every receive. The value changes only when a test assigns it,
    // as feed() does to set when a card is taken away.
    qint64 now = 1000;
    // Cleared by a bad option or card line; tests check it before running commands.
    bool ok = true;
};

// Proto on ComPort, the way the worker talks to the reader.
struct ProtoLink
{
    // port is declared before proto, so it is built first and already exists when proto's
    // initializer takes it. Reversing the two members would hand proto a port that is not yet
    // constructed.
    ComPort port;
    Proto proto{port};

    // Succeeds only if open returns 0 and setSpeed returns a non-negative value.
    bool open(const QString &path) { return port.open(path) == 0 && port.setSpeed(19200) >= 0; }
    // The answer with its CR LF, or "<code>" for a failure.
    QByteArray cmd(const char *command)
    {
        // The buffer is 1024 bytes, room for any answer these tests expect.
        char answer[1024];
        // proto.cmd returns the answer length or a non-positive code, and the answer is taken with
        // its length n, so its CR LF stays in it. A code is turned into text like "<0>" for no
        // answer or "<-6>" for a failed read, which never equals an expected answer.
        const int n = proto.cmd(command, answer, sizeof answer);
        return n > 0 ? QByteArray(answer, n) : QByteArray("<" + QByteArray::number(n) + ">");
    }
};

// The dump line of a fresh card of the given type and serial, in the form Rig and
// SimCard::fromDumpLine read.
QByteArray blank(SimCard::Type type, quint64 serial)
{
    return SimCard(type, serial).dumpLine();
}

// The first page values a correct worker writes for number 12345.
const QByteArray Page4 = EmCode(12345).pageHex(0);
// The second page value of the same number, written to page 5 as Page4 is written to page 4.
const QByteArray Page5 = EmCode(12345).pageHex(1);

} // namespace

// QTest runs the slots in declaration order. The slots that start SimProcess use real time and a
// real terminal, while the others drive a SimReader directly with virtual time.
class TstReaderSim : public QObject
{
    Q_OBJECT
private slots:
    // Command sequences against one card each; every line "COMMAND => ANSWER".
    void conformance_data()
    {
        // Dump lines for Rig. Empty gives a reader with no card in the field.
        QTest::addColumn<QByteArray>("cards");
        QTest::addColumn<QByteArray>("script");

        const QByteArray h2 = blank(SimCard::Hitag2, 0x1A2B3C4D);
        const QByteArray hs = blank(SimCard::HitagS, 0x5A5A0001);

        // Unknown words, bad arguments, a lamp outside 3 to 6, a link mode without its 0x, and
        // lower-case commands all get 00,00,00. Accepted reader commands get 00,00,01.
        QTest::newRow("reader commands") << QByteArray()
                                         << QByteArray("<ESC> => <SUB>\n"
                                                       "VER => VER 1.00 readersim 1.0\n"
                                                       "LED 3C4C5C6S => 00,00,01\n"
                                                       "LED 3S4C5C => 00,00,01\n"
                                                       "LED 7S => 00,00,00\n"
                                                       "LED 3X => 00,00,00\n"
                                                       "SOUND 4000, 5 => 00,00,01\n"
                                                       "SOUND 120, 200 => 00,00,01\n"
                                                       "SOUND loud => 00,00,00\n"
                                                       "CLINK 0x100 => 00,00,01\n"
                                                       "CLINK 0x0101 => 00,00,01\n"
                                                       "CLINK 0x0102 => 00,00,01\n"
                                                       "CLINK 0x0103 => 00,00,00\n"
                                                       "CLINK 100 => 00,00,00\n"
                                                       "HELLO => 00,00,00\n"
                                                       "ver => 00,00,00\n");

        // With no card, the searches and the number read (CREAD h, CATR, CSELECT) get 02, and page
        // reads and writes get 04, whatever the link mode.
        QTest::newRow("empty field") << QByteArray()
                                     << QByteArray("CREAD h => 00,00,02\n"
                                                   "CLINK 0x100 => 00,00,01\n"
                                                   "CREAD h => 00,00,02\n"
                                                   "CLINK 0x0101 => 00,00,01\n"
                                                   "CATR => 00,00,02\n"
                                                   "CLINK 0x0102 => 00,00,01\n"
                                                   "CSELECT 5E21A7C3 => 00,00,02\n"
                                                   "CREAD 4 => 00,00,04\n"
                                                   "CWRITE 4,"
                                                   + Page4 + " => 00,00,04\n");

        // What a correct worker sends for a HITAG 2 card, unlocked, then reading the number back.
        QTest::newRow("hitag2 written and read")
            << h2
            << QByteArray(
                   "CLINK 0x100 => 00,00,01\n"
                   "CREAD h => 00,00,02\n"
                   "CLINK 0x0101 => 00,00,01\n"
                   "CATR => 00,00,02\n"
                   "CLINK 0x0102 => 00,00,01\n"
                   "CWRITE 4,"
                   + Page4
                   + " => 00,00,04\n"
                     "CSELECT 11111111 => 00,00,02\n"
                     "CSELECT 5E21A7C3 => 99,06,41,1A2B3C4D\n"
                     "CREAD 0 => 99,04,41,00,1A2B3C4D\n"
                     "CREAD 3 => 99,04,41,03,0C69D5C3\n" // a blank card's configuration, in the reader's coding
                     "CWRITE 4,"
                   + Page4
                   + " => 00,00,01\n"
                     "CREAD 4 => 99,04,41,04,"
                   + Page4
                   + "\n"
                     "CWRITE 5,"
                   + Page5
                   + " => 00,00,01\n"
                     "CREAD 5 => 99,04,41,05,"
                   + Page5
                   + "\n"
                     "CWRITE 3,944A82C3 => 00,00,01\n"
                     "CREAD 3 => 99,04,41,03,944A82C3\n"
                     "SOUND 4000, 5 => 00,00,01\n"
                     "CLINK 0x100 => 00,00,01\n"
                     "CREAD 4 => 00,00,04\n"
                     "CREAD h => 99,00,41,0000003039\n"
                     // Unlocked: it can be written again.
                     "CLINK 0x0102 => 00,00,01\n"
                     "CSELECT 5E21A7C3 => 99,06,41,1A2B3C4D\n"
                     "CWRITE 5,00601A53 => 00,00,01\n"
                     "CLINK 0x100 => 00,00,01\n"
                     "CREAD h => 00,00,02\n");

        // After CWRITE 3,C97B34C3, pages 4, 5, 3, 1, 2 and 0 refuse writes with 03 while page 6
        // still accepts one. The following reads show that page 4 and the number keep the values
        // written before.
        QTest::newRow("hitag2 locked") << h2
                                       << QByteArray("CLINK 0x0102 => 00,00,01\n"
                                                     "CSELECT 5E21A7C3 => 99,06,41,1A2B3C4D\n"
                                                     "CWRITE 4,"
                                                     + Page4
                                                     + " => 00,00,01\n"
                                                       "CWRITE 5,"
                                                     + Page5
                                                     + " => 00,00,01\n"
                                                       "CWRITE 3,C97B34C3 => 00,00,01\n"
                                                       "CREAD 3 => 99,04,41,03,C97B34C3\n"
                                                       "CWRITE 4,FF800000 => 00,00,03\n"
                                                       "CWRITE 5,00000000 => 00,00,03\n"
                                                       "CWRITE 3,944A82C3 => 00,00,03\n"
                                                       "CWRITE 1,00000000 => 00,00,03\n"
                                                       "CWRITE 2,00000000 => 00,00,03\n"
                                                       "CWRITE 0,00000000 => 00,00,03\n"
                                                       "CWRITE 6,12345678 => 00,00,01\n"
                                                       "CREAD 4 => 99,04,41,04,"
                                                     + Page4
                                                     + "\n"
                                                       "CLINK 0x100 => 00,00,01\n"
                                                       "CREAD h => 99,00,41,0000003039\n");

        // Page 8 gets 05 for both read and write. A data field that is not exactly eight hex
        // digits, or is missing, and a missing argument all get 00,00,00. The final read shows
        // that none of these writes changed page 4.
        QTest::newRow("hitag2 page and syntax errors") << h2
                                                       << QByteArray("CLINK 0x0102 => 00,00,01\n"
                                                                     "CSELECT 5E21A7C3 => 99,06,41,1A2B3C4D\n"
                                                                     "CREAD 8 => 00,00,05\n"
                                                                     "CWRITE 8,00000000 => 00,00,05\n"
                                                                     "CWRITE 4,FF8000 => 00,00,00\n"
                                                                     "CWRITE 4,FF800000FF => 00,00,00\n"
                                                                     "CWRITE 4,FF80000G => 00,00,00\n"
                                                                     "CWRITE 4 => 00,00,00\n"
                                                                     "CREAD x => 00,00,00\n"
                                                                     "CSELECT => 00,00,00\n"
                                                                     "CREAD 4 => 99,04,41,04,00000000\n");

        // A HITAG S card, unlocked, the way a correct worker writes it.
        QTest::newRow("hitag s written and read") << hs
                                                  << QByteArray("CLINK 0x0102 => 00,00,01\n"
                                                                "CSELECT 5E21A7C3 => 00,00,02\n"
                                                                "CLINK 0x0101 => 00,00,01\n"
                                                                "CATR => 99,06,41,5A5A0001\n"
                                                                "CSELECT 5A5A0002 => 00,00,02\n"
                                                                "CWRITE 4,"
                                                                + Page4
                                                                + " => 00,00,04\n"
                                                                  "CSELECT 5A5A0001 => 99,06,41,5A5A0001\n"
                                                                  "CWRITE 4,"
                                                                + Page4
                                                                + " => 00,00,01\n"
                                                                  "CWRITE 5,"
                                                                + Page5
                                                                + " => 00,00,01\n"
                                                                  "CREAD 1 => 99,04,41,01,8A0800AA\n"
                                                                  "CWRITE 1,8A2400AA => 00,00,01\n"
                                                                  "CREAD 1 => 99,04,41,01,8A2400AA\n"
                                                                  "CLINK 0x100 => 00,00,01\n"
                                                                  "CREAD h => 99,00,41,0000003039\n"
                                                                  // CON0 is fixed by the maker.
                                                                  "CLINK 0x0101 => 00,00,01\n"
                                                                  "CSELECT 5A5A0001 => 99,06,41,5A5A0001\n"
                                                                  "CWRITE 1,122400AA => 00,00,03\n"
                                                                  "CWRITE 1,8A0800AA => 00,00,01\n"
                                                                  "CLINK 0x100 => 00,00,01\n"
                                                                  "CREAD h => 00,00,02\n");

        // Once page 1 holds 8A2680AA, writes to pages 4, 5 and 0 get 03 while page 6 still takes
        // one. The number written before that write still reads back in mode 0x100.
        QTest::newRow("hitag s locked")
            << hs
            << QByteArray("CLINK 0x0101 => 00,00,01\n"
                          "CATR => 99,06,41,5A5A0001\n"
                          "CSELECT 5A5A0001 => 99,06,41,5A5A0001\n"
                          "CWRITE 4,"
                          + Page4
                          + " => 00,00,01\n"
                            "CWRITE 5,"
                          + Page5
                          + " => 00,00,01\n"
                            "CWRITE 1,8A2680AA => 00,00,01\n"
                            "CWRITE 4,FF800000 => 00,00,03\n"
                            "CWRITE 5,00000000 => 00,00,03\n"
                            "CWRITE 1,8A2400AA => 00,00,03\n" // CON1 is read-only now
                            "CWRITE 1,8A2600AA => 00,00,03\n" // CON2 bits cannot be cleared
                            "CWRITE 1,8A2681AA => 00,00,01\n" // but more can be set
                            "CWRITE 0,00000000 => 00,00,03\n"
                            "CWRITE 6,CAFEBABE => 00,00,01\n"
                            "CLINK 0x100 => 00,00,01\n"
                            "CREAD h => 99,00,41,0000003039\n");

        // An EM4100 card answers only the number read in mode 0x100, with 41 as the form field.
        // After CLINK 0x0101 the same CREAD h gets 02, so the number read depends on the link
        // mode. The HITAG searches find no card, and page reads get 04.
        QTest::newRow("em4100 card") << blank(SimCard::Em4100, 0x00A1B2C3D4ULL)
                                     << QByteArray("CREAD h => 00,00,02\n" // no link mode set yet
                                                   "CLINK 0x100 => 00,00,01\n"
                                                   "CREAD h => 99,00,41,00A1B2C3D4\n"
                                                   "CLINK 0x0101 => 00,00,01\n"
                                                   "CATR => 00,00,02\n"
                                                   "CREAD h => 00,00,02\n"
                                                   "CLINK 0x0102 => 00,00,01\n"
                                                   "CSELECT 5E21A7C3 => 00,00,02\n"
                                                   "CREAD 0 => 00,00,04\n");

        // The same card, reported in the reader's second card form.
        QTest::newRow("em4100b card") << blank(SimCard::Em4100B, 0x00A1B2C3D4ULL)
                                      << QByteArray("CREAD h => 00,00,02\n"
                                                    "CLINK 0x100 => 00,00,01\n"
                                                    "CREAD h => 99,00,42,00A1B2C3D4\n"
                                                    "CLINK 0x0101 => 00,00,01\n"
                                                    "CATR => 00,00,02\n"
                                                    "CLINK 0x0102 => 00,00,01\n"
                                                    "CSELECT 5E21A7C3 => 00,00,02\n"
                                                    "CREAD 0 => 00,00,04\n");

        // Pages 4/5 as loaded, configuration in EM4100 mode: only a valid frame is read.
        QTest::newRow("hitag2 valid frame")
            << QByteArray(
                   "hitag2 1A2B3C4D 1A2B3C4D 5E21A7C3 00000000 944A82C3 FFF63B4D 140F7BDE 00000000 00000000")
            << QByteArray("CLINK 0x100 => 00,00,01\nCREAD h => 99,00,41,E8D4A50FFF\n");
        // A dump line is type and serial, then pages 0 to 7. Here pages 4 and 5 hold Page4 and
        // Page5, so under this page 3 the number reads back as 0000003039, which is 12345 in hex.
        QTest::newRow("hitag2 plain configuration 02")
            << QByteArray(
                   "hitag2 1A2B3C4D 1A2B3C4D 5E21A7C3 00000000 023C91D6 FF800000 00601A52 00000000 00000000")
            << QByteArray("CLINK 0x100 => 00,00,01\nCREAD h => 99,00,41,0000003039\n");
        // Page 5 differs from Page5 only in its last digit, 53 instead of 52. The number is then
        // not read, and the answer is the no-card status 02.
        QTest::newRow("hitag2 row parity broken")
            << QByteArray(
                   "hitag2 1A2B3C4D 1A2B3C4D 5E21A7C3 00000000 944A82C3 FF800000 00601A53 00000000 00000000")
            << QByteArray("CLINK 0x100 => 00,00,01\nCREAD h => 00,00,02\n");
        // All-zero pages 4 and 5 give no number either.
        QTest::newRow("hitag2 blank pages") << QByteArray(
            "hitag2 1A2B3C4D 1A2B3C4D 5E21A7C3 00000000 944A82C3 00000000 00000000 00000000 00000000")
                                            << QByteArray("CLINK 0x100 => 00,00,01\nCREAD h => 00,00,02\n");
        // The pages that read as 12345 above give nothing under the configuration a blank card
        // holds, 0C69D5C3, the value the written-and-read row reads from page 3.
        QTest::newRow("hitag2 blank configuration")
            << QByteArray(
                   "hitag2 1A2B3C4D 1A2B3C4D 5E21A7C3 00000000 0C69D5C3 FF800000 00601A52 00000000 00000000")
            << QByteArray("CLINK 0x100 => 00,00,01\nCREAD h => 00,00,02\n");
        // The HITAG S variant of the broken last digit in page 5 gives 02 as well.
        QTest::newRow("hitag s stop bit broken")
            << QByteArray(
                   "hitags 5A5A0001 5A5A0001 8A2400AA 00000000 00000000 FF800000 00601A53 00000000 00000000")
            << QByteArray("CLINK 0x100 => 00,00,01\nCREAD h => 00,00,02\n");
        // 8A0800AA is the page 1 value the HITAG S written-and-read row first reads from a fresh
        // card. With it, even the valid Page4/Page5 pair yields no number.
        QTest::newRow("hitag s not in em4100 mode")
            << QByteArray(
                   "hitags 5A5A0001 5A5A0001 8A0800AA 00000000 00000000 FF800000 00601A52 00000000 00000000")
            << QByteArray("CLINK 0x100 => 00,00,01\nCREAD h => 00,00,02\n");
    }
    // Any failing line stops the row at that step, because QVERIFY2 returns from the slot.
    void conformance()
    {
        QFETCH(QByteArray, cards);
        QFETCH(QByteArray, script);
        Rig rig({}, cards);
        QVERIFY(rig.ok);
        // step counts only non-empty lines, so the failure message gives the command's place in
        // the script.
        int step = 0;
        for (const QByteArray &line : script.split('\n')) {
            if (line.isEmpty())
                continue;
            ++step;
            // The first " => " separates command from answer. The expected answer is everything
            // after its four characters.
            const qsizetype arrow = line.indexOf(" => ");
            QVERIFY(arrow > 0);
            const QByteArray command = line.left(arrow);
            const QByteArray expected = line.mid(arrow + 4);
            // All lines run on one rig in order, so each command sees the mode, selection and
            // memory left by the lines before it.
            const QByteArray got = rig.cmd(command);
            QVERIFY2(got == expected,
                     qPrintable(QString("step %1: %2 answered %3, expected %4")
                                    .arg(step)
                                    .arg(QString(command), QString(got), QString(expected))));
        }
    }

    // How bytes become commands.
    void framing()
    {
        Rig rig({}, blank(SimCard::Hitag2, 0x1A2B3C4D));
        SimReader &r = *rig.reader;
        // A command arriving in pieces is answered once, when its line is complete.
        QVERIFY(r.receive("VE", 0).isEmpty());
        // CR alone does not end a line; the line is complete only when the LF arrives.
        QVERIFY(r.receive("R\r", 0).isEmpty());
        QList<SimReader::Output> out = r.receive("\n", 0);
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].bytes, QByteArray("VER 1.00 readersim 1.0\r\n\x1a"));
        // With no split option the answer comes as one piece, so there are no cut positions.
        QVERIFY(out[0].cuts.isEmpty());
        // Two commands in one piece: two answers, in order.
        out = r.receive("CLINK 0x100\r\nCREAD h\r\n", 0);
        // Both commands in the piece are answered, the acknowledgement first and the no-card
        // status second.
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0].bytes, QByteArray("00,00,01\r\n\x1a"));
        QCOMPARE(out[1].bytes, QByteArray("00,00,02\r\n\x1a"));
        // ESC drops the half-received line and is answered by SUB alone.
        out = r.receive("CLINK 0x01\x1b"
                        "CLINK 0x0102\r\n",
                        0);
        // The SUB for the ESC comes first, then the acknowledgement of CLINK 0x0102. The cut-off
        // CLINK 0x01 is never executed, as the mode check below shows.
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0].bytes, Sub);
        QCOMPARE(out[1].bytes, QByteArray("00,00,01\r\n\x1a"));
        QCOMPARE(r.mode, int(SimReader::Hitag2Mode));
        // A line without CR is refused; an empty line gets nothing.
        out = r.receive("VER\n", 0);
        QCOMPARE(out.size(), 1);
        // VER ended by LF without CR gets the refusal 00,00,00 rather than the version.
        QCOMPARE(out[0].bytes, QByteArray("00,00,00\r\n\x1a"));
        // An empty line produces no Output at all.
        QVERIFY(r.receive("\r\n", 0).isEmpty());
        // Answers echoed back by a terminal in cooked mode are not taken for commands.
        QVERIFY(r.receive("00,00,01\r\n", 0).isEmpty());
        // Text shaped like an answer, including one starting with the two characters ^Z, gets no
        // reply. Were it answered, an echoing terminal would keep the simulator answering itself.
        QVERIFY(r.receive("^Z99,06,41,1A2B3C4D\r\n", 0).isEmpty());
        // An endless line is cut and refused once it ends.
        QVERIFY(r.receive(QByteArray(5000, 'A'), 0).isEmpty());
        // The 5000 bytes without a line end give nothing until CR LF arrives. Then a single
        // refusal comes.
        out = r.receive("\r\n", 0);
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].bytes, QByteArray("00,00,00\r\n\x1a"));
        // Still in step afterwards.
        QCOMPARE(rig.cmd("CREAD h"), QByteArray("00,00,02"));
        // Radio time goes to card commands only.
        Rig slow({"--rf-ms", "40"}, blank(SimCard::Hitag2, 1));
        // delayMs is the wait before an answer goes out. With --rf-ms 40, only the card commands
        // CREAD and CATR get the 40; reader commands and ESC get 0. value(0) avoids indexing an
        // empty list.
        QCOMPARE(slow.reader->receive("VER\r\n", 0).value(0).delayMs, 0);
        QCOMPARE(slow.reader->receive("LED 3S\r\n", 0).value(0).delayMs, 0);
        QCOMPARE(slow.reader->receive("CREAD h\r\n", 0).value(0).delayMs, 40);
        QCOMPARE(slow.reader->receive("CATR\r\n", 0).value(0).delayMs, 40);
        QCOMPARE(slow.reader->receive("\x1b", 0).value(0).delayMs, 0);
    }

    // Reader state as the commands leave it.
    void readerState()
    {
        Rig rig({}, blank(SimCard::Hitag2, 0x1A2B3C4D));
        SimReader &r = *rig.reader;
        rig.cmd("LED 3C4C5C6S");
        // lamps[0] to lamps[3] follow lamps 3 to 6, so 3C4C5C6S leaves only the fourth on.
        QCOMPARE(QList<bool>(r.lamps, r.lamps + 4), QList<bool>({false, false, false, true}));
        rig.cmd("LED 3S4C5C");
        // Lamps not named keep their state: 3S4C5C turns lamp 3 on, and lamp 6 stays on.
        QCOMPARE(QList<bool>(r.lamps, r.lamps + 4), QList<bool>({true, false, false, true}));
        rig.cmd("LED 3X"); // refused as a whole
        // One bad pair refuses the whole command, so no lamp changes.
        QCOMPARE(QList<bool>(r.lamps, r.lamps + 4), QList<bool>({true, false, false, true}));
        rig.cmd("SOUND 1000, 1");
        rig.cmd("SOUND 4000, 5");
        // sounds records each SOUND's argument text in the order received.
        QCOMPARE(r.sounds, QList<QByteArray>({"1000, 1", "4000, 5"}));
        rig.cmd("CLINK 0x0102");
        rig.cmd("CSELECT 5E21A7C3");
        // selected and field are card indexes: the selected card and the card in the field. After
        // CSELECT with the password they are the same card.
        QCOMPARE(r.selected, r.field);
        rig.cmd("CLINK 0x0102"); // any link command drops the selection
        // -1 means nothing is selected; the new CLINK cleared it even though the mode is the same.
        QCOMPARE(r.selected, -1);
        QCOMPARE(r.mode, int(SimReader::Hitag2Mode));
        // Without --feed the success beep leaves the card where it is.
        rig.cmd("CSELECT 5E21A7C3");
        rig.cmd("CWRITE 4," + Page4);
        rig.cmd("SOUND 4000, 5");
        // Without --feed the card stays in the field after the success beep.
        QVERIFY(r.fieldCard());
    }

    // --feed: the beep that follows a number read while no pass runs (the reader showing the number)
    // leaves a written card where it is; the beep after a card checked by its pages takes it away.
    void feedBeeps()
    {
        // hitag2:2 generates the serials 20000001 and 20000002; the first starts in the field.
        Rig rig({"--cards", "hitag2:2", "--feed", "--pause", "300"});
        SimReader &r = *rig.reader;
        rig.cmd("CLINK 0x0102");
        rig.cmd("CSELECT 5E21A7C3");
        rig.cmd("CWRITE 4," + Page4);
        rig.cmd("CLINK 0x100");
        rig.cmd("CREAD h");
        rig.cmd("LED 3C");
        rig.cmd("SOUND 4000, 5");
        // Writing, reading the number and then beeping left the first card in the field.
        QCOMPARE(r.fieldCard()->serial, quint64(0x20000001));
        rig.cmd("CLINK 0x0102");
        rig.cmd("CSELECT 5E21A7C3");
        // CREAD 4 returns the Page4 written above, the check by pages after which the next beep
        // removes the card.
        QCOMPARE(rig.cmd("CREAD 4"), "99,04,41,04," + Page4);
        rig.cmd("SOUND 4000, 5");
        QVERIFY(!r.fieldCard());
    }

    // --feed: the card goes after the success beep that follows a write; the next comes after the pause.
    void feed()
    {
        Rig rig({"--cards", "hitag2:2,hitags=5A5A0001", "--feed", "--pause", "300"});
        SimReader &r = *rig.reader;
        // Two generated hitag2 cards plus the listed hitags card make three.
        QCOMPARE(r.cards.size(), size_t(3));
        QVERIFY(r.fieldCard());
        QCOMPARE(r.fieldCard()->serial, quint64(0x20000001));
        // The beep after reading a number (no write) does not take the card away.
        rig.cmd("SOUND 4000, 5");
        QCOMPARE(r.fieldCard()->serial, quint64(0x20000001));
        // A refused write is no completed write either.
        rig.cmd("CLINK 0x0102");
        // The password selection answers with the first generated serial.
        QCOMPARE(rig.cmd("CSELECT 5E21A7C3"), QByteArray("99,06,41,20000001"));
        // Page 0 refuses writes with 03 even on an unlocked card, and a refused write does not arm
        // the feed.
        QCOMPARE(rig.cmd("CWRITE 0,00000000"), QByteArray("00,00,03"));
        rig.cmd("SOUND 4000, 5");
        QVERIFY(r.fieldCard());
        rig.cmd("CWRITE 4," + Page4);
        // SOUND 120, 200 is not the success beep, so the card stays even after a good write.
        rig.cmd("SOUND 120, 200");
        QVERIFY(r.fieldCard());
        // The removal happens at time 5000, so with --pause 300 the next card is due at 5300.
        rig.now = 5000;
        rig.cmd("SOUND 4000, 5");
        QVERIFY(!r.fieldCard());
        QCOMPARE(rig.cmd("CSELECT 5E21A7C3"), QByteArray("00,00,02"));
        QCOMPARE(r.dueMs(), qint64(5300));
        // One millisecond before dueMs nothing is laid; at 5300 the second generated card arrives.
        r.tick(5299);
        QVERIFY(!r.fieldCard());
        r.tick(5300);
        QVERIFY(r.fieldCard());
        QCOMPARE(r.fieldCard()->serial, quint64(0x20000002));
        QCOMPARE(rig.cmd("CSELECT 5E21A7C3"), QByteArray("99,06,41,20000002"));
        // A write to page 6 also counts as a completed write for the feed.
        rig.cmd("CWRITE 6,00000001");
        rig.cmd("SOUND 4000, 5");
        // After another pause the listed hitags card, last in the pile, is laid.
        r.tick(rig.now + 300);
        QCOMPARE(r.fieldCard()->serial, quint64(0x5A5A0001));
        rig.cmd("CLINK 0x0101");
        QCOMPARE(rig.cmd("CSELECT 5A5A0001"), QByteArray("99,06,41,5A5A0001"));
        rig.cmd("CWRITE 6,00000001");
        rig.cmd("SOUND 4000, 5");
        // The pile is used up: nothing more comes.
        QVERIFY(!r.fieldCard());
        // With the pile used up and no card due, dueMs returns -1.
        QCOMPARE(r.dueMs(), qint64(-1));
        // Every card kept what it was given.
        QCOMPARE(r.dump(), QByteArray("hitags 5A5A0001 5A5A0001 8A0800AA 00000000 00000000 00000000 00000000 "
                                      "00000001 00000000\n"
                                      "hitag2 20000001 20000001 5E21A7C3 00000000 0C69D5C3 FF800000 00000000 "
                                      "00000000 00000000\n"
                                      "hitag2 20000002 20000002 5E21A7C3 00000000 0C69D5C3 00000000 00000000 "
                                      "00000001 00000000\n"));
    }

    // --tear: the card leaves during the write with the old or the new value and comes back on the pile.
    void tear()
    {
        bool sawOld = false;
        bool sawNew = false;
        // Twenty seeds should give both outcomes of a tear. The test needs at least one run where
        // the old value stays and one where the new one lands.
        for (int seed = 1; seed <= 20; ++seed) {
            Rig rig({"--cards", "hitag2:2", "--tear", "1", "--feed", "--pause", "100", "--seed",
                     QString::number(seed)});
            SimReader &r = *rig.reader;
            rig.cmd("CLINK 0x0102");
            rig.cmd("CSELECT 5E21A7C3");
            // A torn write answers 00,00,02, as if there were no card, and the card leaves the
            // field at once.
            QCOMPARE(rig.cmd("CWRITE 4,12345678"), QByteArray("00,00,02"));
            QVERIFY(!r.fieldCard());
            // The card is gone, so page reads get 04. The torn page is checked in the card's
            // memory instead.
            QCOMPARE(rig.cmd("CREAD 4"), QByteArray("00,00,04"));
            // cards[0] is the first generated card, the one that was in the field, and memory[4]
            // is its page 4.
            const quint32 page = r.cards[0].memory[4];
            QVERIFY(page == 0 || page == 0x12345678);
            sawOld = sawOld || page == 0;
            sawNew = sawNew || page == 0x12345678;
            // Each tear writes one transcript line naming the page and which value remained.
            QCOMPARE(rig.transcript.count("! tear 4 " + QByteArray(page == 0 ? "old" : "new")), 1);
            // The same card is laid again after the pause.
            r.tick(rig.now + 100);
            QVERIFY(r.fieldCard());
            QCOMPARE(r.fieldCard()->serial, quint64(0x20000001));
        }
        QVERIFY(sawOld);
        QVERIFY(sawNew);
        // A refused write never tears.
        Rig locked({"--tear", "1"}, "hitag2 00000001 00000001 5E21A7C3 00000000 C97B34C3 FF800000 00601A52 "
                                    "00000000 00000000");
        locked.cmd("CLINK 0x0102");
        locked.cmd("CSELECT 5E21A7C3");
        // The lock's refusal comes before any tearing, so with --tear 1 the card still gets 03 and
        // stays.
        QCOMPARE(locked.cmd("CWRITE 4,00000000"), QByteArray("00,00,03"));
        QVERIFY(locked.reader->fieldCard());
    }

    // faultChoice decides each fault in place of the options: only the fault it chooses happens, also
    // when the options would make every fault happen every time.
    void faultsChosen_data()
    {
        QTest::addColumn<QStringList>("options");
        // The fault index, as int(SimReader::Fault); -1 means no fault is chosen.
        QTest::addColumn<int>("fault"); // -1: none
        // Probability 1 for every fault and --split on, so only faultChoice can hold a fault back.
        const QStringList all = {"--drop", "1", "--garble", "1", "--tear", "1", "--noise", "1", "--split"};
        QTest::newRow("none, though the options say all") << all << -1;
        QTest::newRow("drop") << QStringList() << int(SimReader::Fault::Drop);
        QTest::newRow("garble") << QStringList() << int(SimReader::Fault::Garble);
        QTest::newRow("tear") << QStringList() << int(SimReader::Fault::Tear);
        QTest::newRow("noise") << QStringList() << int(SimReader::Fault::Noise);
        QTest::newRow("split") << QStringList() << int(SimReader::Fault::Split);
    }
    void faultsChosen()
    {
        QFETCH(QStringList, options);
        QFETCH(int, fault);
        Rig rig(options + QStringList{"--cards", "hitag2:1"});
        QVERIFY(rig.ok);
        // A choice that always refuses keeps the link and selection clean, so the write below is
        // the only command a fault can touch.
        rig.reader->faultChoice = [](SimReader::Fault) { return false; };
        QCOMPARE(rig.cmd("CLINK 0x0102"), QByteArray("00,00,01"));
        QCOMPARE(rig.cmd("CSELECT 5E21A7C3"), QByteArray("99,06,41,20000001"));
        // Returns true only for the row's fault. With -1 it matches none.
        const auto chosen = [fault](SimReader::Fault f) { return int(f) == fault; };
        rig.reader->faultChoice = chosen;
        const QList<SimReader::Output> out = rig.reader->receive("CWRITE 4,12345678\r\n", rig.now);
        // Drop leaves the write unanswered, so no Output.
        QCOMPARE(out.size(), chosen(SimReader::Fault::Drop) ? 0 : 1);
        if (out.isEmpty())
            return;
        // stray is the number of noise bytes after the framed answer; chopping them leaves the
        // answer ending in SUB.
        const QByteArray framed = out[0].bytes.chopped(out[0].stray);
        // A tear turns the write's answer into the no-card status 02.
        const QByteArray expected = chosen(SimReader::Fault::Tear) ? "00,00,02\r\n\x1a" : "00,00,01\r\n\x1a";
        // Garble changes the framed bytes, so they differ from the expected ones exactly when
        // garble is chosen.
        QCOMPARE(framed == expected, !chosen(SimReader::Fault::Garble));
        QCOMPARE(out[0].stray > 0, chosen(SimReader::Fault::Noise));
        QCOMPARE(!out[0].cuts.isEmpty(), chosen(SimReader::Fault::Split));
        // The card leaves the field only when the write tears.
        QCOMPARE(rig.reader->fieldCard() == nullptr, chosen(SimReader::Fault::Tear));
    }

    // The faults follow the seed: the same seed gives the same bytes, pieces and transcript.
    void faultsFollowSeed()
    {
        const QStringList faults = {"--cards", "hitag2:1", "--drop", "0.2",    "--garble", "0.2",
                                    "--split", "--noise",  "0.5",    "--tear", "0.2"};
        // One run: 60 rounds of six commands on a fresh rig with the given seed, collecting every
        // Output and the transcript.
        auto run = [&](const QString &seed, QList<QByteArray> *transcript) {
            Rig rig(faults + QStringList({"--seed", seed}));
            QList<SimReader::Output> all;
            for (int i = 0; i < 60; ++i) {
                // The page 6 value cycles through 00000000 to 00000009, so successive writes
                // differ.
                const QByteArray script[] = {"\x1b",
                                             "CLINK 0x0102\r\n",
                                             "CSELECT 5E21A7C3\r\n",
                                             "CWRITE 6,0000000" + QByteArray::number(i % 10) + "\r\n",
                                             "CREAD 6\r\n",
                                             "VER\r\n"};
                for (const QByteArray &bytes : script)
                    all += rig.reader->receive(bytes, rig.now);
                // After a tear or any other loss of the card, "place" lays the next card from the
                // pile, so later rounds still have a card to talk to.
                if (!rig.reader->fieldCard())
                    rig.reader->console("place", rig.now);
            }
            *transcript = rig.transcript;
            return all;
        };
        QList<QByteArray> t1, t2, t3;
        const QList<SimReader::Output> a = run("7", &t1);
        const QList<SimReader::Output> b = run("7", &t2);
        const QList<SimReader::Output> c = run("8", &t3);
        // The same seed must give the same transcript, bytes, cut positions and pauses.
        QCOMPARE(t1, t2);
        QCOMPARE(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            QCOMPARE(a[i].bytes, b[i].bytes);
            QCOMPARE(a[i].cuts, b[i].cuts);
            QCOMPARE(a[i].pausesMs, b[i].pausesMs);
        }
        // A different seed must give a different transcript.
        QVERIFY(t1 != t3);
        // Each fault showed up, and each keeps its promise.
        for (const char *mark : {"! drop", "! garble", "! noise", "! split", "! tear"})
            QVERIFY2(
                std::any_of(t1.begin(), t1.end(), [&](const QByteArray &l) { return l.startsWith(mark); }),
                mark);
        // 60 rounds of 6 commands is 360. Fewer Outputs show that drops happened.
        QVERIFY(a.size() < 360); // some commands went unanswered
        for (const SimReader::Output &out : a) {
            const qsizetype sub = out.bytes.indexOf('\x1a');
            if (sub < 0) {
                // An output without SUB can only be a garbled answer to ESC, one byte, plus at
                // most 8 stray bytes, hence the bound of 9.
                QVERIFY(out.bytes.size() <= 9); // a garbled answer to ESC, perhaps stray bytes after it
                continue;
            }
            QVERIFY(!out.bytes.mid(sub + 1).contains('\x1a')); // stray bytes never end an answer
            // Everything after the SUB is stray bytes, so their count equals stray.
            QCOMPARE(out.bytes.size() - sub - 1, qsizetype(out.stray));
            QVERIFY(out.stray <= 8);
            int last = 0;
            for (qsizetype k = 0; k < out.cuts.size(); ++k) {
                // Cut positions rise and none lies past the SUB, so the SUB arrives in the last
                // piece.
                QVERIFY(out.cuts[k] > last && out.cuts[k] <= sub); // SUB comes in the last piece
                // Pauses stay under 100 ms. tst_proto shows a 99 ms pause still joining the pieces
                // and a 150 ms gap dropping them, so these split answers stay one answer to Proto.
                QVERIFY(out.pausesMs[k] > 0 && out.pausesMs[k] < 100);
                last = out.cuts[k];
            }
        }
        // A garbled answer differs from the true one in exactly one character.
        Rig garbled({"--garble", "1", "--seed", "3"});
        for (int i = 0; i < 20; ++i) {
            const QByteArray got = garbled.cmd("VER");
            // The version text that VER answers with, the reference for the character-by-character
            // comparison.
            const QByteArray want(SimReader::Version);
            QCOMPARE(got.size(), want.size());
            int diff = 0;
            for (qsizetype k = 0; k < want.size(); ++k)
                diff += got[k] != want[k];
            // Exactly one character differs. The length was checked above, so garble replaces a
            // character and neither adds nor removes one.
            QCOMPARE(diff, 1);
        }
    }

    // --noise P: about that share of the answers carries stray bytes, none without it.
    void noiseShare_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        QTest::newRow("off") << QStringList() << 0 << 0;
        QTest::newRow("0") << QStringList({"--noise", "0"}) << 0 << 0;
        // Bounds for 400 answers: 20 to 60 around the expected 40 at 0.1, and 160 to 240 around
        // 200 at 0.5.
        QTest::newRow("0.1") << QStringList({"--noise", "0.1"}) << 20 << 60;
        QTest::newRow("0.5") << QStringList({"--noise", "0.5"}) << 160 << 240;
        // At probability 1, all 400 answers carry noise.
        QTest::newRow("1") << QStringList({"--noise", "1"}) << 400 << 400;
    }
    void noiseShare()
    {
        QFETCH(QStringList, args);
        QFETCH(int, least);
        QFETCH(int, most);
        Rig rig(args + QStringList({"--seed", "4"}));
        int noisy = 0;
        for (int i = 0; i < 400; ++i) {
            // ESC and VER alternate; each must produce exactly one Output.
            const QList<SimReader::Output> out = rig.reader->receive(i % 2 ? "VER\r\n" : "\x1b", rig.now);
            QCOMPARE(out.size(), 1);
            noisy += out[0].stray > 0;
        }
        QVERIFY2(noisy >= least && noisy <= most, qPrintable(QString::number(noisy)));
        // Each command adds two transcript lines, 800 for the 400 commands, and each noisy answer
        // one more.
        QCOMPARE(int(rig.transcript.count()) - 800, noisy); // one "! noise N" line for each
    }

    void console()
    {
        Rig rig({"--cards", "hitag2:1"});
        SimReader &r = *rig.reader;
        QVERIFY(r.console("show", 0).contains("\nconfiguration 0x06\n")); // a blank card, decoded from page 3
        // place with a card already in the field is refused with a message.
        QCOMPARE(r.console("place hitags 5A5A0001", 0),
                 QByteArray("a card lies on the reader already; remove it first\n"));
        // A successful console command returns empty text.
        QCOMPARE(r.console("remove", 0), QByteArray());
        QVERIFY(!r.fieldCard());
        QCOMPARE(r.console("remove", 0), QByteArray("no card on the reader\n"));
        // place without arguments takes from the pile. hitag2:1's only card was in the field, and
        // after its removal the pile is empty.
        QCOMPARE(r.console("place", 0), QByteArray("the pile is empty\n"));
        QCOMPARE(r.console("place hitags 5A5A0001", 0), QByteArray());
        QCOMPARE(r.fieldCard()->type, SimCard::HitagS);
        rig.cmd("CLINK 0x0101");
        rig.cmd("CSELECT 5A5A0001");
        QCOMPARE(rig.cmd("CWRITE 6,CAFEBABE"), QByteArray("00,00,01"));
        QVERIFY(r.console("show", 0).contains("on the reader: hitags 5A5A0001"));
        r.console("remove", 0);
        // With the card removed, page reads get 04, as on an empty field.
        QCOMPARE(rig.cmd("CREAD 6"), QByteArray("00,00,04"));
        // The same card, memory and all, can be laid again by its serial.
        r.console("place hitags 5A5A0001", 0);
        rig.cmd("CSELECT 5A5A0001");
        QCOMPARE(rig.cmd("CREAD 6"), QByteArray("99,04,41,06,CAFEBABE"));
        // Laying the same serial again reuses the same card entry, memory and all, so there are
        // still two cards.
        QCOMPARE(r.cards.size(), size_t(2));
        // list shows every card with where it is: "taken" for the removed hitag2, "reader" for the
        // one in the field.
        QCOMPARE(r.console("list", 0), QByteArray("taken  hitag2 20000001\nreader hitags 5A5A0001\n"));
        r.console("remove", 0);
        QCOMPARE(r.console("place em4100 00A1B2C3D4", 0), QByteArray());
        rig.cmd("CLINK 0x100");
        QCOMPARE(rig.cmd("CREAD h"), QByteArray("99,00,41,00A1B2C3D4"));
        r.console("remove", 0);
        QCOMPARE(r.console("place em4100b 00A1B2C3D4", 0), QByteArray());
        QCOMPARE(rig.cmd("CREAD h"), QByteArray("99,00,42,00A1B2C3D4"));
        // em4100 and em4100b with the same id are two distinct cards, making four.
        QCOMPARE(r.cards.size(), size_t(4)); // another model: another card, though the id is the same
        r.console("remove", 0);
        QCOMPARE(r.console("place bogus", 0),
                 QByteArray("unknown card type 'bogus' (hitag2, hitags, em4100, em4100b)\n"));
        QVERIFY(r.console("frobnicate", 0).startsWith("unknown command"));
        // quit is only set by the quit command.
        QVERIFY(!r.quit);
        r.console("quit", 0);
        QVERIFY(r.quit);
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("valid");
        QTest::newRow("none") << QStringList() << true;
        // A count and a listed serial for the second form are both valid.
        QTest::newRow("second card form") << QStringList({"--cards", "em4100b:2,em4100b=00A1B2C3D4"}) << true;
        // -h is valid: it asks for the usage and is not an error.
        QTest::newRow("help") << QStringList({"-h"}) << true;
        QTest::newRow("unknown option") << QStringList({"--fast"}) << false;
        QTest::newRow("stray argument") << QStringList({"hitag2"}) << false;
        QTest::newRow("missing value") << QStringList({"--cards"}) << false;
        QTest::newRow("flag with value") << QStringList({"--feed=1"}) << false;
        QTest::newRow("bad card type") << QStringList({"--cards", "mifare:3"}) << false;
        QTest::newRow("bad count") << QStringList({"--cards", "hitag2:0"}) << false;
        // hitag2 serials are eight hex digits; 123456789 has nine.
        QTest::newRow("bad serial") << QStringList({"--cards", "hitag2=123456789"}) << false;
        // em4100b serials are ten hex digits; eleven are refused.
        QTest::newRow("bad em4100b serial") << QStringList({"--cards", "em4100b=00A1B2C3D4E"}) << false;
        QTest::newRow("empty item") << QStringList({"--cards", "hitag2:1,"}) << false;
        QTest::newRow("probability above 1") << QStringList({"--drop", "1.5"}) << false;
        QTest::newRow("probability text") << QStringList({"--garble", "often"}) << false;
        QTest::newRow("noise without probability") << QStringList({"--noise"}) << false;
        QTest::newRow("noise above 1") << QStringList({"--noise", "2"}) << false;
        QTest::newRow("negative pause") << QStringList({"--pause", "-1"}) << false;
        QTest::newRow("zero baud") << QStringList({"--baud", "0"}) << false;
        QTest::newRow("negative seed") << QStringList({"--seed", "-3"}) << false;
        QTest::newRow("serials not hexadecimal") << QStringList({"--serials", "12G"}) << false;
        // Adding 0x30000000 would turn the first hitag2 serial 0x20000001 into 0x50000001, the
        // first hitags serial (see cardsFromSpec).
        QTest::newRow("serials into the next type's") << QStringList({"--serials", "30000000"}) << false;
    }
    // error is expected to be filled exactly when parse fails.
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, valid);
        SimOptions options;
        QString error;
        QCOMPARE(options.parse(args, &error), valid);
        QCOMPARE(error.isEmpty(), valid);
    }

    // Every option in both spellings: what it sets; an option given twice keeps its last value, --cards
    // adds to the pile.
    void optionValues()
    {
        // Both spellings are mixed: separate values and --name=value forms.
        SimOptions o;
        QString error;
        QVERIFY2(o.parse({"--cards",
                          "hitag2:10,hitags:5",
                          "--cards=em4100b=00A1B2C3D4",
                          "--feed",
                          "--pause",
                          "0",
                          "--baud",
                          "19200",
                          "--rf-ms=5",
                          "--drop",
                          "0.1",
                          "--garble=0.25",
                          "--split",
                          "--noise",
                          "0.5",
                          "--tear",
                          "1",
                          "--seed",
                          "99",
                          "--transcript",
                          "t",
                          "--dump",
                          "d",
                          "--link",
                          "l",
                          "--load",
                          "x",
                          "--seed",
                          "7",
                          "--serials",
                          "1a0000"},
                         &error),
                 qPrintable(error));
        // --cards given twice adds piles: hitag2 and hitags from the first, the listed em4100b
        // from the second, three in all.
        QCOMPARE(o.piles.size(), 3);
        QCOMPARE(o.piles[1].type, SimCard::HitagS);
        QCOMPARE(o.piles[1].count, 5);
        QCOMPARE(o.piles[2].type, SimCard::Em4100B);
        // listed marks a pile entry that names its own serial.
        QVERIFY(o.piles[2].listed);
        QCOMPARE(o.piles[2].serial, quint64(0x00A1B2C3D4ULL));
        QVERIFY(o.feed && o.split && !o.help);
        QCOMPARE(o.pauseMs, 0);
        QCOMPARE(o.baud, 19200);
        QCOMPARE(o.rfMs, 5);
        QCOMPARE(o.drop, 0.1);
        QCOMPARE(o.garble, 0.25);
        QCOMPARE(o.noise, 0.5);
        QCOMPARE(o.tear, 1.0);
        // --seed was given twice; the later 7 wins over 99.
        QCOMPARE(o.seed, quint64(7));
        // --serials is read as hex: 1a0000 gives 0x1A0000.
        QCOMPARE(o.serialOffset, quint64(0x1A0000));
        QCOMPARE(QStringList({o.transcript, o.dump, o.link, o.load}), QStringList({"t", "d", "l", "x"}));
        // The usage text names every option.
        const QString usage = SimOptions::usage();
        for (const char *name :
             {"--help", "--cards <LIST>", "--load <FILE>", "--feed", "--pause <MS>", "--baud <N>",
              "--rf-ms <N>", "--drop <P>", "--garble <P>", "--split", "--noise <P>", "--tear <P>",
              "--seed <S>", "--serials <HEX>", "--transcript <FILE>", "--dump <FILE>", "--link <PATH>"})
            QVERIFY2(usage.contains(QLatin1String(name)), name);
    }

    void cardsFromSpec()
    {
        Rig rig({"--cards", "hitag2:2,hitag2=20000001,em4100:1,em4100b:1"});
        SimReader &r = *rig.reader;
        // Generated serials never repeat a listed one; the pile keeps the order given.
        QList<QByteArray> order;
        // The card in the field first, then the pile in order. The hitag2 generator skips 20000001
        // because it is listed, so it gives 20000002 and 20000003.
        for (int i : QList<int>({r.field}) + r.pile)
            order.append(r.cards[size_t(i)].serialHex());
        QCOMPARE(order, QList<QByteArray>({"20000002", "20000003", "20000001", "0100000001", "0200000001"}));
        // Another simulator's blank cards, with --serials, are other cards.
        Rig other({"--cards", "hitag2:1,hitags:1", "--serials", "10000"});
        // The offset is added to each generated serial: 0x20000001 + 0x10000 = 0x20010001, and
        // hitags becomes 0x50010001.
        QCOMPARE(other.reader->fieldCard()->serialHex(), QByteArray("20010001"));
        QCOMPARE(other.reader->cards[size_t(other.reader->pile.last())].serialHex(), QByteArray("50010001"));
        SimCard card;
        QVERIFY(
            !SimCard::fromDumpLine("hitag2 00000001 00000002 0 0 0 0 0 0 0", &card)); // page 0 is the serial
        // A hitag2 line without its pages is no card.
        QVERIFY(!SimCard::fromDumpLine("hitag2 00000001 00000001", &card));
        // An em4100 line takes no pages.
        QVERIFY(!SimCard::fromDumpLine("em4100 00A1B2C3D4 00000000", &card));
        // An em4100b line with only its serial is accepted.
        QVERIFY(SimCard::fromDumpLine("em4100b 00A1B2C3D4", &card));
        QCOMPARE(card.type, SimCard::Em4100B);
        QCOMPARE(card.dumpLine(), QByteArray("em4100b 00A1B2C3D4"));
        // A dump line read back gives the same dump line.
        QVERIFY(SimCard::fromDumpLine(SimCard(SimCard::HitagS, 7).dumpLine(), &card));
        QCOMPARE(card.dumpLine(), SimCard(SimCard::HitagS, 7).dumpLine());
    }

    // The program itself: terminal path, link, a raw-mode client, --feed, dump, transcript, clean exit.
    void overPseudoTerminal()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("reader");
        SimProcess sim;
        // --link places a symbolic link at the given path that leads to the terminal device.
        QVERIFY(sim.start({"--cards", "hitag2:3", "--feed", "--pause", "50", "--link", link}));
        QVERIFY(sim.path().startsWith("/dev/"));
        // The link resolves to the device path the simulator reports.
        QCOMPARE(QFile::symLinkTarget(link), sim.path());

        PtyClient client;
        // The client opens the link, not the device path.
        QVERIFY(client.open(link));
        QVERIFY(client.esc());
        QCOMPARE(client.command("VER"), QByteArray("VER 1.00 readersim 1.0"));
        QCOMPARE(client.command("CLINK 0x0102"), QByteArray("00,00,01"));
        QCOMPARE(client.command("CSELECT 5E21A7C3"), QByteArray("99,06,41,20000001"));
        QCOMPARE(client.command("CWRITE 4," + Page4), QByteArray("00,00,01"));
        QCOMPARE(client.command("CWRITE 5," + Page5), QByteArray("00,00,01"));
        // The configuration from the "hitag2 locked" row; the dump below shows page 3 holding it.
        QCOMPARE(client.command("CWRITE 3,C97B34C3"), QByteArray("00,00,01"));
        // With --feed, this beep after the writes takes the card away.
        QCOMPARE(client.command("SOUND 4000, 5"), QByteArray("00,00,01"));
        // The field is empty until the pause has passed.
        QCOMPARE(client.command("CSELECT 5E21A7C3"), QByteArray("00,00,02"));
        // The next card comes after the pause.
        QTRY_COMPARE_WITH_TIMEOUT(client.command("CSELECT 5E21A7C3"), QByteArray("99,06,41,20000002"), 10000);
        QVERIFY(client.command("list").startsWith("00,00,00")); // console words are not line commands

        // A clean stop exits with code 0.
        QCOMPARE(sim.stop(), 0);
        // The link is removed when the simulator ends.
        QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
        bool ok = false;
        const QList<SimProcess::Card> cards = sim.dump(&ok);
        QVERIFY(ok);
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards[0].type, QByteArray("hitag2"));
        QCOMPARE(cards[0].serial, quint64(0x20000001));
        // Pages 0 to 7 of the first card: the serial, the password value CSELECT uses, page 2, the
        // configuration written above, Page4 and Page5, then two zero pages.
        QCOMPARE(cards[0].pages,
                 QList<quint32>({0x20000001, 0x5E21A7C3, 0, 0xC97B34C3, 0xFF800000, 0x00601A52, 0, 0}));
        // The second card was never written.
        QCOMPARE(cards[1].pages[4], 0u);
        const QList<QByteArray> commands = sim.commands();
        // The first command in the transcript is the client's opening ESC, and the first answer
        // its SUB.
        QCOMPARE(commands.first(), QByteArray("<ESC>"));
        QVERIFY(commands.contains("CWRITE 3,C97B34C3"));
        QCOMPARE(sim.answers().first(), QByteArray("<SUB>"));
        // The output reports each card the feed lays.
        QVERIFY(sim.output().contains("laid hitag2 20000002"));
    }

    // The program's own serial classes over the terminal: Proto on ComPort agrees with the simulator on
    // framing, also when answers come in pieces, with stray bytes after them, or paced at 19200 baud.
    void protoOverPseudoTerminal_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("plain") << QStringList();
        QTest::newRow("split, noise") << QStringList({"--split", "--noise", "0.5", "--seed", "5"});
        QTest::newRow("19200 baud") << QStringList({"--baud", "19200"});
    }
    void protoOverPseudoTerminal()
    {
        QFETCH(QStringList, faults);
        SimProcess sim;
        // --feed with a 50 ms pause lets the loop below write two cards in turn.
        QVERIFY(sim.start(QStringList({"--cards", "hitag2:3", "--feed", "--pause", "50"}) + faults));
        ProtoLink link;
        QVERIFY(link.open(sim.path()));
        auto cmd = [&](const char *command) { return link.cmd(command); };
        // Each ESC gets its SUB, which esc reports as 1.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(link.proto.esc(), 1);
        // Proto keeps CR LF, so expected answers end in \r\n, unlike PtyClient's.
        QCOMPARE(cmd("VER"), QByteArray("VER 1.00 readersim 1.0\r\n"));
        QCOMPARE(cmd("CLINK 0x100"), QByteArray("00,00,01\r\n"));
        QCOMPARE(cmd("CREAD h"), QByteArray("00,00,02\r\n"));
        // One card written as the worker writes it, then the next one laid by the feed.
        for (quint64 number : {quint64(12345), quint64(999999999999ULL)}) {
            const EmCode code(number);
            QCOMPARE(cmd("CLINK 0x0101"), QByteArray("00,00,01\r\n"));
            // In HITAG S mode, CATR finds no card, because the card is a hitag2.
            QCOMPARE(cmd("CATR"), QByteArray("00,00,02\r\n"));
            QCOMPARE(cmd("CLINK 0x0102"), QByteArray("00,00,01\r\n"));
            // Retried until the feed has laid a card. The prefix accepts either of the first two
            // generated serials.
            QTRY_VERIFY_WITH_TIMEOUT(cmd("CSELECT 5E21A7C3").startsWith("99,06,41,2000000"), 10000);
            QCOMPARE(cmd(("CWRITE 4," + code.pageHex(0)).constData()), QByteArray("00,00,01\r\n"));
            QCOMPARE(cmd("CREAD 4"), "99,04,41,04," + code.pageHex(0) + "\r\n");
            QCOMPARE(cmd(("CWRITE 5," + code.pageHex(1)).constData()), QByteArray("00,00,01\r\n"));
            QCOMPARE(cmd("CREAD 5"), "99,04,41,05," + code.pageHex(1) + "\r\n");
            // 944A82C3 is the page 3 value under which the conformance rows read the number back.
            QCOMPARE(cmd("CWRITE 3,944A82C3"), QByteArray("00,00,01\r\n"));
            QCOMPARE(cmd("CREAD 3"), QByteArray("99,04,41,03,944A82C3\r\n"));
            // The success beep after writing hands over to the next card.
            QCOMPARE(cmd("SOUND 4000, 5"), QByteArray("00,00,01\r\n"));
        }
        QCOMPARE(link.proto.esc(), 1);
        QCOMPARE(link.port.close(), 0);
        QCOMPARE(sim.stop(), 0);
        const QList<SimProcess::Card> cards = sim.dump();
        QCOMPARE(cards.size(), 3);
        uint64_t id = 0;
        // decodePages turns pages 4 and 5 back into the number that was written.
        QVERIFY(EmCode::decodePages(cards[0].pages[4], cards[0].pages[5], &id));
        QCOMPARE(id, uint64_t(12345));
        QVERIFY(EmCode::decodePages(cards[1].pages[4], cards[1].pages[5], &id));
        QCOMPARE(id, uint64_t(999999999999ULL));
        // The third card was never written.
        QCOMPARE(cards[2].pages[4], 0u);
    }

    // An em4100b card answers the read in the reader's second card form, as Proto on ComPort receives it;
    // such cards come from --cards and the console and go to the dump like any other.
    void secondFormOverPseudoTerminal()
    {
        SimProcess sim;
        QVERIFY(sim.start({"--cards", "em4100b=00A1B2C3D4"}));
        ProtoLink link;
        QVERIFY(link.open(sim.path()));
        auto cmd = [&](const char *command) { return link.cmd(command); };
        QCOMPARE(link.proto.esc(), 1);
        QCOMPARE(cmd("CLINK 0x100"), QByteArray("00,00,01\r\n"));
        QCOMPARE(cmd("CREAD h"), QByteArray("99,00,42,00A1B2C3D4\r\n"));
        // The console command goes to the process, so the next read is retried until the removal
        // has taken effect.
        QVERIFY(sim.console("remove"));
        QTRY_COMPARE(cmd("CREAD h"), QByteArray("00,00,02\r\n"));
        QVERIFY(sim.console("place em4100b"));
        // place em4100b without a serial generates 0200000001, the first serial of that type.
        QTRY_COMPARE(cmd("CREAD h"), QByteArray("99,00,42,0200000001\r\n"));
        QCOMPARE(link.port.close(), 0);
        QVERIFY(sim.console("quit"));
        // quit on the console ends the process with code 0.
        QCOMPARE(sim.wait(), 0);
        bool ok = false;
        const QList<SimProcess::Card> cards = sim.dump(&ok);
        QVERIFY(ok);
        QCOMPARE(cards.size(), 2);
        for (const SimProcess::Card &card : cards) {
            QCOMPARE(card.type, QByteArray("em4100b"));
            // em4100b cards carry no pages in the dump.
            QVERIFY(card.pages.isEmpty());
        }
        QCOMPARE(cards[0].serial, quint64(0x00A1B2C3D4ULL));
        QCOMPARE(cards[1].serial, quint64(0x0200000001ULL));
    }

    // The simulator leaves the line settings to the program: a client that does not set raw mode gets
    // no SUB (the line discipline takes it), just as with a real port.
    void cookedModeIsNotHidden()
    {
        SimProcess sim;
        QVERIFY(sim.start({"--cards", "hitag2:1"}));
        PtyClient client;
        // false opens the terminal without setting raw mode.
        QVERIFY(client.open(sim.path(), false));
        QVERIFY(client.write("VER\r\n"));
        const QByteArray got = client.readAnswer(300);
        QVERIFY(!got.contains('\x1a'));
        // ... and the echo of its own answers does not set it talking to itself.
        QTRY_VERIFY(sim.commands().size() >= 1);
        const qsizetype seen = sim.transcript().size();
        QTest::qWait(300);
        // Over 300 ms, at most four more transcript lines may appear; a loop of answers to echoed
        // answers would add many more.
        QVERIFY(sim.transcript().size() <= seen + 4);
        QCOMPARE(sim.stop(), 0);
    }

    // Pacing: a byte takes its line time in each direction, card commands their radio time. Only lower
    // bounds are checked: the simulator can be late, never early.
    void pacing()
    {
        SimProcess sim;
        // At 1200 baud a byte of 10 bits takes 1/120 s. --rf-ms 200 adds the radio time to card
        // commands.
        QVERIFY(sim.start({"--cards", "hitags:1", "--baud", "1200", "--rf-ms", "200", "--split"}));
        PtyClient client;
        QVERIFY(client.open(sim.path()));
        QElapsedTimer timer;
        timer.start();
        // 5 bytes out, 25 back, 10 bits each at 1200 baud: at least 250 ms.
        QCOMPARE(client.command("VER"), QByteArray("VER 1.00 readersim 1.0"));
        // 30 bytes × 10 bits / 1200 = 250 ms. The check uses 245.
        QVERIFY(timer.elapsed() >= 245);
        QCOMPARE(client.command("CLINK 0x0101"), QByteArray("00,00,01"));
        timer.restart();
        QCOMPARE(client.command("CATR"), QByteArray("99,06,41,50000001"));
        // CATR with CR LF is 6 bytes and 99,06,41,50000001 with CR LF SUB is 20, so 26 bytes take
        // about 216.7 ms, checked as 215 on top of the 200 ms radio time.
        QVERIFY(timer.elapsed() >= 200 + 215); // 6 + 20 bytes and the radio time
        QCOMPARE(sim.stop(), 0);
    }

    void exits()
    {
        // A bad option: a message and exit code 2.
        {
            SimProcess sim;
            // start is expected to fail within 5000 ms, because the process exits on the bad
            // option.
            QVERIFY(!sim.start({"--drop", "2"}, 5000));
            // A bad option ends the process with exit code 2.
            QCOMPARE(sim.wait(), 2);
            QVERIFY(sim.errors().startsWith("readersim: bad value '2' for --drop"));
        }
        // SIGINT: clean exit with the dump written.
        {
            SimProcess sim;
            QVERIFY(sim.start({"--cards", "em4100=00A1B2C3D4", "--feed"}));
            QVERIFY(sim.running());
            // With --feed, closing the console's input leaves the simulator running.
            sim.closeConsole(); // with --feed the end of the console does not end the simulator
            QTest::qWait(50);
            QVERIFY(sim.running());
            // interrupt delivers SIGINT, which should end the process with code 0 and a written
            // dump.
            QVERIFY(sim.interrupt());
            QCOMPARE(sim.wait(), 0);
            QCOMPARE(sim.dump().value(0).type, QByteArray("em4100"));
        }
        // Console mode ends with its input, and on "quit".
        {
            SimProcess sim;
            QVERIFY(sim.start({"--cards", "hitag2:1"}));
            // Without --feed, the end of console input ends the simulator.
            sim.closeConsole();
            QCOMPARE(sim.wait(), 0);
            QCOMPARE(sim.dump().size(), 1);
        }
        {
            SimProcess sim;
            QVERIFY(sim.start());
            // A card laid from the console ends up in the dump too.
            QVERIFY(sim.console("place hitag2 0000ABCD"));
            QVERIFY(sim.console("quit"));
            QCOMPARE(sim.wait(), 0);
            QCOMPARE(sim.dump().value(0).serial, quint64(0xABCD));
        }
    }

    // --load lays cards with their pages (the --dump form); a locked card stays as it was.
    void loadFile()
    {
        QTemporaryDir dir;
        const QString cards = dir.filePath("cards.txt");
        QFile file(cards);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Comment and blank lines are skipped. The first card's pages 4 and 5 hold Page4 and Page5
        // under the locked configuration.
        file.write("# a locked card first, then a blank one\n"
                   "hitag2 0000BEEF 0000BEEF 5E21A7C3 00000000 C97B34C3 FF800000 00601A52 00000000 00000000\n"
                   "\n"
                   "hitags 5A5A0001 5A5A0001 8A0800AA 00000000 00000000 00000000 00000000 00000000 00000000\n"
                   "em4100b 00A1B2C3D4\n");
        file.close();
        SimProcess sim;
        // The loaded cards come first, and the generated em4100 follows them, as the dump order
        // below shows.
        QVERIFY(sim.start({"--load", cards, "--cards", "em4100:1"}));
        PtyClient client;
        QVERIFY(client.open(sim.path()));
        QCOMPARE(client.command("CLINK 0x100"), QByteArray("00,00,01"));
        // The locked card's pages give 0000003039, which is 12345 in hex.
        QCOMPARE(client.command("CREAD h"), QByteArray("99,00,41,0000003039"));
        QCOMPARE(client.command("CLINK 0x0102"), QByteArray("00,00,01"));
        QCOMPARE(client.command("CSELECT 5E21A7C3"), QByteArray("99,06,41,0000BEEF"));
        // The card is locked, so the write is refused with 03 and its pages stay as loaded.
        QCOMPARE(client.command("CWRITE 4,FF800000"), QByteArray("00,00,03"));
        QCOMPARE(sim.stop(), 0);
        const QList<SimProcess::Card> dumped = sim.dump();
        // Three loaded cards plus one generated make four.
        QCOMPARE(dumped.size(), 4);
        QCOMPARE(dumped[0].pages,
                 QList<quint32>({0xBEEF, 0x5E21A7C3, 0, 0xC97B34C3, 0xFF800000, 0x00601A52, 0, 0}));
        QCOMPARE(dumped[1].type, QByteArray("hitags"));
        QCOMPARE(dumped[2].type, QByteArray("em4100b"));
        QCOMPARE(dumped[2].serial, quint64(0x00A1B2C3D4ULL));
        QCOMPARE(dumped[3].type, QByteArray("em4100"));

        // A file that is not a card list is a bad option.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A hitag2 line without its pages is not a card.
        file.write("hitag2 0000BEEF\n");
        file.close();
        SimProcess bad;
        // start is expected to fail and the process to exit with code 2, naming the line it could
        // not read.
        QVERIFY(!bad.start({"--load", cards}, 5000));
        QCOMPARE(bad.wait(), 2);
        QVERIFY(bad.errors().contains("line 1: not a card"));
    }

    // The same seed over the terminal gives the same transcript.
    void seedOverPseudoTerminal()
    {
        // Two runs with the same seed and the same commands.
        QList<QByteArray> runs[2];
        for (auto &transcript : runs) {
            SimProcess sim;
            QVERIFY(sim.start({"--cards", "hitag2:1", "--garble", "0.5", "--noise", "0.5", "--seed", "11"}));
            PtyClient client;
            QVERIFY(client.open(sim.path()));
            for (const char *c : {"VER", "CLINK 0x0102", "CSELECT 5E21A7C3", "CREAD 0", "CREAD 1", "VER"})
                client.command(c);
            QCOMPARE(sim.stop(), 0);
            for (const SimProcess::Line &line : sim.transcript())
                transcript.append(line.kind + (" " + line.text));
        }
        QCOMPARE(runs[0], runs[1]);
        // With --garble 0.5 the transcript contains at least one garble line.
        QVERIFY(runs[0].contains("! garble"));
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstReaderSim)
#include "tst_readersim.moc"
