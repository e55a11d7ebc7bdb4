// Unsure numbers end to end: the worker with the production record against readersim, on cards laid
// with what earlier attempts left on them. A number whose attempt ended without an outcome (its writer
// crashed with the card in the field) goes onto no other card; asked to, the worker has the attempt's
// card laid and reads it: holding the number, the item is done with that card and nothing is written;
// holding nothing of it, the number is written as usual. Without the card, the operator's answer
// decides: write the number again, or leave it unsure. What the cards hold at the end is checked
// against the record.

#include <QtTest>

#include <QFile>

#include "journal/journal.h"
#include "journal/journalbatches.h"
#include "writer/journalrecorder.h"
#include "sim/simcard.h"
#include "tests/support/eventrecorder.h"
#include "tests/support/simpass.h"
#include "tests/support/simprocess.h"
#include "tests/support/testjournal.h"
#include "worker/emcode.h"
#include "worker/thr.h"

namespace {

constexpr int passMs = 60000;

quint32 pageOf(quint64 number, int half)
{
    return EmCode(number).pageHex(half).toUInt(nullptr, 16);
}

// A card as the program leaves it written with `number` (HITAG S: page 1 configured open).
SimCard writtenCard(SimCard::Type type, quint32 serial, quint64 number)
{
    SimCard card(type, serial);
    card.write(4, pageOf(number, 0));
    card.write(5, pageOf(number, 1));
    const int page = SimCard::em4100ConfigPage(type);
    card.write(page, SimCard::em4100Config(type, false, card.page(1)));
    return card;
}

} // namespace

