// Fault soak: the worker writes a pile of cards (HITAG 2 and HITAG S alternating) against readersim with
// faults on the line, then every card the simulator holds is checked against what the worker reported:
// - every card reported done holds exactly its number's code in pages 4 and 5 and the configuration
//   page the worker writes, and every other page as the card came (a card named by a serial that no
//   card has counts as wrong too);
// - no number is on two cards, and no card holds a number that was not reported done on that card.
// A card touched but not done (a write torn or refused) holding no number is counted as spoiled, not
// wrong (--verbose names them). One summary line; the exit status is 0 only when the pass ended and no
// card is wrong.
//
//   bench_soak [--cards N] [--drop P] [--garble P] [--tear P] [--noise P] [--split] [--seed S]
//              [--pause MS] [--verbose]
//
// The operator's part is played as in the tests (tests/support/simpass.h): a run that ends before the
// pass begins is started again, and a card refused as the card written last is taken away by hand.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QStringList>

#include <cstdio>

#include "sim/simcard.h"
#include "tests/support/eventrecorder.h"
#include "tests/support/simpass.h"
#include "tests/support/simprocess.h"
#include "worker/emcode.h"
#include "worker/thr.h"

namespace {

struct Options
{
    int cards = 300;
    QStringList sim; // the fault options, passed to readersim as given
    QString pause = QStringLiteral("50");
    bool verbose = false;
};

bool parse(const QStringList &args, Options *o)
{
    const QStringList withValue{"--drop", "--garble", "--tear", "--noise", "--seed"};
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == "--split") {
            o->sim << a;
        } else if (a == "--verbose") {
            o->verbose = true;
        } else if (i + 1 < args.size() && withValue.contains(a)) {
            o->sim << a << args.at(++i);
        } else if (i + 1 < args.size() && a == "--cards") {
            bool ok = false;
            o->cards = args.at(++i).toInt(&ok);
            if (!ok || o->cards < 1)
                return false;
        } else if (i + 1 < args.size() && a == "--pause") {
            o->pause = args.at(++i);
        } else {
            return false;
        }
    }
    return true;
}

