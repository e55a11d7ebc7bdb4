// The reader's commands over a line that answers every command with one given answer (or none): the
// exact command each call sends, and how each answer reads.
#include "reader/readercommands.h"

#include <QtTest>

#include <functional>
#include <optional>

namespace {

using Outcome = ReaderCommands::Outcome;
using Form = ReaderCommands::NumberForm;
using Answer = std::optional<QByteArray>;
using Call = std::function<ReaderCommands::Reply(ReaderCommands &)>;
using CardCall = std::function<ReaderCommands::CardReply(ReaderCommands &)>;

// The empty optional stands for a reader that stays silent; rows use it wherever the expected
// outcome is NoAnswer.
const Answer none;

// Fake ReaderLine that records every command handed to transact and returns the same stored answer
// each time. One instance per row lets a test check both the exact command text and how one given
// answer is judged.
class OneAnswerLine : public ReaderLine
{
public:
    explicit OneAnswerLine(Answer a) : answer(std::move(a)) {}

    // The command is recorded before the answer is returned, so a call that sends twice would
    // leave two entries and fail the one-element comparisons below.
    std::optional<QByteArray> transact(const QByteArray &command) override
    {
        sent << command;
        return answer;
    }

    // Returned unchanged on every transact; when it is none, every call looks unanswered.
    Answer answer;
    // Commands in call order. The expected commands carry no CR LF, so any framing is left to
    // whatever implements ReaderLine underneath.
    QList<QByteArray> sent;
};

} // namespace

// These declarations let the QTest data columns hold the optional answer, the call wrappers and
// the enums.
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(CardCall)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Form)

class TstReaderCommands : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs each _data function with the slot of the same name and runs the slot once per
    // row it adds.
    void acknowledged_data();
    void acknowledged();
    void cards_data();
    void cards();
    void pages_data();
    void pages();
    void numbers_data();
    void numbers();
    void unjudged_data();
    void unjudged();
    void version();
};

