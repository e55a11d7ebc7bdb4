// The window's record of one writing pass, fed scripted card events as the worker posts them.

#include <QtTest>

#include "worker/events.h"
#include "writer/writingpass.h"

namespace {

// Five cards with the handles 101 to 105.
QList<Thr::Card> fiveCards()
{
    QList<Thr::Card> cards;
    for (int n = 1; n <= 5; ++n)
        cards.append({quint64(100 + n), QStringLiteral("00000000%1").arg(n)});
    return cards;
}

// Plays a script of events: "S#n" an evtCard of status S for card n (handle 100 + n), "skip#n" an
// evtSkip for it, "by DESK#n" the journal naming the desk that has it ("by #n": this desk before);
// "look n=DESK,m=" the list read again, cards n and m shown as another desk's (m: done here before),
// all others not.
void play(WritingPass &pass, const QStringList &script)
{
    for (const QString &step : script) {
        if (step.startsWith(QLatin1String("look"))) {
            QHash<quint64, QString> shown;
            for (const QString &one : step.mid(5).split(u',', Qt::SkipEmptyParts))
                shown.insert(100 + one.section(u'=', 0, 0).toULongLong(), one.section(u'=', 1));
            pass.recount([&](quint64 h) {
                return shown.contains(h) ? std::optional<QString>(shown.value(h)) : std::nullopt;
            });
            continue;
        }
        const QStringList parts = step.split(u'#');
        const quint64 handle = 100 + parts.value(1).toULongLong();
        if (parts.value(0) == QLatin1String("skip"))
            pass.cardSkipped(handle);
        else if (parts.value(0).startsWith(QLatin1String("by ")))
            pass.cardElsewhere(handle, parts.value(0).mid(3));
        else
            pass.cardEvent(CardEvent(parts.value(0).toInt(), handle));
    }
}

// "desk-b:2 desk-c:1" ("=:1" for this desk before).
QString elsewhereText(const WritingPass &pass)
{
    QStringList out;
    for (auto it = pass.elsewhere().cbegin(); it != pass.elsewhere().cend(); ++it)
        out << (it.key().isEmpty() ? QStringLiteral("=") : it.key()) + u':' + QString::number(it.value());
    return out.join(u' ');
}

} // namespace

class TstWritingPass : public QObject
{
    Q_OBJECT

private slots:
    void counts_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("current"); // card number; 0 none
        QTest::addColumn<QString>("elsewhere");

        QTest::newRow("nothing yet") << QStringList{} << 0 << 0 << 0 << 0 << QString();
        QTest::newRow("waiting, then done")
            << QStringList{"1#1", "5#1", "7#1", "2#1"} << 1 << 0 << 0 << 0 << QString();
        QTest::newRow("second at hand")
            << QStringList{"1#1", "2#1", "1#2", "6#2"} << 1 << 0 << 0 << 2 << QString();
        QTest::newRow("skipped") << QStringList{"1#1", "5#1", "skip#1"} << 0 << 0 << 1 << 0 << QString();
        QTest::newRow("error, then skipped")
            << QStringList{"1#1", "8#1", "skip#1"} << 0 << 1 << 0 << 0 << QString();
        QTest::newRow("errors, then done")
            << QStringList{"1#1", "3#1", "4#1", "8#1", "2#1"} << 1 << 0 << 0 << 0 << QString();
        QTest::newRow("done, then stopped")
            << QStringList{"1#1", "2#1", "skip#1"} << 1 << 0 << 0 << 0 << QString();
        QTest::newRow("bad number") << QStringList{"1#1", "9#1", "1#2"} << 0 << 1 << 0 << 2 << QString();
        QTest::newRow("bad number, then skip")
            << QStringList{"1#1", "9#1", "skip#1"} << 0 << 1 << 0 << 0 << QString();
        QTest::newRow("done twice") << QStringList{"1#1", "2#1", "1#1", "2#1"} << 1 << 0 << 0 << 0
                                    << QString();
        QTest::newRow("cards not taken up")
            << QStringList{"2#3", "skip#4", "1#9", "2#9", "skip#9"} << 0 << 0 << 0 << 0 << QString();
        QTest::newRow("whole pass") << QStringList{"1#1",    "2#1", "1#2", "8#2",    "skip#2", "1#3", "6#3",
                                                   "skip#3", "1#4", "9#4", "skip#4", "1#5",    "5#5", "2#5"}
                                    << 2 << 2 << 1 << 0 << QString();

