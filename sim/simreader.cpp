/*
 * Simulates the desk reader's line protocol and the card lying on it. receive() gathers bytes from
 * the line into commands, execute() and the page helpers run them against a list of SimCard
 * objects, and answer() frames the reply text as an Output, adding faults on the way. State is
 * shared across these calls: the card list, a pile of card indices waiting to be laid, the index
 * of the card on the reader (field), the selected card, the link mode, the lamps and the latest
 * sounds. setup() must run first to fill the pile and lay the first card; tick() lays the next
 * card once a --feed pause has passed, and console() handles the operator's commands. Faults are
 * drawn from a seeded generator unless faultChoice decides them.
 */
#include "sim/simreader.h"

namespace {

const QByteArray Accepted("00,00,01");
const QByteArray Refused("00,00,00");
const QByteArray NoCard("00,00,02");
const QByteArray Protected("00,00,03");
const QByteArray NotSelected("00,00,04");
const QByteArray NoPage("00,00,05");
const char Esc = 0x1B;
const char Sub = 0x1A;

// Non-printable bytes and the backslash itself become \xHH with two upper-case digits, so a
// transcript line stays one line and reads back unambiguously; a CR, for example, becomes "\x0D".
QByteArray printable(const QByteArray &bytes)
{
    QByteArray text;
    for (char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && u != '\\')
            text += c;
        else
            text += QByteArray("\\x") + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
    }
    return text;
}

QByteArray hex8(uint32_t value)
{
    // For example, 0xA1B2 becomes "0000A1B2"; a uint32_t never needs more than eight digits.
    return QByteArray::number(value, 16).toUpper().rightJustified(8, '0');
}

// Decimal digits only, 1 to 3 of them.
bool parsePage(const QByteArray &text, int *page)
{
    // "007" gives 7; "1000", an empty text and any sign or space are refused.
    if (text.isEmpty() || text.size() > 3)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    *page = text.toInt();
    return true;
}

// "LED 3C4C5C6S": lamp numbers 3..6 each followed by S (on) or C (off).
bool parseLamps(const QByteArray &text, bool lamps[4])
{
    // The work is done on a copy, so a bad pair leaves every lamp as it was. A later pair for the
    // same lamp wins, and lamps not named keep their state; "3S6C" turns index 0 on and index 3
    // off.
    if (text.isEmpty() || text.size() % 2 != 0)
        return false;
    bool result[4];
    std::copy(lamps, lamps + 4, result);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const char n = text[i];
        const char s = text[i + 1];
        if (n < '3' || n > '6' || (s != 'S' && s != 'C'))
            return false;
        result[n - '3'] = s == 'S';
    }
    std::copy(result, result + 4, lamps);
    return true;
}

// "SOUND 4000, 5": two decimal numbers separated by a comma, spaces allowed after the comma.
bool parseSound(const QByteArray &text, int *pitch, int *length)
{
    const qsizetype comma = text.indexOf(',');
    // A comma at index 0 means the first number is missing. Spaces before the comma are refused by
    // the trimmed comparison, and negative values fail the final test. "4000, 5" gives pitch 4000
    // and length 5.
    if (comma <= 0)
        return false;
    bool ok1 = false;
    bool ok2 = false;
    const QByteArray first = text.left(comma);
    const QByteArray second = text.mid(comma + 1).trimmed();
    if (first.trimmed() != first || second.isEmpty())
        return false;
    *pitch = first.toInt(&ok1);
    *length = second.toInt(&ok2);
    return ok1 && ok2 && *pitch >= 0 && *length >= 0;
}

bool isCardCommand(const QByteArray &command)
{
    // These are the commands whose answers get the --rf-ms delay; "CREAD h" counts too, since it
    // matches the CREAD prefix.
    return command.startsWith("CATR") || command.startsWith("CSELECT") || command.startsWith("CREAD")
           || command.startsWith("CWRITE");
}

} // namespace

SimReader::SimReader(const SimOptions &options) : options(options), rng(options.seed)
{
    // Each type's serial base is shifted by --serials, so that simulators run with different
    // offsets hand out different blank serials.
    for (uint64_t &base : serialBase)
        base += options.serialOffset;
}