// Commands whose answer says yes or no: link modes, page writes, the selection by serial.
void TstReaderCommands::acknowledged_data()
{
    // call sends one command through a ReaderCommands, command is the exact text it must send,
    // answer is what the fake line returns, and outcome is how the reply must be judged.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<Outcome>("outcome");

    using RC = ReaderCommands;
    using Mode = RC::LinkMode;
    // The three link modes must send CLINK 0x100, 0x0101 and 0x0102. The first has three digits
    // and the others four, and the command text is compared byte for byte.
    const Call readMode = [](RC &r) { return r.link(Mode::ReadNumber); };
    const Call hitagS = [](RC &r) { return r.link(Mode::HitagS); };
    const Call hitag2 = [](RC &r) { return r.link(Mode::Hitag2); };
    // The text overload passes its eight characters as given, so the mixed case of 0a1B2c3D
    // reaches the wire unchanged.
    const Call writeText = [](RC &r) { return r.writePage(4, QByteArray("0a1B2c3D")); };
    // The numeric overload prints eight upper-case hex digits with leading zeros, so 0x00abcd01
    // becomes 00ABCD01.
    const Call writeValue = [](RC &r) { return r.writePage(1, quint32(0x00abcd01)); };
    const Call select = [](RC &r) { return r.select(0x0BADCAFE); };
    // select pads the serial to eight digits as well, so 0x12 is sent as 00000012.
    const Call selectSmall = [](RC &r) { return r.select(0x12); };

    // An acceptance is judged from the status at the start of the answer. 00,00,01 gives Ok, and
    // any other status, or a cut or empty answer, gives Refused.
    QTest::newRow("read mode accepted")
        << readMode << QByteArray("CLINK 0x100") << Answer("00,00,01") << Outcome::Ok;
    // Fields after 00,00,01 do not spoil the acceptance.
    QTest::newRow("accepted, more follows")
        << hitagS << QByteArray("CLINK 0x0101") << Answer("00,00,01,05") << Outcome::Ok;
    QTest::newRow("refused status") << hitag2 << QByteArray("CLINK 0x0102") << Answer("00,00,02")
                                    << Outcome::Refused;
    // 00,00,0 is one character short of a full status, so it is Refused rather than NoAnswer.
    QTest::newRow("short answer") << hitagS << QByteArray("CLINK 0x0101") << Answer("00,00,0")
                                  << Outcome::Refused;
    // An empty answer is still an answer. Only a missing optional gives NoAnswer.
    QTest::newRow("empty answer") << readMode << QByteArray("CLINK 0x100") << Answer("") << Outcome::Refused;
    QTest::newRow("link unanswered") << hitag2 << QByteArray("CLINK 0x0102") << none << Outcome::NoAnswer;
    QTest::newRow("write text as given")
        << writeText << QByteArray("CWRITE 4,0a1B2c3D") << Answer("00,00,01") << Outcome::Ok;
    QTest::newRow("write value, 8 upper-case digits")
        << writeValue << QByteArray("CWRITE 1,00ABCD01") << Answer("00,00,01") << Outcome::Ok;
    // A card's answer (99,...) to a write is no acknowledgement, so it is Refused.
    QTest::newRow("write answered by a card")
        << writeValue << QByteArray("CWRITE 1,00ABCD01") << Answer("99,06,41,0BADCAFE") << Outcome::Refused;
    QTest::newRow("write unanswered")
        << writeText << QByteArray("CWRITE 4,0a1B2c3D") << none << Outcome::NoAnswer;
    // CSELECT is the other way round: it is acknowledged by a card answer beginning 99,06,41, and
    // not by a 00,00,01 status.
    QTest::newRow("selected") << select << QByteArray("CSELECT 0BADCAFE") << Answer("99,06,41,0BADCAFE")
                              << Outcome::Ok;
    // The selection's answer is a card's; its serial is not compared.
    QTest::newRow("selected, other serial")
        << selectSmall << QByteArray("CSELECT 00000012") << Answer("99,06,41,77") << Outcome::Ok;
    // A plain acceptance status in reply to CSELECT means no card answered, so it is Refused.
    QTest::newRow("selection accepted is no card")
        << select << QByteArray("CSELECT 0BADCAFE") << Answer("00,00,01") << Outcome::Refused;
    // 99,06,4 stops before the full card prefix 99,06,41,, which makes it Refused.
    QTest::newRow("selection cut short")
        << select << QByteArray("CSELECT 0BADCAFE") << Answer("99,06,4") << Outcome::Refused;
    QTest::newRow("selection unanswered")
        << select << QByteArray("CSELECT 0BADCAFE") << none << Outcome::NoAnswer;
}

// Each row builds a fresh line and reader, so sent holds only this row's command. The reply must
// also carry the raw answer through unchanged, none included.
void TstReaderCommands::acknowledged()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, command);
    QFETCH(Answer, answer);
    QFETCH(Outcome, outcome);

    OneAnswerLine line(answer);
    ReaderCommands reader(line);
    const ReaderCommands::Reply reply = call(reader);
    QCOMPARE(line.sent, QList<QByteArray>{command});
    QCOMPARE(reply.outcome, outcome);
    QCOMPARE(reply.answer, answer);
}

