// The operator's prompt and progress line over a scripted course of worker events: what the window
// does (connect, writing on and off, the list changed) and what the worker reports, one step after
// the other, each with the prompt, its tone and the progress line that must follow.

#include <QtTest>

#include <functional>

#include "worker/events.h"
#include "writer/carditem.h"
#include "writer/lvw.h"
#include "writer/main.h"

namespace {

using Tone = NextStepPrompt::Tone;

qint64 now = 0;
qint64 fakeClock()
{
    return now;
}

// The window with four numbers (0000000 000n 2) in its list; the worker's events are sent to it, so
// they take the window's own way to the pass, the list and the board. Writing is switched on and off as
// the Start button does it once connected (the tests do not connect).
struct Rig
{
    Main w;
    QList<quint64> handles;

    Rig()
    {
        w.board.clock = &fakeClock;
        for (int n = 1; n <= 4; ++n)
            handles
                << (new CardItem(&w.lv, "0000000", QStringLiteral("000%1").arg(n), "", "2", ""))->handle();
        w.updateListButtons();
    }
    PassBoard &board() { return w.board; }
    void startWriting()
    {
        w.pass.begin(w.cardSnapshot(), QDateTime::currentDateTime());
        w.board.writing(true);
    }
    void stopWriting()
    {
        w.pass.finish();
        w.board.writing(false);
    }
    // Card n (1 to 4) reports a status; a card done tells what it is.
    void card(int n, int status, bool refusesWrites = false)
    {
        CardEvent e(status, handles.at(n - 1));
        e.refusesWrites = refusesWrites;
        if (status == cardDone) {
            e.kind = CardKind::Hitag2;
            e.serial = 0x100 + n;
        }
        event(e);
    }
    void skip(int n) { event(ValEvent(evtSkip, handles.at(n - 1))); }
    void event(QEvent &&e) { event(e); }
    void event(QEvent &e) { QCoreApplication::sendEvent(&w, &e); }
    // The Delete button on the list's first item.
    void deleteFirst()
    {
        w.lv.clearSelection();
        w.lv.topLevelItem(0)->setSelected(true);
        w.btnDel_clicked();
    }
};

struct Step
{
    const char *what;
    qint64 at; // the clock's time, ms
    std::function<void(Rig &)> act;
    QString prompt;
    Tone tone;
    QString progress;
};

} // namespace