QString cardName(const SimCard &card)
{
    return QString::fromLatin1(SimCard::typeName(card.type)) + u' ' + QString::fromLatin1(card.serialHex());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(app.arguments(), &o)) {
        fprintf(stderr,
                "usage: bench_soak [--cards N] [--drop P] [--garble P] [--tear P] [--noise P] [--split] "
                "[--seed S] [--pause MS] [--verbose]\n");
        return 2;
    }
    const bool verbose = o.verbose;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });

    // The pile: the cards to write, and spares for those taken away by hand.
    const int spares = o.cards / 4 + 10;
    QStringList pile;
    for (int i = 0; i < o.cards + spares; ++i)
        pile.append(i % 2 ? QStringLiteral("hitags:1") : QStringLiteral("hitag2:1"));
    SimProcess sim;
    if (!sim.start(QStringList{"--cards", pile.join(','), "--feed", "--pause", o.pause} + o.sim)) {
        fprintf(stderr, "readersim did not start: %s\n", sim.errors().constData());
        return 1;
    }

    QList<Thr::Card> cards;
    QHash<quint64, quint64> numberOf; // handle -> number
    for (int i = 0; i < o.cards; ++i) {
        const quint64 number = 100000000000ull + quint64(i) * 7919ull;
        cards.append({quint64(i + 1), QString::asprintf("%012llu", number)});
        numberOf.insert(quint64(i + 1), number);
    }

    EventRecorder events;
    Thr thr(&events);
    QElapsedTimer clock;
    clock.start();
    const SimPassResult result = runSimPass(thr, events, sim, cards, o.cards * 30000 + 60000);
    thr.stop(Thr::stopLimit);
    const double seconds = double(clock.elapsed()) / 1000.0;
    if (sim.stop() != 0)
        fprintf(stderr, "readersim did not end cleanly\n");
    bool dumped = false;
    const QList<SimProcess::Card> dump = sim.dump(&dumped);
    if (!dumped) {
        fprintf(stderr, "no dump from readersim\n");
        return 1;
    }

    // What the worker reported: the serial of every card done, by item.
    QHash<quint64, quint32> doneOn;
    for (const QString &line : events.cards) {
        const QStringList f = line.split(u' ');
        if (f.size() >= 4 && f.at(0) == "Card" && f.at(1) == "2")
            doneOn.insert(f.at(2).mid(1).toULongLong(), f.at(3).toUInt(nullptr, 16));
    }
    const int skipped = int(events.starting(QStringLiteral("Skip")).size());

    QStringList wrong;
    int spoiled = 0;
    QHash<quint64, int> holders;         // number -> cards holding it
    QHash<quint32, quint64> doneSerials; // serial -> number done on it
    for (auto it = doneOn.cbegin(); it != doneOn.cend(); ++it) {
        if (doneSerials.contains(it.value()))
            wrong << QStringLiteral("two items reported done on the card %1")
                         .arg(it.value(), 8, 16, QChar(u'0'));
        doneSerials.insert(it.value(), numberOf.value(it.key()));
    }
    QSet<quint32> found;
    for (const SimProcess::Card &d : dump) {
        SimCard card;
        if (!SimCard::typeFromName(d.type, &card.type) || d.pages.size() != SimCard::PageCount) {
            wrong << QStringLiteral("unreadable dump line for %1").arg(QString::fromLatin1(d.type));
            continue;
        }
        card.serial = d.serial;
        const SimCard blank(card.type, card.serial);
        uint64_t id = 0;
        const bool holdsNumber = EmCode::decodePages(d.pages.at(4), d.pages.at(5), &id);
        if (holdsNumber)
            holders[id] += 1;
        const auto done = doneSerials.constFind(quint32(card.serial));
        if (done != doneSerials.cend()) {
            found.insert(quint32(card.serial));
            const EmCode code(done.value());
            QStringList bad;
            for (int p = 0; p < SimCard::PageCount; ++p) {
                const uint32_t want = p == 4   ? code.pageHex(0).toUInt(nullptr, 16)
                                      : p == 5 ? code.pageHex(1).toUInt(nullptr, 16)
                                      : p == SimCard::em4100ConfigPage(card.type)
                                          ? SimCard::em4100Config(card.type, false)
                                          : blank.page(p);
                if (d.pages.at(p) != want)
                    bad << QString::asprintf("page %d %08X, not %08X", p, d.pages.at(p), want);
            }
            if (!bad.isEmpty())
                wrong << QStringLiteral("%1, done with %2: %3")
                             .arg(cardName(card))
                             .arg(done.value())
                             .arg(bad.join(", "));
        } else if (holdsNumber) {
            wrong << QStringLiteral("%1 holds %2, not reported done on it").arg(cardName(card)).arg(id);
        } else {
            bool touched = false;
            for (int p = 0; p < SimCard::PageCount; ++p)
                touched = touched || d.pages.at(p) != blank.page(p);
            spoiled += touched ? 1 : 0;
            if (touched && verbose)
                fprintf(stderr, "spoiled: %s\n", qPrintable(cardName(card)));
        }
    }
    for (auto it = doneSerials.cbegin(); it != doneSerials.cend(); ++it) {
        if (!found.contains(it.key()))
            wrong << QStringLiteral("number %1 reported done on the card %2, which does not exist")
                         .arg(it.value())
                         .arg(it.key(), 8, 16, QChar(u'0'));
    }
    for (auto it = holders.cbegin(); it != holders.cend(); ++it) {
        if (it.value() > 1)
            wrong << QStringLiteral("number %1 on %2 cards").arg(it.key()).arg(it.value());
    }

    for (const QString &w : wrong)
        fprintf(stderr, "WRONG: %s\n", qPrintable(w));
    if (!result.ok)
        fprintf(stderr, "pass: %s\n", qPrintable(result.error));
    printf("soak %s%s: %d cards, done %lld, skipped %d, wrong %lld, spoiled %d, runs restarted %d, taken "
           "away %d, "
           "%.1f s\n",
           qPrintable(o.sim.join(u' ')), o.sim.isEmpty() ? "(no faults)" : "", o.cards,
           qlonglong(doneOn.size()), skipped, qlonglong(wrong.size()), spoiled, result.restarts,
           result.removals, seconds);
    return result.ok && wrong.isEmpty() ? 0 : 1;
}