// Finding a card: CATR, or selecting one by a password; both take the serial from the card's answer.
void TstReaderCommands::cards_data()
{
    // serial is the number parsed from the hex digits after 99,06,41,. Rows whose outcome is not
    // Ok expect 0.
    QTest::addColumn<CardCall>("call");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<quint32>("serial");

    const CardCall find = [](ReaderCommands &r) { return r.findCard(); };
    // selectByPassword sends its value through CSELECT in the same eight-digit form as select, but
    // its reply is judged as a card reply that carries a serial.
    const CardCall password = [](ReaderCommands &r) { return r.selectByPassword(0x5E21A7C3); };
    const QByteArray catr("CATR");

    // The digits after the card prefix give the serial: 1A2B3C4D reads as 0x1A2B3C4D.
    QTest::newRow("card") << find << catr << Answer("99,06,41,1A2B3C4D") << Outcome::Ok << 0x1A2B3C4Du;
    // Lower-case hex digits are accepted: 0badcafe parses to 0x0BADCAFE.
    QTest::newRow("by password") << password << QByteArray("CSELECT 5E21A7C3") << Answer("99,06,41,0badcafe")
                                 << Outcome::Ok << 0x0BADCAFEu;
    // Fewer than eight digits still parse, so ABC gives 0xABC.
    QTest::newRow("short serial") << find << catr << Answer("99,06,41,ABC") << Outcome::Ok << 0xABCu;
    // Leading zeros do not count toward the 32-bit limit. 0001A2B3C4D has eleven digits but only
    // eight significant ones, so it still fits.
    QTest::newRow("leading zeros beyond 8 digits")
        << find << catr << Answer("99,06,41,0001A2B3C4D") << Outcome::Ok << 0x1A2B3C4Du;
    // Parsing stops at the first character that is not a hex digit, so 1A2B,X gives 0x1A2B and the
    // rest is ignored.
    QTest::newRow("what follows the digits")
        << find << catr << Answer("99,06,41,1A2B,X") << Outcome::Ok << 0x1A2Bu;
    // Nine significant digits do not fit in 32 bits, so the answer is Malformed and the serial
    // stays 0.
    QTest::newRow("9 significant digits")
        << find << catr << Answer("99,06,41,11A2B3C4D") << Outcome::Malformed << 0u;
    // XYZ begins with no hex digit, so there is no serial to take.
    QTest::newRow("no digits") << find << catr << Answer("99,06,41,XYZ") << Outcome::Malformed << 0u;
    // The prefix alone is Malformed, not Refused: the answer is a card's but carries no serial.
    QTest::newRow("card answer cut short") << find << catr << Answer("99,06,41") << Outcome::Malformed << 0u;
    // A well-formed status in reply to a card search reads as NoCard; here the status is 02.
    QTest::newRow("status: no card") << find << catr << Answer("00,00,02") << Outcome::NoCard << 0u;
    // For the password selection, even the 01 that means acceptance elsewhere gives NoCard,
    // because no card answered.
    QTest::newRow("password refused: no card")
        << password << QByteArray("CSELECT 5E21A7C3") << Answer("00,00,01") << Outcome::NoCard << 0u;
    // A garbled card's answer is no plain "no card".
    QTest::newRow("garbled prefix") << find << catr << Answer("99,06,4,1A2B3C4D") << Outcome::Refused << 0u;
    // A letter inside the status makes it ill-formed, which gives Refused rather than NoCard.
    QTest::newRow("status with a letter") << find << catr << Answer("00,0A,02") << Outcome::Refused << 0u;
    // A status one digit short is likewise Refused.
    QTest::newRow("status cut short") << find << catr << Answer("00,00,0") << Outcome::Refused << 0u;
    QTest::newRow("unanswered") << find << catr << none << Outcome::NoAnswer << 0u;
}

// The serial and the raw answer are compared together with the outcome. A parse that left a serial
// behind on a rejected answer would therefore fail the row.
void TstReaderCommands::cards()
{
    QFETCH(CardCall, call);
    QFETCH(QByteArray, command);
    QFETCH(Answer, answer);
    QFETCH(Outcome, outcome);
    QFETCH(quint32, serial);

    OneAnswerLine line(answer);
    ReaderCommands reader(line);
    const ReaderCommands::CardReply reply = call(reader);
    QCOMPARE(line.sent, QList<QByteArray>{command});
    QCOMPARE(reply.outcome, outcome);
    QCOMPARE(reply.serial, serial);
    QCOMPARE(reply.answer, answer);
}