class TstUnsure : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    void checkSettlesUnsure()
    {
        TestJournal tj(TestJournal::Sqlite);
        QString error;
        QVERIFY2(tj.create(&error), qPrintable(error));
        const Journal::Identity desk{QStringLiteral("desk-u"), QStringLiteral("1.0-test")};
        // N1..N5; the first, second, third and fifth were being written (onto cards 11, 12, 13 and 16)
        // when their writer died: unsure. The fourth was never touched.
        const QList<quint64> values{1001, 1002, 1003, 1004, 1005};
        QStringList numbers;
        for (quint64 v : values)
            numbers << QString::number(v).rightJustified(12, u'0');
        QList<qint64> ids;
        {
            Journal j;
            QVERIFY(j.open(tj.location(), desk).ok());
            const JournalBatches::Added added = JournalBatches(j).add(
                0, JournalBatches::Range::make(QStringLiteral("ZZZZZZZZZZZZ"), 1001, 1005, 1, 0), numbers);
            QVERIFY2(added.status.ok(), qPrintable(added.status.message()));
            ids = added.itemIds;
            Journal crashed;
            QVERIFY(crashed.open(tj.location(), desk).ok());
            const quint32 cards[] = {0x20000011, 0x20000012, 0x20000013, 0, 0x20000016};
            for (int i : {0, 1, 2, 4}) {
                QCOMPARE(crashed.claim(ids[i], numbers[i]).result, Journal::ClaimResult::Claimed);
                QVERIFY(crashed.beginWrite(ids[i], cards[i], QStringLiteral("HITAG S")).status.ok());
            }
            QVERIFY(j.releaseSession(crashed.session()).ok());
            QCOMPARE(j.unsure().size(), 4);
        }

        // The pile: a blank HITAG 2 (15) first, then card 11, which holds N1 as written, card 12, whose
        // attempt never got to its pages, and a blank HITAG S (14). Cards 13 and 16 are not at hand.
        const QString pile = tmp.filePath(QStringLiteral("pile.txt"));
        {
            QFile f(pile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            for (const SimCard &card : {SimCard(SimCard::Hitag2, 0x20000015),
                                        writtenCard(SimCard::HitagS, 0x20000011, values[0]),
                                        SimCard(SimCard::HitagS, 0x20000012), SimCard(SimCard::HitagS, 0x20000014)})
                f.write(card.dumpLine() + '\n');
        }
        SimProcess sim;
        QVERIFY(sim.start({"--load", pile, "--feed", "--pause", "30"}));

        EventRecorder events;
        Thr thr(&events);
        const auto recorderFor = [&](const QSet<quint64> &check) {
            auto recorder = std::make_shared<JournalRecorder>(tj.location(), desk);
            recorder->setItems({{1, ids[0]}, {2, ids[1]}, {3, ids[2]}, {4, ids[3]}, {5, ids[4]}});
            recorder->setCheck(check);
            return recorder;
        };

        // Without a check, the unsure numbers are left: nothing goes onto the card in the field.
        thr.setRecorder(recorderFor({}));
        SimPassResult r = runSimPass(thr, events, sim, {{1, numbers[0]}, {2, numbers[1]}}, passMs);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(events.starting(QStringLiteral("Journal unsure ")),
                 (QStringList{"Journal unsure #1 20000011", "Journal unsure #2 20000012"}));
        QCOMPARE(events.count(QStringLiteral("Skip #1")) + events.count(QStringLiteral("Skip #2")), 2);
        QVERIFY(events.starting(QStringLiteral("Card 2 ")).isEmpty());
        for (const SimProcess::Line &l : sim.transcript())
            QVERIFY2(!(l.kind == '>' && l.text.startsWith("CWRITE")), l.text.constData());

        // With a check: N4 goes onto the blank card at hand; card 11 holds N1 (done, not written);
        // card 12 holds nothing of N2 (written as usual); card 13 is not at hand, and the operator has
        // N3 written again; card 16 neither, and N5 is left out.
        thr.stop(Thr::stopLimit);
        QTRY_VERIFY(events.ended());
        events.lines.clear();
        events.cards.clear();
        thr.setRecorder(recorderFor({1, 2, 3, 5}));
        r = runSimPass(thr, events, sim,
                       {{4, numbers[3]}, {1, numbers[0]}, {2, numbers[1]}, {3, numbers[2]}, {5, numbers[4]}},
                       passMs, [&](const QString &line) {
                           if (line == QLatin1String("Journal check #3 20000013"))
                               thr.checkAnswer = Thr::checkWriteAgain;
                           if (line == QLatin1String("Journal check #5 20000016"))
                               thr.checkAnswer = Thr::checkLeaveOut;
                       });
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(events.starting(QStringLiteral("Journal check")),
                 (QStringList{"Journal check #1 20000011", "Journal checked #1 20000011 held",
                              "Journal check #2 20000012", "Journal checked #2 20000012 free",
                              "Journal check #3 20000013", "Journal checked #3 20000013 not at hand",
                              "Journal check #5 20000016"}));
        QStringList done;
        for (const QString &c : std::as_const(events.cards))
            if (c.startsWith(QLatin1String("Card 2 ")))
                done << c;
        QCOMPARE(done,
                 (QStringList{"Card 2 #4 20000015 HITAG 2", "Card 2 #1 20000011 HITAG S",
                              "Card 2 #2 20000012 HITAG S", "Card 2 #3 20000014 HITAG S"}));
        QCOMPARE(events.count(QStringLiteral("Skip #5")), 1);
        thr.stop(Thr::stopLimit);

        // The cards: each number on one card, the checked card untouched.
        QCOMPARE(sim.stop(), 0);
        const QList<SimProcess::Card> dump = sim.dump();
        QHash<quint64, quint64> held; // serial -> number
        for (const SimProcess::Card &card : dump) {
            uint64_t id = 0;
            if (card.pages.size() >= 6 && EmCode::decodePages(card.pages[4], card.pages[5], &id))
                held.insert(card.serial, id);
        }
        QCOMPARE(held, (QHash<quint64, quint64>{
                           {0x20000015, 1004}, {0x20000011, 1001}, {0x20000012, 1002}, {0x20000014, 1003}}));
        const SimCard checked = writtenCard(SimCard::HitagS, 0x20000011, values[0]);
        for (const SimProcess::Card &card : dump) {
            if (card.serial == checked.serial)
                QCOMPARE(card.pages, QList<quint32>(std::begin(checked.memory), std::end(checked.memory)));
        }

        // The record: N1 done with the checked attempt's own row; N3's first attempt unchecked; N5 still
        // unsure; nothing else.
        Journal j;
        QVERIFY(j.open(tj.location(), desk).ok());
        const Journal::Record n1 = j.cardHistory(0x20000011).value(0);
        QCOMPARE(n1.outcome, JournalOutcome::Done);
        QCOMPARE(n1.number, numbers[0]);
        QVERIFY(n1.checkedUtc > 0);
        QCOMPARE(j.cardHistory(0x20000013).value(0).outcome, JournalOutcome::Unchecked);
        QCOMPARE(j.cardHistory(0x20000012).value(0).outcome, JournalOutcome::Done);
        QCOMPARE(j.cardHistory(0x20000012).value(1).outcome, JournalOutcome::Error);
        const QList<Journal::Record> left = j.unsure();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].number, numbers[4]);
        const JournalBatches::Batch batch = JournalBatches(j).load(JournalBatches(j).current().id);
        QCOMPARE(batch.counts.done, 4);
        QCOMPARE(batch.counts.unsure, 1);
    }
};

QTEST_GUILESS_MAIN(TstUnsure)
#include "tst_unsure.moc"