void SimReader::setup(const QList<SimCard> &loaded)
{
    // Loaded cards come first, both in the card list and in the pile.
    for (const SimCard &card : loaded)
        addCard(card);
    // Listed serials are taken first, so that generated ones never repeat them.
    QList<int> order;
    for (const SimOptions::Pile &p : options.piles) {
        if (p.listed) {
            order.append(int(cards.size()));
            cards.push_back(SimCard(p.type, p.serial));
        } else {
            order.append(-1);
        }
    }
    // This second pass rebuilds the pile in --cards order. For example, with hitag2:2 then
    // em4100=X and nothing loaded, X already sits at index 0, the blanks become 1 and 2, and the
    // pile ends as 1, 2, 0.
    for (qsizetype i = 0; i < options.piles.size(); ++i) {
        const SimOptions::Pile &p = options.piles[i];
        if (p.listed) {
            pile.append(order[i]);
            continue;
        }
        for (int n = 0; n < p.count; ++n)
            addCard(SimCard(p.type, freshSerial(p.type)));
    }
    // The first card of the pile is laid only if no card lies on the reader already.
    if (!pile.isEmpty() && field < 0)
        lay(pile.first());
}

int SimReader::addCard(const SimCard &card)
{
    cards.push_back(card);
    const int index = int(cards.size()) - 1;
    pile.append(index);
    return index;
}

uint64_t SimReader::freshSerial(SimCard::Type type)
{
    for (;;) {
        // The base is raised before each try, and a serial held by a card of any type is skipped.
        // The loop ends because the card list is finite.
        const uint64_t serial = ++serialBase[type];
        bool taken = false;
        for (const SimCard &c : cards)
            taken = taken || c.serial == serial;
        if (!taken)
            return serial;
    }
}

bool SimReader::lay(int index)
{
    // Refused while a card lies on the reader or when the index is out of range. Every occurrence
    // is removed from the pile, the card starts unhandled, and any pending feed lay is cancelled.
    if (field >= 0 || index < 0 || index >= int(cards.size()))
        return false;
    pile.removeAll(index);
    field = index;
    handled = false;
    layAtMs = -1;
    const SimCard &card = cards[size_t(index)];
    notice("laid " + QByteArray(SimCard::typeName(card.type)) + ' ' + card.serialHex());
    return true;
}

void SimReader::takeAway(bool back, qint64 nowMs)
{
    if (field < 0)
        return;
    const SimCard &card = cards[size_t(field)];
    notice("taken away " + QByteArray(SimCard::typeName(card.type)) + ' ' + card.serialHex());
    // back is true after a tear: the card returns to the front of the pile and is laid next.
    if (back)
        pile.prepend(field);
    field = -1;
    // Clearing the selection makes page commands answer NotSelected until a new CSELECT.
    selected = -1;
    handled = false;
    // With --feed and cards left, the next lay is scheduled pauseMs later and carried out by
    // tick().
    if (options.feed && !pile.isEmpty())
        layAtMs = nowMs + options.pauseMs;
}

void SimReader::tick(qint64 nowMs)
{
    if (layAtMs >= 0 && nowMs >= layAtMs) {
        layAtMs = -1;
        // The pile may have emptied in the meantime; lay() itself refuses if a card was placed by
        // hand after the schedule was set.
        if (!pile.isEmpty())
            lay(pile.first());
    }
}

bool SimReader::chance(double p)
{
    // A zero probability returns at once without drawing, so it leaves the generator's sequence
    // untouched.
    if (p <= 0.0)
        return false;
    // The draw is shifted right by 11 bits and scaled by 1/2^53, which gives a value below 1 when
    // the generator yields 64-bit values.
    const double unit = double(rng() >> 11) * (1.0 / 9007199254740992.0);
    return unit < p;
}

bool SimReader::fault(Fault f, double p)
{
    // When faultChoice is set it decides alone, and the probability is ignored.
    return faultChoice ? faultChoice(f) : chance(p);
}