class TstPassBoard : public QObject
{
    Q_OBJECT

private slots:
    void course()
    {
        const QString locked =
            QStringLiteral("Card refused \u2014 change card: card is locked (write-protected)");
        const QString online = QStringLiteral("Reader online: readersim 1.0");
        const QList<Step> steps = {
            {"a list, not connected", 0, [](Rig &) {}, "Not connected", Tone::Idle, "0 of 4 done"},
            {"connecting", 0, [](Rig &r) { r.board().connecting(QStringLiteral("/dev/ttyUSB0")); },
             "Waiting for the reader on /dev/ttyUSB0", Tone::Idle, "0 of 4 done"},
            {"port open", 0, [](Rig &r) { r.event(ValEvent(evtDevWait)); },
             "Waiting for the reader on /dev/ttyUSB0", Tone::Idle, "0 of 4 done"},
            {"reader online", 0,
             [](Rig &r) { r.event(ValEvent(evtDevOnline, QStringLiteral("readersim 1.0"))); }, online,
             Tone::Idle, "0 of 4 done"},
            {"Start", 0, [](Rig &r) { r.startWriting(); }, online, Tone::Idle, "0 of 4 done"},
            {"first card taken up", 0, [](Rig &r) { r.card(1, cardStarted); }, "Writing 0000000 0001 2 ...",
             Tone::Busy, "0 of 4 done"},
            {"no card", 0, [](Rig &r) { r.card(1, cardWait); }, "Lay the next card", Tone::Lay,
             "0 of 4 done"},
            {"first done", 10000, [](Rig &r) { r.card(1, cardDone); }, "Take the card away", Tone::TakeAway,
             "1 of 4 done"},
            // The card just done still lies on the reader while the next one is taken up.
            {"second taken up", 10000, [](Rig &r) { r.card(2, cardStarted); }, "Take the card away",
             Tone::TakeAway, "1 of 4 done"},
            {"same card again", 10300, [](Rig &r) { r.card(2, cardChange); }, "Take the card away",
             Tone::TakeAway, "1 of 4 done"},
            {"card gone", 12000, [](Rig &r) { r.card(2, cardOut); }, "Lay the next card", Tone::Lay,
             "1 of 4 done"},
            {"second done", 40000, [](Rig &r) { r.card(2, cardDone); }, "Take the card away", Tone::TakeAway,
             "2 of 4 done \u00B7 2.0 cards/min \u00B7 about 1 min left"},
            {"third taken up", 40000, [](Rig &r) { r.card(3, cardStarted); }, "Take the card away",
             Tone::TakeAway, "2 of 4 done \u00B7 2.0 cards/min \u00B7 about 1 min left"},
            {"third refuses its pages", 45000, [](Rig &r) { r.card(3, cardPageErr, true); }, locked,
             Tone::Trouble, "2 of 4 done \u00B7 2.0 cards/min \u00B7 about 1 min left"},
            {"third skipped", 46000, [](Rig &r) { r.skip(3); }, locked, Tone::Trouble,
             "2 of 4 done \u00B7 1 error \u00B7 2.0 cards/min \u00B7 less than a minute left"},
            {"fourth taken up, the locked card still there", 46000, [](Rig &r) { r.card(4, cardStarted); },
             locked, Tone::Trouble,
             "2 of 4 done \u00B7 1 error \u00B7 2.0 cards/min \u00B7 less than a minute left"},
            {"one time-out", 50000, [](Rig &r) { r.event(MsgEvent(msgInfo, QStringLiteral("TIMEOUT"))); },
             locked, Tone::Trouble,
             "2 of 4 done \u00B7 1 error \u00B7 2.0 cards/min \u00B7 less than a minute left"},
            {"a second one soon after", 51000,
             [](Rig &r) { r.event(MsgEvent(msgInfo, QStringLiteral("TIMEOUT"))); }, "Reader not answering",
             Tone::Trouble, "2 of 4 done \u00B7 1 error \u00B7 2.0 cards/min \u00B7 less than a minute left"},
            {"quiet again", 55000, [](Rig &r) { r.board().refresh(); }, locked, Tone::Trouble,
             "2 of 4 done \u00B7 1 error \u00B7 2.0 cards/min \u00B7 less than a minute left"},
            {"a card number is no time-out", 56000,
             [](Rig &r) { r.event(MsgEvent(msgInfo, QStringLiteral("000000000042..."))); }, locked,
             Tone::Trouble, "2 of 4 done \u00B7 1 error \u00B7 2.0 cards/min \u00B7 less than a minute left"},
            {"fourth: no card", 56000, [](Rig &r) { r.card(4, cardWait); }, "Lay the next card", Tone::Lay,
             "2 of 4 done \u00B7 1 error \u00B7 2.0 cards/min \u00B7 less than a minute left"},
            {"fourth skipped", 60000, [](Rig &r) { r.skip(4); }, "Lay the next card", Tone::Lay,
             "2 of 4 done \u00B7 1 error \u00B7 1 skipped \u00B7 2.0 cards/min"},
            {"pass over", 60000, [](Rig &r) { r.stopWriting(); }, online, Tone::Idle,
             "2 of 4 done \u00B7 1 error \u00B7 1 skipped \u00B7 2.0 cards/min"},
            // The list changed: it counts its numbers that cards hold (as for a batch restored).
            {"a number deleted", 60000, [](Rig &r) { r.deleteFirst(); }, online, Tone::Idle, "1 of 3 done"},
            {"the next pass", 70000, [](Rig &r) { r.startWriting(); }, online, Tone::Idle, "0 of 3 done"},
            // Rate and time left come from this pass only.
            {"its first done", 80000,
             [](Rig &r) {
                 r.card(2, cardStarted);
                 r.card(2, cardDone);
             },
             "Take the card away", Tone::TakeAway, "1 of 3 done"},
            {"no reader answers", 90000, [](Rig &r) { r.event(ReasonEvent(reasonNoReaderYet, "x")); },
             "Reader not answering", Tone::Trouble, "1 of 3 done"},
            {"online again", 91000, [](Rig &r) { r.event(ValEvent(evtDevOnline, QStringLiteral(" V2 "))); },
             "Take the card away", Tone::TakeAway, "1 of 3 done"},
            {"the port fails", 91500, [](Rig &r) { r.event(ValEvent(evtPortErr)); },
             "Reader lost \u2014 pass stopped", Tone::Trouble, "1 of 3 done"},
            // Why the pass stopped stays until the next Start or connection.
            {"run ended", 92000, [](Rig &r) { r.event(QEvent(eventType(evtEnd))); },
             "Reader lost \u2014 pass stopped", Tone::Trouble, "1 of 3 done"},
            {"list emptied", 92000,
             [](Rig &r) {
                 r.stopWriting();
                 r.w.lv.clear();
                 r.w.updateListButtons();
             },
             "Reader lost \u2014 pass stopped", Tone::Trouble, ""},
            {"connecting again", 93000, [](Rig &r) { r.board().connecting(QStringLiteral("/dev/ttyUSB0")); },
             "Waiting for the reader on /dev/ttyUSB0", Tone::Idle, ""},
        };

        Rig rig;
        for (const Step &step : steps) {
            now = step.at;
            step.act(rig);
            const NextStepPrompt::Prompt shown = rig.board().prompt.current(now);
            QVERIFY2(
                rig.board().lblPrompt.text() == step.prompt,
                qPrintable(QStringLiteral("%1: prompt \"%2\"").arg(step.what, rig.board().lblPrompt.text())));
            QVERIFY2(shown.tone == step.tone, step.what);
            QVERIFY2(
                rig.board().lblProgress.text() == step.progress,
                qPrintable(
                    QStringLiteral("%1: progress \"%2\"").arg(step.what, rig.board().lblProgress.text())));
            // The bar: the cards handled (done, failed, skipped) of all that the line counts.
            static const QRegularExpression counts(QStringLiteral("^(\\d+) of (\\d+) done"));
            const QRegularExpressionMatch m = counts.match(step.progress);
            if (m.hasMatch()) {
                QVERIFY2(rig.board().pbPass.maximum() == m.captured(2).toInt(), step.what);
                // Errors and skipped cards as the line itself names them.
                static const QRegularExpression named(QStringLiteral("(\\d+) (?:error|errors|skipped)\\b"));
                int handled = m.captured(1).toInt();
                for (auto it = named.globalMatch(step.progress); it.hasNext();)
                    handled += it.next().captured(1).toInt();
                QVERIFY2(rig.board().pbPass.value() == handled, step.what);
            }
        }
    }