        // Numbers another desk did or is doing are theirs, not skipped ones; the list read again moves
        // them either way, and a card taken up again is this pass's once more.
        QTest::newRow("taken by another desk")
            << QStringList{"1#1", "by desk-b#1", "skip#1", "1#2", "by #2", "skip#2"} << 0 << 0 << 0 << 0
            << QStringLiteral("=:1 desk-b:1");
        QTest::newRow("named, then written all the same")
            << QStringList{"1#1", "by desk-b#1", "8#1", "skip#1"} << 0 << 1 << 0 << 0 << QString();
        QTest::newRow("skipped, then done by another desk")
            << QStringList{"1#1", "skip#1", "look 1=desk-b,4=desk-c"} << 0 << 0 << 0 << 0
            << QStringLiteral("desk-b:1 desk-c:1");
        QTest::newRow("another desk let go")
            << QStringList{"1#1", "by desk-b#1", "skip#1", "look 4=desk-c", "look "} << 0 << 0 << 1 << 0
            << QString();
        QTest::newRow("done here stays done")
            << QStringList{"1#1", "2#1", "look 1=desk-b"} << 1 << 0 << 0 << 0 << QString();
        QTest::newRow("taken up again")
            << QStringList{"look 3=desk-b", "1#3", "2#3"} << 1 << 0 << 0 << 0 << QString();
    }

    void counts()
    {
        QFETCH(QStringList, script);
        QFETCH(int, done);
        QFETCH(int, errors);
        QFETCH(int, skipped);
        QFETCH(int, current);
        QFETCH(QString, elsewhere);

        WritingPass pass;
        pass.begin(fiveCards(), QDateTime(QDate(2026, 3, 2), QTime(8, 30)));
        play(pass, script);
        QCOMPARE(pass.total(), 5);
        QCOMPARE(pass.done(), done);
        QCOMPARE(pass.errors(), errors);
        QCOMPARE(pass.skipped(), skipped);
        QCOMPARE(elsewhereText(pass), elsewhere);
        qsizetype others = 0;
        for (const qsizetype n : pass.elsewhere())
            others += n;
        QCOMPARE(pass.remaining(), 5 - done - errors - skipped - others);
        QCOMPARE(pass.current(), current ? quint64(100 + current) : quint64(0));
    }

    // Writing switched off: the pass keeps its list and counts, and the worker's last report for the
    // card at hand still counts. The next pass starts from nothing.
    void lifecycle()
    {
        WritingPass pass;
        QVERIFY(!pass.running());
        QCOMPARE(pass.total(), 0);
        QCOMPARE(pass.remaining(), 0);

        const QDateTime first(QDate(2026, 3, 2), QTime(8, 30));
        const QList<Thr::Card> cards = fiveCards();
        pass.begin(cards, first);
        QVERIFY(pass.running());
        QCOMPARE(pass.startedAt(), first);
        QCOMPARE(pass.cards().size(), 5);
        QCOMPARE(pass.cards().at(2).handle, cards.at(2).handle);
        QCOMPARE(pass.cards().at(2).number, cards.at(2).number);

        play(pass, {"1#1", "2#1", "1#2", "5#2"});
        pass.finish();
        QVERIFY(!pass.running());
        QCOMPARE(pass.current(), quint64(102));
        play(pass, {"skip#2"});
        QCOMPARE(pass.done(), 1);
        QCOMPARE(pass.skipped(), 1);
        QCOMPARE(pass.remaining(), 3);
        QCOMPARE(pass.current(), quint64(0));

        const QDateTime second = first.addSecs(600);
        pass.begin(cards.mid(2), second);
        QVERIFY(pass.running());
        QCOMPARE(pass.startedAt(), second);
        QCOMPARE(pass.total(), 3);
        QCOMPARE(pass.done() + pass.errors() + pass.skipped(), 0);
        // A late report of the pass before names a card this pass has not taken up.
        play(pass, {"skip#1"});
        QCOMPARE(pass.remaining(), 3);
    }
};

QTEST_GUILESS_MAIN(TstWritingPass)
#include "tst_writingpass.moc"