// A page read: the value is taken only as exactly 8 hex digits after this page's prefix; `data` is
// where a page answer holds its data, whatever stands there.
void TstReaderCommands::pages_data()
{
    // value is set only when exactly eight hex digits parse. data is the text at the data position
    // and is filled even when value is not.
    QTest::addColumn<int>("page");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<std::optional<quint32>>("value");
    QTest::addColumn<QByteArray>("data");

    using V = std::optional<quint32>;
    // For page 1 the answer reads 99,04,41,01, with the page in two digits, followed by the eight
    // data digits.
    QTest::newRow("page 1") << 1 << Answer("99,04,41,01,00268012") << Outcome::Ok << V(0x00268012)
                            << QByteArray("00268012");
    // data keeps the answer's own lower-case letters, while value is the parsed number.
    QTest::newRow("lower case kept in data")
        << 4 << Answer("99,04,41,04,0a1b2c3d") << Outcome::Ok << V(0x0A1B2C3D) << QByteArray("0a1b2c3d");
    // Two-digit pages fill the page field with no padding. Eight F digits parse to the 32-bit
    // maximum, 0xFFFFFFFF.
    QTest::newRow("page 12") << 12 << Answer("99,04,41,12,FFFFFFFF") << Outcome::Ok << V(0xFFFFFFFF)
                             << QByteArray("FFFFFFFF");
    // One character after the digits makes the answer Malformed. Even so, value is parsed and data
    // holds the eight digits before that character.
    QTest::newRow("something after the digits") << 1 << Answer("99,04,41,01,00268012X") << Outcome::Malformed
                                                << V(0x00268012) << QByteArray("00268012");
    // Seven digits give no value. data holds what stands there, here all seven.
    QTest::newRow("7 digits") << 1 << Answer("99,04,41,01,0026801") << Outcome::Malformed << V()
                              << QByteArray("0026801");
    // With nine digits, data is cut to the first eight and value stays unset.
    QTest::newRow("9 digits") << 1 << Answer("99,04,41,01,002680123") << Outcome::Malformed << V()
                              << QByteArray("00268012");
    // G is not a hex digit, so value is unset while data keeps the eight characters as they stand.
    QTest::newRow("a letter among the digits")
        << 5 << Answer("99,04,41,05,0026G012") << Outcome::Malformed << V() << QByteArray("0026G012");
    // A semicolon where the comma belongs makes the answer Malformed. data is still taken from
    // where the digits would be.
    QTest::newRow("no comma after the page")
        << 1 << Answer("99,04,41,01;00268012") << Outcome::Malformed << V() << QByteArray("00268012");
    // An answer for page 5 when page 4 was asked gives OtherPage, with data still taken from the
    // data position.
    QTest::newRow("another page") << 4 << Answer("99,04,41,05,0A1B2C3D") << Outcome::OtherPage << V()
                                  << QByteArray("0A1B2C3D");
    // data is taken at a fixed position, index 12: nine characters of card prefix, two of page and
    // a comma. With the one-digit page 4, index 12 falls one character into the digits, giving
    // A1B2C3D.
    QTest::newRow("page in one digit")
        << 4 << Answer("99,04,41,4,0A1B2C3D") << Outcome::OtherPage << V() << QByteArray("A1B2C3D");
    // A card prefix with no page after it also counts as OtherPage, with empty data.
    QTest::newRow("cut short before the page")
        << 1 << Answer("99,04,41") << Outcome::OtherPage << V() << QByteArray();
    // A status in reply to a page read is Refused. data stays empty because no card prefix came.
    QTest::newRow("status") << 1 << Answer("00,00,02") << Outcome::Refused << V() << QByteArray();
    QTest::newRow("garbled prefix") << 1 << Answer("99,04,4,01,00268012") << Outcome::Refused << V()
                                    << QByteArray();
    QTest::newRow("unanswered") << 3 << none << Outcome::NoAnswer << V() << QByteArray();
}