int SimReader::below(int n)
{
    // Returns 0 for n of 1 or less without drawing; otherwise the result is 0 to n-1 by modulo.
    return n <= 1 ? 0 : int(rng() % uint64_t(n));
}

void SimReader::log(const QByteArray &line)
{
    if (onTranscript)
        onTranscript(line);
}

void SimReader::notice(const QByteArray &line)
{
    log("# " + line);
    if (onNotice)
        onNotice(line);
}

// With --noise P, an answer is followed by 1 to 8 stray printable bytes with probability P.
void SimReader::addNoise(Output *out)
{
    if (!fault(Fault::Noise, options.noise))
        return;
    // 0x21 + below(0x5E) gives printable characters from '!' to '~'; stray records how many bytes
    // at the end are noise.
    const int n = 1 + below(8);
    for (int i = 0; i < n; ++i)
        out->bytes += char(0x21 + below(0x5E));
    out->stray = n;
    log("! noise " + QByteArray::number(n));
}

SimReader::Output SimReader::answer(const QByteArray &text, int delayMs)
{
    Output out;
    out.delayMs = delayMs;
    QByteArray sent = text;
    // The garble is applied before logging, so the transcript shows what was actually sent.
    if (fault(Fault::Garble, options.garble) && !sent.isEmpty()) {
        // Replace one character by another printable one, so that the answer stays one line.
        const int at = below(int(sent.size()));
        const char old = sent[at];
        char c = char(0x21 + below(0x5E));
        // If the new character equals the old one it is moved up by one, with '~' wrapping to '!',
        // so a garble always changes the answer.
        if (c == old)
            c = c == '~' ? '!' : char(c + 1);
        sent[at] = c;
        log("! garble");
    }
    log("< " + printable(sent));
    out.bytes = sent + "\r\n" + Sub;
    // Cuts are chosen only within the framed length, so the noise always stays after the last cut.
    const int framed = int(out.bytes.size());
    addNoise(&out);
    // Splitting is a plain switch rather than a probability, unless faultChoice decides it.
    if (faultChoice ? faultChoice(Fault::Split) : options.split) {
        const int pieces = 2 + below(2);
        QByteArray where;
        int last = 0;
        for (int i = 1; i < pieces; ++i) {
            // Each cut lies at least one byte after the previous one and at most framed-1, so
            // every piece is non-empty. For "00,00,01", framed is 11 and the first cut falls in
            // 1..10; pauses are 10 to 50 ms.
            const int room = framed - last - 1;
            if (room < 1)
                break;
            const int cut = last + 1 + below(room);
            out.cuts.append(cut);
            out.pausesMs.append(10 + below(41));
            where += (where.isEmpty() ? "" : ",") + QByteArray::number(cut);
            last = cut;
        }
        log("! split " + where);
    }
    return out;
}

