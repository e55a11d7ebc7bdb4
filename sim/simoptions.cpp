/*
 * Turns readersim's command-line arguments into SimOptions fields and builds the usage text from
 * the same option table. describe() registers every option on a QCommandLineParser, and parse()
 * and usage() each build their own parser with it, so the accepted options and the help text come
 * from one list. parse() passes each option's values through a small checker lambda, in a fixed
 * order, and stops at the first rejected value with a message for the caller. Helpers in the
 * anonymous namespace check counts and probabilities and read the --cards pile list.
 */
#include "sim/simoptions.h"

#include <QCommandLineParser>

#include <functional>

namespace {

bool parseProbability(const QString &text, double *value)
{
    bool ok = false;
    const double p = text.toDouble(&ok);
    if (!ok || !(p >= 0.0 && p <= 1.0))
        return false;
    *value = p;
    return true;
}

// Base 10 only, so "0x10" or "1e3" fail; both bounds are inclusive, and the target is untouched on
// failure.
bool parseCount(const QString &text, int minimum, int maximum, int *value)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (!ok || n < minimum || n > maximum)
        return false;
    *value = n;
    return true;
}

// "hitag2:10,hitags:5,em4100=00A1B2C3D4,hitag2=1A2B3C4D"
bool parsePiles(const QString &text, QList<SimOptions::Pile> *piles)
{
    // Each comma-separated item is either TYPE:COUNT or TYPE=SERIAL. For example, in "hitag2:10"
    // the colon is at index 6, the type is "hitag2" and the count is 10. An empty item, as from a
    // trailing comma, has no separator and fails.
    const QStringList items = text.split(',');
    for (const QString &item : items) {
        SimOptions::Pile pile;
        const qsizetype colon = item.indexOf(':');
        const qsizetype equals = item.indexOf('=');
        const qsizetype cut = colon >= 0 ? colon : equals;
        // A cut at 0 or below means there is no separator or the type name is empty; an item with
        // both ':' and '=' anywhere in it, such as "hitag2:1=2", is refused.
        if (cut <= 0 || (colon >= 0 && equals >= 0))
            return false;
        if (!SimCard::typeFromName(item.left(cut).toLatin1(), &pile.type))
            return false;
        const QString value = item.mid(cut + 1);
        if (colon >= 0) {
            if (!parseCount(value, 1, 100000, &pile.count))
                return false;
        } else {
            bool ok = false;
            pile.serial = value.toULongLong(&ok, 16);
            // The digit count is capped at the type's serialDigits, and an explicit sign is
            // refused, so only bare hexadecimal digits get through.
            if (!ok || value.isEmpty() || value.size() > SimCard::serialDigits(pile.type)
                || value.startsWith('+') || value.startsWith('-'))
                return false;
            // A listed serial always stands for exactly one card, so count is fixed at 1.
            pile.listed = true;
            pile.count = 1;
        }
        // Items before a bad one stay appended, and repeated --cards values keep adding to the
        // same list.
        piles->append(pile);
    }
    return !piles->isEmpty();
}

// Every option with the name of its value (none for a switch) and its line in the usage text.
void describe(QCommandLineParser *parser)
{
    parser->setApplicationDescription(QStringLiteral(
        "Plays the desk reader on a pseudo-terminal; prints the terminal's path on the first line.\n"
        "Console (standard input): place [TYPE [SERIAL]], remove, list, show, dump, help, quit."));
    const QString types = QString::fromLatin1(SimCard::typeNames());
    const struct
    {
        const char *name;
        const char *value;
        QString help;
    } options[] = {
        {"cards", "LIST",
         QStringLiteral(
             "pile of cards: TYPE:N blank cards or TYPE=SERIAL, comma-separated; TYPE is one of %1 "
             "(e.g. hitag2:10,hitags:5,em4100=00A1B2C3D4)")
             .arg(types)},
        {"load", "FILE", QStringLiteral("add the cards of a --dump file (pages included) to the pile first")},
        {"feed", "", QStringLiteral("take the card away after the success beep and lay the next one")},
        {"pause", "MS", QStringLiteral("time before the next card is laid (default 500)")},
        {"baud", "N", QStringLiteral("pace every byte at the byte time of N baud (default: immediate)")},
        {"rf-ms", "N", QStringLiteral("radio time added to each card command (default 0)")},
        {"drop", "P", QStringLiteral("a command goes unanswered with probability P")},
        {"garble", "P", QStringLiteral("an answer is corrupted with probability P")},
        {"split", "", QStringLiteral("answers are sent in pieces with pauses below 100 ms")},
        {"noise", "P", QStringLiteral("stray bytes follow an answer with probability P")},
        {"tear", "P", QStringLiteral("the card leaves the field during a page write with probability P")},
        {"seed", "S", QStringLiteral("seed for the faults (default 1)")},
        {"serials", "HEX",
         QStringLiteral("blank cards' serials begin this far (hexadecimal) above the usual ones, so that "
                        "several simulators give out different cards (default 0)")},
        {"transcript", "FILE", QStringLiteral("every command and answer, one line each")},
        {"dump", "FILE", QStringLiteral("every card's pages at exit")},
        {"link", "PATH", QStringLiteral("symbolic link to the terminal, removed at exit")},
    };
    // Not addHelpOption(): that adds --help-all for Qt's own options, which readersim does not take.
    parser->addOption(
        QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show this text")));
    // A switch has an empty value name, which makes QCommandLineOption a flag that takes no value.
    for (const auto &o : options)
        parser->addOption(
            QCommandLineOption(QString::fromLatin1(o.name), o.help, QString::fromLatin1(o.value)));
}

} // namespace