// The expected command is built with QByteArray::number, so the page is sent in decimal, for
// example CREAD 12.
void TstReaderCommands::pages()
{
    QFETCH(int, page);
    QFETCH(Answer, answer);
    QFETCH(Outcome, outcome);
    QFETCH(std::optional<quint32>, value);
    QFETCH(QByteArray, data);

    OneAnswerLine line(answer);
    ReaderCommands reader(line);
    const ReaderCommands::PageReply reply = reader.readPage(page);
    QCOMPARE(line.sent, QList<QByteArray>{"CREAD " + QByteArray::number(page)});
    QCOMPARE(reply.outcome, outcome);
    QCOMPARE(reply.value, value);
    QCOMPARE(reply.data, data);
    QCOMPARE(reply.answer, answer);
}

// The card number of the read mode, in either of its two forms.
void TstReaderCommands::numbers_data()
{
    // form tells which card prefix answered: 41 or 42 in the third field. number is the hex value
    // after it.
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<Form>("form");
    QTest::addColumn<quint64>("number");

    // First form: 99,00,41, followed by hex digits. 1234 reads as 0x1234.
    QTest::newRow("first form") << Answer("99,00,41,1234") << Outcome::Ok << Form::First << quint64(0x1234);
    // Second form: 42 in the third field. Leading zeros are dropped, giving 0xDEADBEEF.
    QTest::newRow("second form") << Answer("99,00,42,00000000DEADBEEF") << Outcome::Ok << Form::Second
                                 << quint64(0xDEADBEEF);
    // Sixteen F digits are the most a quint64 holds.
    QTest::newRow("16 digits") << Answer("99,00,41,FFFFFFFFFFFFFFFF") << Outcome::Ok << Form::First
                               << quint64(0xFFFFFFFFFFFFFFFFull);
    // As with serials, parsing stops at the first character that is not a hex digit.
    QTest::newRow("what follows the digits")
        << Answer("99,00,42,ab,cd") << Outcome::Ok << Form::Second << quint64(0xAB);
    // A seventeenth significant digit overflows 64 bits. The answer is Malformed, yet form still
    // reports First.
    QTest::newRow("17 digits") << Answer("99,00,41,1FFFFFFFFFFFFFFFF") << Outcome::Malformed << Form::First
                               << quint64(0);
    // The second form with no digits is Malformed but still names its form.
    QTest::newRow("no digits, second form")
        << Answer("99,00,42,") << Outcome::Malformed << Form::Second << quint64(0);
    // With no comma and no digits after 41 the answer is Malformed, though the form field is
    // already there.
    QTest::newRow("cut short") << Answer("99,00,41") << Outcome::Malformed << Form::First << quint64(0);
    // A status reply means no card was read. form is None and number is 0.
    QTest::newRow("status: no card") << Answer("00,00,02") << Outcome::NoCard << Form::None << quint64(0);
    // A third field other than 41 or 42 is no known form, so the answer is Refused.
    QTest::newRow("another form") << Answer("99,00,43,1234") << Outcome::Refused << Form::None << quint64(0);
    QTest::newRow("unanswered") << none << Outcome::NoAnswer << Form::None << quint64(0);
}

// Every row expects readNumber to send the single command CREAD h.
void TstReaderCommands::numbers()
{
    QFETCH(Answer, answer);
    QFETCH(Outcome, outcome);
    QFETCH(Form, form);
    QFETCH(quint64, number);

    OneAnswerLine line(answer);
    ReaderCommands reader(line);
    const ReaderCommands::NumberReply reply = reader.readNumber();
    QCOMPARE(line.sent, QList<QByteArray>{"CREAD h"});
    QCOMPARE(reply.outcome, outcome);
    QCOMPARE(reply.form, form);
    QCOMPARE(reply.number, number);
    QCOMPARE(reply.answer, answer);
}