QList<SimReader::Output> SimReader::receive(const QByteArray &bytes, qint64 nowMs)
{
    QList<Output> outputs;
    for (char c : bytes) {
        // An ESC at any point throws away the partial line and is answered by a lone SUB, which
        // may itself be dropped, garbled or followed by noise.
        if (c == Esc) {
            pending.clear();
            overflow = false;
            log("> <ESC>");
            if (fault(Fault::Drop, options.drop)) {
                log("! drop");
                continue;
            }
            Output out;
            out.bytes = QByteArray(1, Sub);
            if (fault(Fault::Garble, options.garble)) {
                out.bytes[0] = char(0x21 + below(0x5E));
                log("! garble");
            }
            log("< <" + (out.bytes[0] == Sub ? QByteArray("SUB") : printable(out.bytes)) + ">");
            addNoise(&out);
            outputs.append(out);
            continue;
        }
        if (c != '\n') {
            // Bytes beyond MaxLine are discarded, but the overflow flag makes the whole line
            // answer Refused.
            if (pending.size() < MaxLine)
                pending += c;
            else
                overflow = true;
            continue;
        }
        QByteArray command = pending;
        const bool tooLong = overflow;
        pending.clear();
        overflow = false;
        const bool framed = command.endsWith('\r');
        if (framed)
            command.chop(1);
        // A bare line ending such as "\r\n" is skipped without a log entry; an overlong line is
        // never skipped here.
        if (command.isEmpty() && !tooLong)
            continue;
        log("> " + printable(command) + (tooLong ? "..." : ""));
        const unsigned char first = static_cast<unsigned char>(command.isEmpty() ? 0 : command[0]);
        // A line whose first byte is not a letter, such as "1VER\r\n", is logged and ignored
        // without an answer; overlong lines bypass this test.
        if (!tooLong && !((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) {
            log("! ignored");
            continue;
        }
        // The drop is drawn only after the line has passed these checks, so skipped and ignored
        // lines use no draws.
        if (fault(Fault::Drop, options.drop)) {
            log("! drop");
            continue;
        }
        QByteArray text;
        if (tooLong || !framed)
            text = Refused; // a line without CR LF, or one longer than any command
        else
            text = execute(command, nowMs);
        outputs.append(answer(text, isCardCommand(command) ? options.rfMs : 0));
    }
    return outputs;
}

// Commands are matched exactly and case-sensitively; anything unrecognised answers Refused.
QByteArray SimReader::execute(const QByteArray &command, qint64 nowMs)
{
    const SimCard *card = fieldCard();
    // Whether the beep that may follow is the one after a number read (CREAD h before it, lamps aside).
    if (!command.startsWith("SOUND ") && !command.startsWith("LED "))
        shown = false;
    if (command == "VER")
        return Version;
    if (command.startsWith("CLINK ")) {
        const QByteArray arg = command.mid(6);
        uint64_t value = 0;
        // The argument must start with "0x", and only the three known modes are taken; any
        // accepted mode change clears the selection.
        if (!arg.startsWith("0x") || !parseHex(arg.mid(2), 4, &value))
            return Refused;
        if (value != ReadMode && value != HitagSMode && value != Hitag2Mode)
            return Refused;
        mode = int(value);
        selected = -1;
        return Accepted;
    }
    if (command == "CREAD h") {
        // The reader shows the number it read, beeping: the operator leaves the card where it is.
        shown = true;
        uint64_t id = 0;
        // Answers only in ReadMode with a card on the reader that has an EM number; the number is
        // padded to 10 upper-case hex digits.
        if (mode != ReadMode || !card || !card->emId(&id))
            return NoCard;
        // The em4100b model answers in the reader's second card form.
        const QByteArray form = card->type == SimCard::Em4100B ? "99,00,42," : "99,00,41,";
        return form + QByteArray::number(qulonglong(id), 16).toUpper().rightJustified(10, '0');
    }
    if (command == "CATR") {
        if (mode != HitagSMode || !card || card->type != SimCard::HitagS)
            return NoCard;
        return "99,06,41," + card->serialHex();
    }
    if (command.startsWith("CSELECT ")) {
        uint64_t value = 0;
        if (!parseHex(command.mid(8), 8, &value))
            return Refused;
        // In HitagSMode the serial must match; in Hitag2Mode the value is checked as a password;
        // in any other mode nothing answers.
        bool answers = false;
        if (mode == HitagSMode)
            answers = card && card->type == SimCard::HitagS && card->serial == value;
        else if (mode == Hitag2Mode)
            answers = card && card->passwordMatches(uint32_t(value));
        if (!answers)
            return NoCard;
        selected = field;
        return "99,06,41," + card->serialHex();
    }
    // The exact "CREAD h" test has to come before this prefix test, otherwise it would reach
    // pageRead and be refused.
    if (command.startsWith("CREAD "))
        return pageRead(command.mid(6));
    if (command.startsWith("CWRITE "))
        return pageWrite(command.mid(7), nowMs);
    if (command.startsWith("LED "))
        return parseLamps(command.mid(4), lamps) ? Accepted : Refused;
    if (command.startsWith("SOUND ")) {
        int pitch = 0;
        int length = 0;
        if (!parseSound(command.mid(6), &pitch, &length))
            return Refused;
        sounds.append(QByteArray::number(pitch) + ", " + QByteArray::number(length));
        // Only the KeptSounds most recent sounds are kept, for showState().
        while (sounds.size() > KeptSounds)
            sounds.removeFirst();
        // The success beep after a completed write, or after a card was checked by reading its pages: the
        // operator takes the card away. Not the beep that shows a number read while no pass runs.
        if (options.feed && pitch == 4000 && length == 5 && handled && !shown && field >= 0)
            takeAway(false, nowMs);
        return Accepted;
    }
    return Refused;
}

QByteArray SimReader::pageRead(const QByteArray &args)
{
    int page = 0;
    if (!parsePage(args, &page))
        return Refused;
    // Page commands act only on the selected card while it still lies on the reader.
    if (selected < 0 || selected != field)
        return NotSelected;
    const SimCard &card = cards[size_t(selected)];
    if (page >= card.pages())
        return NoPage;
    // A successful read marks the card as checked for the feed beep. Page 3 holding 0xABCD answers
    // "99,04,41,03,0000ABCD".
    handled = true;
    return "99,04,41," + QByteArray::number(page).rightJustified(2, '0') + ',' + hex8(card.page(page));
}

QByteArray SimReader::pageWrite(const QByteArray &args, qint64 nowMs)
{
    const qsizetype comma = args.indexOf(',');
    int page = 0;
    uint64_t value = 0;
    // Exactly 8 hex digits must follow the comma, as in "4,0000ABCD".
    if (comma < 0 || !parsePage(args.left(comma), &page) || args.size() - comma - 1 != 8
        || !parseHex(args.mid(comma + 1), 8, &value))
        return Refused;
    if (selected < 0 || selected != field)
        return NotSelected;
    SimCard &card = cards[size_t(selected)];
    // The previous value is read before writing, so that a tear can put it back.
    const uint32_t old = card.page(page);
    switch (card.write(page, uint32_t(value))) {
    case SimCard::NoSuchPage:
        return NoPage;
    case SimCard::Locked:
        return Protected;
    case SimCard::Written:
        break;
    }
    // A tear is drawn only after a successful write. The card goes back to the front of the pile
    // and the command answers NoCard, and handled stays false, so no feed take-away follows.
    if (fault(Fault::Tear, options.tear)) {
        // The card left the field while the page was being programmed: either value may remain.
        const bool keepOld = below(2) == 0;
        if (keepOld)
            card.memory[page] = old;
        log("! tear " + QByteArray::number(page) + (keepOld ? " old" : " new"));
        takeAway(true, nowMs);
        return NoCard;
    }
    handled = true;
    return Accepted;
}

QByteArray SimReader::dump() const
{
    QByteArray text;
    // One line per card in list order, including cards that were taken away.
    for (const SimCard &card : cards)
        text += card.dumpLine() + '\n';
    return text;
}

QByteArray SimReader::listCards() const
{
    QByteArray text;
    for (int i = 0; i < int(cards.size()); ++i) {
        const SimCard &card = cards[size_t(i)];
        // "taken" means the card is neither on the reader nor in the pile.
        QByteArray where = i == field ? "reader" : pile.contains(i) ? "pile" : "taken";
        text += where.leftJustified(7) + SimCard::typeName(card.type) + ' ' + card.serialHex();
        uint64_t id = 0;
        // The EM number is listed only for card types that are not read-only.
        if (!SimCard::readOnly(card.type) && card.emId(&id))
            text += " em " + QByteArray::number(qulonglong(id)) + " (0x"
                    + QByteArray::number(qulonglong(id), 16).toUpper() + ")";
        text += '\n';
    }
    if (text.isEmpty())
        text = "no cards\n";
    return text;
}

QByteArray SimReader::showState() const
{
    QByteArray text = "link mode ";
    // The mode is printed as 0x plus four lower-case hex digits, or "none" when no mode is set;
    // lamp indices 0..3 are shown as lamps 3..6.
    text += mode == NoMode ? QByteArray("none") : "0x" + QByteArray::number(mode, 16).rightJustified(4, '0');
    text += ", lamps";
    for (int i = 0; i < 4; ++i)
        text += " " + QByteArray::number(i + 3) + (lamps[i] ? ":on" : ":off");
    text += ", sounds";
    if (sounds.isEmpty())
        text += " none";
    for (const QByteArray &s : sounds)
        text += " [" + s + "]";
    text += '\n';
    const SimCard *card = fieldCard();
    if (!card)
        return text + "no card on the reader\n";
    text += "on the reader: " + card->dumpLine() + (selected == field ? " (selected)" : "") + '\n';
    if (card->type == SimCard::Hitag2)
        text += "configuration 0x"
                + QByteArray::number(card->hitag2Config(), 16).toUpper().rightJustified(2, '0') + '\n';
    else if (card->type == SimCard::HitagS)
        text += "CON1 0x"
                + QByteArray::number((card->page(1) >> 16) & 0xFF, 16).toUpper().rightJustified(2, '0')
                + ", CON2 0x"
                + QByteArray::number((card->page(1) >> 8) & 0xFF, 16).toUpper().rightJustified(2, '0') + '\n';
    uint64_t id = 0;
    if (card->emId(&id))
        text += "reads as " + QByteArray::number(qulonglong(id)) + " (0x"
                + QByteArray::number(qulonglong(id), 16).toUpper() + ")\n";
    else
        text += "reads as nothing\n";
    return text;
}

QByteArray SimReader::console(const QByteArray &line, qint64 nowMs)
{
    // Words are split after collapsing whitespace, and each verb checks its word count, so extra
    // words fall through to the unknown-command answer.
    const QList<QByteArray> words = line.simplified().split(' ');
    const QByteArray verb = words.value(0);
    if (verb.isEmpty())
        return QByteArray();
    if (verb == "quit" && words.size() == 1) {
        // Only a flag is set here; the answer is empty.
        quit = true;
        return QByteArray();
    }
    if (verb == "list" && words.size() == 1)
        return listCards();
    if (verb == "show" && words.size() == 1)
        return showState();
    if (verb == "remove" && words.size() == 1) {
        if (field < 0)
            return "no card on the reader\n";
        takeAway(false, nowMs);
        return QByteArray();
    }
    if (verb == "place" && words.size() <= 3) {
        if (field >= 0)
            return "a card lies on the reader already; remove it first\n";
        if (words.size() == 1) {
            if (pile.isEmpty())
                return "the pile is empty\n";
            lay(pile.first());
            return QByteArray();
        }
        SimCard::Type type;
        if (!SimCard::typeFromName(words[1], &type))
            return "unknown card type '" + words[1] + "' (" + SimCard::typeNames() + ")\n";
        if (words.size() == 3) {
            uint64_t serial = 0;
            if (!parseHex(words[2], SimCard::serialDigits(type), &serial))
                return "bad serial '" + words[2] + "'\n";
            // A known card of the same type and serial is laid wherever it is: lay() takes it out
            // of the pile, and a card taken away earlier can be laid again.
            for (int i = 0; i < int(cards.size()); ++i) {
                if (cards[size_t(i)].type == type && cards[size_t(i)].serial == serial) {
                    lay(i);
                    return QByteArray();
                }
            }
            // A new card made here is added to the list but not to the pile, so after removal it
            // lists as "taken".
            cards.push_back(SimCard(type, serial));
        } else {
            cards.push_back(SimCard(type, freshSerial(type)));
        }
        lay(int(cards.size()) - 1);
        return QByteArray();
    }
    if (verb == "help" && words.size() == 1)
        return "place             lay the next card of the pile\n"
               "place TYPE        lay a new blank card ("
               + SimCard::typeNames()
               + ")\n"
                 "place TYPE SERIAL lay that card (a new blank one if it is not known)\n"
                 "remove            take the card away\n"
                 "list              all cards and where they are\n"
                 "show              reader state and the card on the reader\n"
                 "dump              write the --dump file now\n"
                 "quit              end the simulator\n";
    return "unknown command '" + line.trimmed() + "'; try help\n";
}
