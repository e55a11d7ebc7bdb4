// The line tap: the ring that keeps the latest exchanges for the line monitor, and what the protocol
// tells it (bytes as they went over the line, or no answer), or nothing while no tap is set.

#include <QtTest>

#include "reader/linering.h"
#include "reader/proto.h"
#include "tests/support/scriptedport.h"

using SP = ScriptedPort;
using Outcome = LineExchange::Outcome;

// Three tests: the ring on its own, the protocol writing into it through its tap, and the tap set
// for only part of a run.
class TstLineTap : public QObject
{
    Q_OBJECT

private slots:
    void ringKeepsTheLatestInOrder();
    void protocolTellsEachExchange();
    void unsetTapRecordsNothing();
};

namespace {

// Records one exchange whose command is the decimal text of i and whose time is 1000 + i, so every
// kept entry can be traced back to its i. The command buffer is gone once this returns, so the
// later checks rely on exchange keeping its own copy of the bytes.
void record(LineRing &ring, int i)
{
    const QByteArray command = QByteArray::number(i);
    LineExchange e;
    e.msecsSinceEpoch = 1000 + i;
    e.command = command.constData();
    e.commandLength = int(command.size());
    ring.exchange(e);
}

} // namespace

void TstLineTap::ringKeepsTheLatestInOrder()
{
    LineRing ring;
    QVERIFY(ring.since(0).isEmpty());
    // Five more than the ring holds, so it wraps and exactly the five oldest must be dropped.
    const int total = LineRing::capacity + 5;
    for (int i = 1; i <= total; ++i)
        record(ring, i);
    // Sequences count from 1, one per exchange, so after capacity + 5 records the newest is
    // capacity + 5.
    QCOMPARE(ring.newest(), quint64(total));

    const QList<LineRing::Entry> kept = ring.since(0);
    QCOMPARE(kept.size(), LineRing::capacity);
    for (int k = 0; k < kept.size(); ++k) {
        // Sequence equals i: with capacity + 5 records, sequences 1 to 5 are overwritten and the
        // first kept is 6.
        const int i = 6 + k; // the five oldest are gone
        QCOMPARE(kept[k].sequence, quint64(i));
        QCOMPARE(kept[k].command, QByteArray::number(i));
        QCOMPARE(kept[k].msecsSinceEpoch, qint64(1000 + i));
    }
    // Only what came after a given entry.
    const QList<LineRing::Entry> tail = ring.since(quint64(total - 2));
    // since(n) gives the entries after n: since(total - 2) yields total - 1 and total.
    QCOMPARE(tail.size(), 2);
    QCOMPARE(tail[0].sequence, quint64(total - 1));
    QCOMPARE(tail[1].command, QByteArray::number(total));
    QVERIFY(ring.since(quint64(total)).isEmpty());
}

void TstLineTap::protocolTellsEachExchange()
{
    ScriptedPort port;
    // Five exchanges in order: an answer ended by 0x1a, silence, an escape answered with SUB, a
    // silent escape, and a failed write.
    port.expectCmd("VER").answer("V1.0\r\n\x1a");
    port.expectCmd("CATR").silence();
    port.expectEsc().answerSub();
    port.expectEsc().silence();
    port.expectCmd("LED 3").writeReturns(-2);
    Proto proto(port);
    LineRing ring;
    proto.tap = &ring;

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    char answer[64];
    // The 6 counts "V1.0\r\n" without the closing 0x1a, while the tap still records all seven
    // bytes.
    QCOMPARE(proto.cmd("VER", answer, int(sizeof answer)), 6);
    QCOMPARE(proto.cmd("CATR", answer, int(sizeof answer)), 0);
    QCOMPARE(proto.esc(), 1);
    QCOMPARE(proto.esc(), 0);
    // A write returning -2 makes cmd give -5, which the tap records as Failed.
    QCOMPARE(proto.cmd("LED 3", answer, int(sizeof answer)), -5);
    // Refused before anything is sent: no exchange.
    QCOMPARE(proto.cmd(nullptr, answer, int(sizeof answer)), -1);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(port.errors().isEmpty(), qPrintable(port.errors().join('\n')));

    struct Seen
    {
        QByteArray command, answer;
        Outcome outcome;
    };
    // Commands appear as they went over the line: CR LF added to each text command, the escape as
    // the single byte 0x1b.
    const QList<Seen> expected{
        {"VER\r\n", "V1.0\r\n\x1a", Outcome::Answered},
        {"CATR\r\n", "", Outcome::NoAnswer},
        {"\x1b", "\x1a", Outcome::Answered},
        {"\x1b", "", Outcome::NoAnswer},
        {"LED 3\r\n", "", Outcome::Failed},
    };
    const QList<LineRing::Entry> entries = ring.since(0);
    QCOMPARE(entries.size(), expected.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].command, expected[i].command);
        QCOMPARE(entries[i].answer, expected[i].answer);
        QCOMPARE(entries[i].outcome, expected[i].outcome);
        QVERIFY(entries[i].msecsSinceEpoch >= before && entries[i].msecsSinceEpoch <= after);
    }
}

void TstLineTap::unsetTapRecordsNothing()
{
    ScriptedPort port;
    port.expectCmd("VER").answer("V1.0\r\n\x1a");
    port.expectEsc().answerSub();
    port.expectCmd("VER").answer("V1.0\r\n\x1a");
    Proto proto(port);
    LineRing ring;
    char answer[64];
    QCOMPARE(proto.cmd("VER", answer, int(sizeof answer)), 6);
    // Set and taken back again: the monitor was opened and closed.
    proto.tap = &ring;
    QCOMPARE(proto.esc(), 1);
    proto.tap = nullptr;
    QCOMPARE(proto.cmd("VER", answer, int(sizeof answer)), 6);
    const QList<LineRing::Entry> entries = ring.since(0);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].command, QByteArray("\x1b"));
}

QTEST_MAIN(TstLineTap)
#include "tst_linetap.moc"