// Sounds and lamps: their answers are not judged; only a missing one is told apart.
void TstReaderCommands::unjudged_data()
{
    // These helpers send fixed commands whose answers are not checked, so only command is a
    // column.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("command");

    using RC = ReaderCommands;
    // sound writes its two arguments as "SOUND a, b", with a comma and a space. beep, buzz and
    // tick are fixed pairs in the same form.
    QTest::newRow("sound") << Call([](RC &r) { return r.sound(2500, 30); }) << QByteArray("SOUND 2500, 30");
    QTest::newRow("beep") << Call([](RC &r) { return r.beep(); }) << QByteArray("SOUND 4000, 5");
    QTest::newRow("buzz") << Call([](RC &r) { return r.buzz(); }) << QByteArray("SOUND 120, 200");
    QTest::newRow("tick") << Call([](RC &r) { return r.tick(); }) << QByteArray("SOUND 1000, 1");
    // Each pair names a lamp digit and a letter. The simulator tests expect S to switch a lamp on
    // and C to switch it off, and lamps not named to keep their state.
    QTest::newRow("idle") << Call([](RC &r) { return r.lampsIdle(); }) << QByteArray("LED 3C4C5C6S");
    QTest::newRow("off") << Call([](RC &r) { return r.lampsOff(); }) << QByteArray("LED 3C4C5C6C");
    QTest::newRow("reading") << Call([](RC &r) { return r.lampsReading(); }) << QByteArray("LED 3S4C5C");
    QTest::newRow("read failed") << Call([](RC &r) { return r.lampsReadFailed(); }) << QByteArray("LED 3C5S");
    QTest::newRow("writing") << Call([](RC &r) { return r.lampsWriting(); }) << QByteArray("LED 3C4S");
    QTest::newRow("writing off") << Call([](RC &r) { return r.lampWritingOff(); }) << QByteArray("LED 4C");
    QTest::newRow("reading off") << Call([](RC &r) { return r.lampReadingOff(); }) << QByteArray("LED 3C");
    QTest::newRow("reading on") << Call([](RC &r) { return r.lampReadingOn(); }) << QByteArray("LED 3S");
}

void TstReaderCommands::unjudged()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, command);

    // Each command is tried with an acceptance, a nonsense answer and none. Any answer at all
    // gives Ok; only the missing one gives NoAnswer.
    for (const Answer &answer : {Answer("00,00,01"), Answer("??"), none}) {
        OneAnswerLine line(answer);
        ReaderCommands reader(line);
        const ReaderCommands::Reply reply = call(reader);
        QCOMPARE(line.sent, QList<QByteArray>{command});
        QCOMPARE(reply.outcome, answer ? Outcome::Ok : Outcome::NoAnswer);
        QCOMPARE(reply.answer, answer);
    }
}

// The version is the answer from its tenth character on; any answer counts.
void TstReaderCommands::version()
{
    // "VER 1.00 " is nine characters, so the first case keeps "readersim 1.0". "VER 1.0" has only
    // seven, which leaves empty text, yet the outcome is still Ok.
    const struct
    {
        Answer answer;
        Outcome outcome;
        QString text;
    } cases[] = {
        {Answer("VER 1.00 readersim 1.0"), Outcome::Ok, "readersim 1.0"},
        {Answer("VER 1.0"), Outcome::Ok, ""},
        {none, Outcome::NoAnswer, ""},
    };
    // A new line and reader for each case keeps sent down to the one VER of that case.
    for (const auto &c : cases) {
        OneAnswerLine line(c.answer);
        ReaderCommands reader(line);
        const ReaderCommands::VersionReply reply = reader.version();
        QCOMPARE(line.sent, QList<QByteArray>{"VER"});
        QCOMPARE(reply.outcome, c.outcome);
        QCOMPARE(reply.text, c.text);
        QCOMPARE(reply.answer, c.answer);
    }
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstReaderCommands)
#include "tst_readercommands.moc"