    // The rate follows the latest cards, not the whole pass.
    void rateWindow()
    {
        PassProgress p;
        QVERIFY(!p.cardsPerMinute());
        p.cardDone(0);
        QVERIFY(!p.cardsPerMinute());
        p.cardDone(0);
        QVERIFY(!p.cardsPerMinute()); // no time between them
        // A long break, then a card every 6 s: once the break has left the window, 10 cards/min.
        p.begin();
        p.cardDone(0);
        for (int i = 1; i <= PassProgress::window; ++i)
            p.cardDone(600000 + i * 6000);
        QVERIFY(p.cardsPerMinute());
        QCOMPARE(*p.cardsPerMinute(), 10.0);
        QCOMPARE(PassProgress::timeLeft(125.4), QStringLiteral("about 2 h 5 min left"));
        // The time left only while cards are being written; other desks' numbers are not left.
        PassProgress::Counts c{.done = 2,
                               .errors = 0,
                               .skipped = 0,
                               .total = 10,
                               .others = {{"desk2", 4}},
                               .perMinute = 2.0,
                               .writing = true};
        QCOMPARE(
            PassProgress::line(c),
            QStringLiteral("2 of 10 done \u00B7 4 by desk2 \u00B7 2.0 cards/min \u00B7 about 2 min left"));
        c.writing = false;
        QCOMPARE(PassProgress::line(c),
                 QStringLiteral("2 of 10 done \u00B7 4 by desk2 \u00B7 2.0 cards/min"));
    }
};

QTEST_MAIN(TstPassBoard)
#include "tst_passboard.moc"
