#include "sim/simoptions.h"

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
    const QStringList items = text.split(',');
    for (const QString &item : items) {
        SimOptions::Pile pile;
        const qsizetype colon = item.indexOf(':');
        const qsizetype equals = item.indexOf('=');
        const qsizetype cut = colon >= 0 ? colon : equals;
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
            if (!ok || value.isEmpty() || value.size() > SimCard::serialDigits(pile.type) || value.startsWith('+')
                || value.startsWith('-'))
                return false;
            pile.listed = true;
            pile.count = 1;
        }
        piles->append(pile);
    }
    return !piles->isEmpty();
}

} // namespace

bool SimOptions::parse(const QStringList &args, QString *error)
{
    for (int i = 0; i < args.size(); ++i) {
        QString name = args[i];
        QString value;
        bool inlineValue = false;
        if (name.startsWith("--") && name.contains('=')) {
            value = name.mid(name.indexOf('=') + 1);
            name = name.left(name.indexOf('='));
            inlineValue = true;
        }
        const bool flag = name == "--feed" || name == "--split" || name == "--noise" || name == "--help"
                          || name == "-h";
        if (flag) {
            if (inlineValue) {
                *error = QString("option %1 takes no value").arg(name);
                return false;
            }
        } else if (!inlineValue) {
            if (i + 1 >= args.size()) {
                *error = name.startsWith('-') ? QString("option %1 needs a value").arg(name)
                                              : QString("unexpected argument '%1'").arg(name);
                return false;
            }
            value = args[++i];
        }
        auto bad = [&]() {
            *error = QString("bad value '%1' for %2").arg(value, name);
            return false;
        };
        if (name == "--feed") {
            feed = true;
        } else if (name == "--split") {
            split = true;
        } else if (name == "--noise") {
            noise = true;
        } else if (name == "--help" || name == "-h") {
            help = true;
        } else if (name == "--cards") {
            if (!parsePiles(value, &piles))
                return bad();
        } else if (name == "--load") {
            if (value.isEmpty())
                return bad();
            load = value;
        } else if (name == "--pause") {
            if (!parseCount(value, 0, 3600000, &pauseMs))
                return bad();
        } else if (name == "--baud") {
            if (!parseCount(value, 50, 4000000, &baud))
                return bad();
        } else if (name == "--rf-ms") {
            if (!parseCount(value, 0, 60000, &rfMs))
                return bad();
        } else if (name == "--drop") {
            if (!parseProbability(value, &drop))
                return bad();
        } else if (name == "--garble") {
            if (!parseProbability(value, &garble))
                return bad();
        } else if (name == "--tear") {
            if (!parseProbability(value, &tear))
                return bad();
        } else if (name == "--seed") {
            bool ok = false;
            seed = value.toULongLong(&ok, 10);
            if (!ok || value.startsWith('+') || value.startsWith('-'))
                return bad();
        } else if (name == "--transcript") {
            if (value.isEmpty())
                return bad();
            transcript = value;
        } else if (name == "--dump") {
            if (value.isEmpty())
                return bad();
            dump = value;
        } else if (name == "--link") {
            if (value.isEmpty())
                return bad();
            link = value;
        } else {
            *error = QString("unknown option '%1'").arg(name);
            return false;
        }
    }
    return true;
}

QString SimOptions::usage()
{
    return QStringLiteral(
        "usage: readersim [options]\n"
        "Plays the desk reader on a pseudo-terminal; prints the terminal's path on the first line.\n"
        "  --cards LIST      pile of cards: TYPE:N blank cards or TYPE=SERIAL, comma-separated;\n"
        "                    TYPE is hitag2, hitags, em4100 or em4100b (e.g. hitag2:10,em4100=00A1B2C3D4)\n"
        "  --load FILE       add the cards of a --dump file (pages included) to the pile first\n"
        "  --feed            take the card away after the success beep and lay the next one\n"
        "  --pause MS        time before the next card is laid (default 500)\n"
        "  --baud N          pace every byte at the byte time of N baud (default: immediate)\n"
        "  --rf-ms N         radio time added to each card command (default 0)\n"
        "  --drop P          a command goes unanswered with probability P\n"
        "  --garble P        an answer is corrupted with probability P\n"
        "  --split           answers are sent in pieces with pauses below 100 ms\n"
        "  --noise           stray bytes follow answers\n"
        "  --tear P          the card leaves the field during a page write with probability P\n"
        "  --seed S          seed for the faults (default 1)\n"
        "  --transcript FILE every command and answer, one line each\n"
        "  --dump FILE       every card's pages at exit\n"
        "  --link PATH       symbolic link to the terminal, removed at exit\n"
        "Console (standard input): place [TYPE [SERIAL]], remove, list, show, help, quit.\n");
}
