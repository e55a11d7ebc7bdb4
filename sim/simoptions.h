#pragma once
#include "sim/simcard.h"

#include <QList>
#include <QString>
#include <QStringList>

// The command line of readersim, read with QCommandLineParser. parse() checks every option and its
// value; the program prints the error with the usage text and exits with code 2 when it fails. An
// option given twice takes its last value; --cards adds to the pile each time.
class SimOptions
{
public:
    // One item of --cards: count blank cards with generated serials, or one card with a listed serial.
    struct Pile
    {
        SimCard::Type type = SimCard::Hitag2;
        int count = 0;
        bool listed = false;
        uint64_t serial = 0;
    };

    // The arguments after the program name. False with a one-line message in error.
    bool parse(const QStringList &args, QString *error);
    // The usage text, made by the parser from the options' descriptions.
    static QString usage();

    QList<Pile> piles;
    QString load; // --load: cards (with their pages) from a file of the --dump form
    bool feed = false;
    int pauseMs = 500; // --pause: time between taking a card away and laying the next one
    int baud = 0;      // 0: no pacing
    int rfMs = 0;
    double drop = 0;
    double garble = 0;
    double tear = 0;
    bool split = false;
    double noise = 0; // share of the answers followed by stray bytes
    quint64 seed = 1;
    quint64 serialOffset = 0; // --serials: added to the first serial of every type's blank cards
    QString transcript;
    QString dump;
    QString link;
    bool help = false;
};
