#pragma once
// The reader's command vocabulary: what is said to the reader for each thing it can do, and how its
// answer reads. Every command text and every check of an answer lives here; the caller gets a typed
// result and decides what to do about it (how often to try, when to give a card up, what to report).
//
// The commands go over a ReaderLine, one exchange at a time, so that the caller keeps its own rules
// around an exchange (stop checks, port failures, debug output).
//
// The answers the reader gives, as this class reads them (each ends in SUB on the line; the line
// delivers them without SUB and without trailing CR LF):
//   00,00,01                a command accepted; any other status ("00,00,02") refuses it
//   99,06,41,<serial>       a card found or selected; its serial in up to 8 hex digits
//   99,04,41,<pp>,<data>    a page read: page number in two digits, data in 8 hex digits
//   99,00,41,<number>       the card number of the read mode, first form (up to 16 hex digits)
//   99,00,42,<number>       the same, second form
//   a bare status (nn,nn,nn) to a find: no card in the field

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// One command exchange with the reader: sends the command (without its line end) and returns the
// answer without trailing CR/LF, or nothing when no answer came (a time-out, a failed line, a stop).
class ReaderLine
{
public:
    virtual ~ReaderLine() = default;
    virtual std::optional<QByteArray> transact(const QByteArray &command) = 0;
};

class ReaderCommands
{
public:
    // What came of a command. Each call says which of these it gives.
    enum class Outcome {
        Ok,        // the answer the command asks for; its value, if any, is in the result
        NoAnswer,  // nothing came back
        Refused,   // an answer of another kind: the reader said no, or the answer is of no known form
        NoCard,    // a bare status instead of a card's answer: no card there
        OtherPage, // a page read answered, but not for this page (or cut short before its number)
        Malformed, // the answer's form is right, but its value does not parse
    };

    // The reader's link modes: reading card numbers, writing HITAG S cards, writing HITAG 2 cards.
    enum class LinkMode { ReadNumber, HitagS, Hitag2 };

    // The two forms of a card number's answer ("99,00,41" and "99,00,42").
    enum class NumberForm { None, First, Second };

    struct Reply
    {
        Outcome outcome = Outcome::NoAnswer;
        // The answer as the line gave it; nothing when none came. For debug lines.
        std::optional<QByteArray> answer;

        bool ok() const { return outcome == Outcome::Ok; }
    };

    struct CardReply : Reply
    {
        quint32 serial = 0; // Ok only
    };

    struct PageReply : Reply
    {
        // Exactly 8 hex digits after "99,04,41,<pp>,": set with Ok, and with Malformed when something
        // follows the eight digits.
        std::optional<quint32> value;
        // The 8 characters where a page answer holds its data, whatever they are: set for every answer
        // that begins with "99,04,41", empty otherwise. With Ok, the value's digits as the reader gave
        // them.
        QByteArray data;
    };

    struct NumberReply : Reply
    {
        quint64 number = 0;                 // Ok only
        NumberForm form = NumberForm::None; // Ok and Malformed
    };

    struct VersionReply : Reply
    {
        QString text; // Ok only: the answer from its tenth character on
    };

    explicit ReaderCommands(ReaderLine &line);

    // "CLINK 0x100" / "CLINK 0x0101" / "CLINK 0x0102". Ok (accepted), NoAnswer, Refused.
    Reply link(LinkMode mode);

    // "CATR": asks for a card in the field of the current link mode. Ok with the serial, NoAnswer,
    // NoCard (a bare status), Refused (another answer), Malformed (a card's answer whose serial does not
    // parse: no hex digit, or more than 8 significant ones).
    CardReply findCard();
    // "CSELECT <password>": finds a card by selecting it with a password; answered as findCard().
    CardReply selectByPassword(quint32 password);
    // "CSELECT <serial>": selects the card with this serial. Ok (the reader answers with a card),
    // NoAnswer, Refused. The serial in the answer is not looked at.
    Reply select(quint32 serial);

    // "CREAD <page>" (page 0 to 99) on the card selected. Ok (exactly "99,04,41,<pp>," and 8 hex digits),
    // NoAnswer, Refused (no page answer: it does not begin with "99,04,41"), OtherPage, Malformed (this
    // page's answer, but not 8 hex digits and nothing more).
    PageReply readPage(int page);
    // "CREAD h": the number of the card on the reader in the read mode. Ok with the number and its form,
    // NoAnswer, NoCard (a bare status), Refused (another answer), Malformed (a number's answer without
    // hex digits or with more than 16 significant ones).
    NumberReply readNumber();
    // "CWRITE <page>,<hex>": the data as given (8 hex digits), or the value in 8 upper-case hex digits.
    // Ok (accepted), NoAnswer, Refused.
    Reply writePage(int page, const QByteArray &hex);
    Reply writePage(int page, quint32 value);

    // "VER": the reader's version. Ok for any answer, NoAnswer.
    VersionReply version();

    // "SOUND <hz>, <ms>". The answer is not judged: Ok for any answer, NoAnswer.
    Reply sound(int hz, int ms);
    // The tones in use: a short high beep (a card read or written), a long low one (a failure), a tick
    // (waiting for a card).
    Reply beep();
    Reply buzz();
    Reply tick();

    // The lamps 3 (reading), 4 (writing), 5 (failure) and 6 (idle), by the patterns in use: "LED ..."
    // with S (on) or C (off) after each lamp's number. The answer is not judged, as with sound().
    Reply lampsIdle();       // only 6 on
    Reply lampsOff();        // all off
    Reply lampsReading();    // 3 on, 4 and 5 off
    Reply lampsReadFailed(); // 3 off, 5 on
    Reply lampsWriting();    // 3 off, 4 on
    Reply lampWritingOff();  // 4 off
    Reply lampReadingOff();  // 3 off
    Reply lampReadingOn();   // 3 on

private:
    Reply plain(const QByteArray &command);
    Reply accepted(const QByteArray &command);
    CardReply card(const QByteArray &command);

    ReaderLine &line;
};