bool SimOptions::parse(const QStringList &args, QString *error)
{
    QCommandLineParser parser;
    describe(&parser);
    // The parser expects the program name as its first element, so one is put in front of args.
    // parse() is used rather than process(), so that an error comes back as text instead of ending
    // the program.
    if (!parser.parse(QStringList(QStringLiteral("readersim")) + args)) {
        *error = parser.errorText();
        return false;
    }
    const QStringList stray = parser.positionalArguments();
    if (!stray.isEmpty()) {
        *error = QString("unexpected argument '%1'").arg(stray.first());
        return false;
    }
    // Switches take no value, so they are only tested for presence.
    help = parser.isSet(QStringLiteral("help"));
    feed = parser.isSet(QStringLiteral("feed"));
    split = parser.isSet(QStringLiteral("split"));

    // Hands every value given for the option to take, in order; false with a message at the first bad one.
    auto check = [&](const char *name, const std::function<bool(const QString &)> &take) {
        // values() returns every occurrence in order, so for a repeated option each later value
        // overwrites the target and the last one stays, while --cards appends on each call.
        for (const QString &value : parser.values(QString::fromLatin1(name))) {
            if (!take(value)) {
                *error = QString("bad value '%1' for --%2").arg(value, QString::fromLatin1(name));
                return false;
            }
        }
        return true;
    };
    // Each factory captures its bounds and target pointer by value and returns a checker that
    // writes straight into the SimOptions field.
    auto count = [](int minimum, int maximum, int *target) {
        return [=](const QString &v) { return parseCount(v, minimum, maximum, target); };
    };
    auto probability = [](double *target) {
        return [=](const QString &v) { return parseProbability(v, target); };
    };
    auto path = [](QString *target) {
        // The value is stored even when empty, but the empty case is then reported as bad.
        return [=](const QString &v) {
            *target = v;
            return !v.isEmpty();
        };
    };
    auto number = [](quint64 *target) {
        return [=](const QString &v) {
            bool ok = false;
            *target = v.toULongLong(&ok, 10);
            return ok && !v.startsWith('+') && !v.startsWith('-');
        };
    };
    // Kept below 0x30000000: the HITAG 2 serials stay clear of the HITAG S ones above them.
    auto hexOffset = [](quint64 *target) {
        return [=](const QString &v) {
            bool ok = false;
            *target = v.toULongLong(&ok, 16);
            return ok && !v.startsWith('+') && !v.startsWith('-') && *target < 0x30000000ULL;
        };
    };
    // The && chain short-circuits: options are checked in this order, the first bad value gives
    // the reported message, and fields checked earlier keep the values already written.
    return check("cards", [this](const QString &v) { return parsePiles(v, &piles); })
           && check("load", path(&load)) && check("pause", count(0, 3600000, &pauseMs))
           && check("baud", count(50, 4000000, &baud)) && check("rf-ms", count(0, 60000, &rfMs))
           && check("drop", probability(&drop)) && check("garble", probability(&garble))
           && check("noise", probability(&noise)) && check("tear", probability(&tear))
           && check("seed", number(&seed)) && check("serials", hexOffset(&serialOffset))
           && check("transcript", path(&transcript)) && check("dump", path(&dump))
           && check("link", path(&link));
}

// A fresh parser is built only to render the help; it is never given arguments.
QString SimOptions::usage()
{
    QCommandLineParser parser;
    describe(&parser);
    return parser.helpText();
}
