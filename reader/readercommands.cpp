/*
 * Turns each reader operation into a command text, sends it with ReaderLine::transact and sorts
 * the answer into an Outcome plus any parsed value. The private helpers build on each other: plain
 * only records whether an answer came, accepted adds the check for the accepted status, and card
 * adds the split between a card's answer, a bare status and anything else. readPage and readNumber
 * do their own prefix checks. Parsing rests on statusOnly, hexAfter and hex8 in the anonymous
 * namespace, and the class keeps no state but the line, so calls may come in any order.
 */
#include "reader/readercommands.h"

namespace {

using Outcome = ReaderCommands::Outcome;

// These are matched with startsWith, so only the first eight characters of an answer are compared;
// the comma before a value is appended where the value is parsed.
constexpr char acceptedPrefix[] = "00,00,01";
constexpr char cardPrefix[] = "99,06,41";
constexpr char pagePrefix[] = "99,04,41";
constexpr char firstNumberPrefix[] = "99,00,41";
constexpr char secondNumberPrefix[] = "99,00,42";

// Where a page answer's data begins: after "99,04,41,pp,".
constexpr qsizetype pageDataAt = 12;

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// One of the reader's status answers and nothing else: two digits, a comma, two digits, a comma, two
// digits ("00,00,02"). A card's answer garbled on the line is never one: it is longer.
bool statusOnly(const QByteArray &answer)
{
    // Positions 2 and 5 (i % 3 == 2) must be commas and every other position a decimal digit:
    // "00,00,02" passes, while "99,06,41,1A" already fails on its size.
    if (answer.size() != 8)
        return false;
    for (qsizetype i = 0; i < answer.size(); ++i) {
        const char c = answer.at(i);
        if (i % 3 == 2 ? c != ',' : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

// The hexadecimal number that follows `prefix` in an answer: the run of hex digits right after the
// prefix. With exactDigits the run must be exactly `digits` long; otherwise it must hold at least one
// digit and at most `digits` significant ones (leading zeros aside). Whatever follows the run is
// ignored. Never looks past the answer.
std::optional<quint64> hexAfter(const QByteArray &answer, const QByteArray &prefix, int digits,
                                bool exactDigits)
{
    if (!answer.startsWith(prefix))
        return std::nullopt;
    qsizetype from = prefix.size();
    qsizetype end = from;
    while (end < answer.size() && isHex(answer.at(end)))
        ++end;
    if (exactDigits) {
        if (end - from != digits)
            return std::nullopt;
    } else {
        if (end == from)
            return std::nullopt;
        // At least one digit is kept, so "000" still parses as 0. With digits 8,
        // "99,06,41,00123456789" has nine significant digits after the two zeros and is rejected,
        // while "0012345678" would pass.
        while (end - from > 1 && answer.at(from) == '0')
            ++from;
        if (end - from > digits)
            return std::nullopt;
    }
    bool ok = false;
    const quint64 value = answer.mid(from, end - from).toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    return value;
}

QByteArray hex8(quint32 value)
{
    // Upper case and padded with zeros on the left: 0x1A2B is sent as "00001A2B". A 32-bit value
    // never needs more than eight digits.
    return QByteArray::number(value, 16).toUpper().rightJustified(8, '0');
}

} // namespace

ReaderCommands::ReaderCommands(ReaderLine &l) : line(l)
{
}

ReaderCommands::Reply ReaderCommands::plain(const QByteArray &command)
{
    Reply reply;
    reply.answer = line.transact(command);
    // Any answer counts as Ok here, an empty one included, because only an absent optional means
    // nothing came.
    reply.outcome = reply.answer ? Outcome::Ok : Outcome::NoAnswer;
    return reply;
}

ReaderCommands::Reply ReaderCommands::accepted(const QByteArray &command)
{
    Reply reply = plain(command);
    // An answer that never came stays NoAnswer and is not turned into Refused.
    if (reply.answer && !reply.answer->startsWith(acceptedPrefix))
        reply.outcome = Outcome::Refused;
    return reply;
}

ReaderCommands::CardReply ReaderCommands::card(const QByteArray &command)
{
    CardReply reply;
    reply.answer = line.transact(command);
    if (!reply.answer)
        return reply;
    const QByteArray &answer = *reply.answer;
    if (!answer.startsWith(cardPrefix)) {
        // A bare status means the reader looked and found no card; any other answer is of no known
        // form.
        reply.outcome = statusOnly(answer) ? Outcome::NoCard : Outcome::Refused;
        return reply;
    }
    // "99,06,41,1A2B3C4D" gives the serial 0x1A2B3C4D; a card prefix followed by no hex digit
    // gives Malformed with serial 0.
    const auto serial = hexAfter(answer, QByteArray(cardPrefix) + ',', 8, false);
    reply.outcome = serial ? Outcome::Ok : Outcome::Malformed;
    reply.serial = quint32(serial.value_or(0));
    return reply;
}

ReaderCommands::Reply ReaderCommands::link(LinkMode mode)
{
    switch (mode) {
    case LinkMode::ReadNumber:
        return accepted("CLINK 0x100");
    case LinkMode::HitagS:
        return accepted("CLINK 0x0101");
    case LinkMode::Hitag2:
        return accepted("CLINK 0x0102");
    }
    // Reached only with a value outside the enum: nothing is sent, and the default Reply says
    // NoAnswer.
    return {};
}

ReaderCommands::CardReply ReaderCommands::findCard()
{
    return card("CATR");
}

ReaderCommands::CardReply ReaderCommands::selectByPassword(quint32 password)
{
    return card("CSELECT " + hex8(password));
}

ReaderCommands::Reply ReaderCommands::select(quint32 serial)
{
    Reply reply = plain("CSELECT " + hex8(serial));
    if (reply.answer && !reply.answer->startsWith(cardPrefix))
        reply.outcome = Outcome::Refused;
    return reply;
}

ReaderCommands::PageReply ReaderCommands::readPage(int page)
{
    PageReply reply;
    reply.answer = line.transact("CREAD " + QByteArray::number(page));
    if (!reply.answer)
        return reply;
    const QByteArray &answer = *reply.answer;
    if (!answer.startsWith(pagePrefix)) {
        reply.outcome = Outcome::Refused;
        return reply;
    }
    // Taken before the page check, so data is filled for OtherPage and Malformed answers too; mid
    // returns fewer characters when the answer is short.
    reply.data = answer.mid(pageDataAt, 8);
    // Page 7 gives "99,04,41,07". An answer cut off before these two digits fails this startsWith
    // and becomes OtherPage.
    const QByteArray ofPage = QByteArray(pagePrefix) + ',' + QByteArray::number(page).rightJustified(2, '0');
    if (!answer.startsWith(ofPage)) {
        reply.outcome = Outcome::OtherPage;
        return reply;
    }
    const QByteArray prefix = ofPage + ',';
    if (const auto value = hexAfter(answer, prefix, 8, true))
        reply.value = quint32(*value);
    // "99,04,41,07,0000ABCD" is Ok with 0xABCD. With a non-hex character after the eight digits
    // the value is set but the size is one too long, so Malformed; with a ninth hex digit the
    // value stays unset.
    reply.outcome = reply.value && answer.size() == prefix.size() + 8 ? Outcome::Ok : Outcome::Malformed;
    return reply;
}

ReaderCommands::NumberReply ReaderCommands::readNumber()
{
    NumberReply reply;
    reply.answer = line.transact("CREAD h");
    if (!reply.answer)
        return reply;
    const QByteArray &answer = *reply.answer;
    QByteArray prefix;
    // The form is set before the number is parsed, so a Malformed reply still tells which form
    // came.
    if (answer.startsWith(firstNumberPrefix)) {
        reply.form = NumberForm::First;
        prefix = firstNumberPrefix;
    } else if (answer.startsWith(secondNumberPrefix)) {
        reply.form = NumberForm::Second;
        prefix = secondNumberPrefix;
    } else {
        reply.outcome = statusOnly(answer) ? Outcome::NoCard : Outcome::Refused;
        return reply;
    }
    const auto number = hexAfter(answer, prefix + ',', 16, false);
    reply.outcome = number ? Outcome::Ok : Outcome::Malformed;
    reply.number = number.value_or(0);
    return reply;
}

ReaderCommands::Reply ReaderCommands::writePage(int page, const QByteArray &hex)
{
    return accepted("CWRITE " + QByteArray::number(page) + ',' + hex);
}

ReaderCommands::Reply ReaderCommands::writePage(int page, quint32 value)
{
    return writePage(page, hex8(value));
}

ReaderCommands::VersionReply ReaderCommands::version()
{
    VersionReply reply;
    // Only the base part is filled from plain(); text is added from the answer afterwards.
    static_cast<Reply &>(reply) = plain("VER");
    if (reply.answer)
        reply.text = QString::fromLatin1(reply.answer->mid(9));
    return reply;
}

ReaderCommands::Reply ReaderCommands::sound(int hz, int ms)
{
    // sound(4000, 5) sends "SOUND 4000, 5", with a space after the comma.
    return plain("SOUND " + QByteArray::number(hz) + ", " + QByteArray::number(ms));
}

ReaderCommands::Reply ReaderCommands::beep()
{
    return sound(4000, 5);
}

ReaderCommands::Reply ReaderCommands::buzz()
{
    return sound(120, 200);
}

ReaderCommands::Reply ReaderCommands::tick()
{
    return sound(1000, 1);
}

ReaderCommands::Reply ReaderCommands::lampsIdle()
{
    return plain("LED 3C4C5C6S");
}

ReaderCommands::Reply ReaderCommands::lampsOff()
{
    return plain("LED 3C4C5C6C");
}

ReaderCommands::Reply ReaderCommands::lampsReading()
{
    return plain("LED 3S4C5C");
}

ReaderCommands::Reply ReaderCommands::lampsReadFailed()
{
    return plain("LED 3C5S");
}

ReaderCommands::Reply ReaderCommands::lampsWriting()
{
    return plain("LED 3C4S");
}

ReaderCommands::Reply ReaderCommands::lampWritingOff()
{
    return plain("LED 4C");
}

ReaderCommands::Reply ReaderCommands::lampReadingOff()
{
    return plain("LED 3C");
}

ReaderCommands::Reply ReaderCommands::lampReadingOn()
{
    return plain("LED 3S");
}
