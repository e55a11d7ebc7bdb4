#include "reader/proto.h"
#include "tests/support/scriptedport.h"

#include <QtTest>

#include <cstring>
#include <functional>

using Script = std::function<void(ScriptedPort &)>;
Q_DECLARE_METATYPE(Script)

using SP = ScriptedPort;

class TstProto : public QObject
{
    Q_OBJECT

private slots:
    void cmd_data();
    void cmd();
    void cmdArguments_data();
    void cmdArguments();
    void overlongAnswerIsCutAndLineStaysInStep();
    void lateBytesArePurged();
    void esc_data();
    void esc();
    void deviceThatNeverPauses();
    void stopEndsTheExchange();
};

void TstProto::cmd_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("one piece, CR LF kept")
        << Script([](SP &p) { p.expectCmd("VER").answer("00,00,01\r\n\x1a"); }) << 10
        << QByteArray("00,00,01\r\n");
    QTest::newRow("three pieces 20 ms apart") << Script([](SP &p) {
        p.expectCmd("VER").answer("99,00,", 5).answer("41,", 20).answer("1234\x1a", 20);
    }) << 13 << QByteArray("99,00,41,1234");
    QTest::newRow("pause of 99 ms still joins")
        << Script([](SP &p) { p.expectCmd("VER").answer("AB").answer("C\x1a", 99); }) << 3
        << QByteArray("ABC");
    QTest::newRow("150 ms gap drops the half answer")
        << Script([](SP &p) { p.expectCmd("VER").answer("99,00,").answer("41\x1a", 150); }) << 0
        << QByteArray();
    QTest::newRow("no answer") << Script([](SP &p) { p.expectCmd("VER").silence(); }) << 0 << QByteArray();
    QTest::newRow("first byte after 100 ms is too late")
        << Script([](SP &p) { p.expectCmd("VER").answer("A\x1a", 100); }) << 0 << QByteArray();
    QTest::newRow("SUB alone counts as no answer")
        << Script([](SP &p) { p.expectCmd("VER").answerSub(); }) << 0 << QByteArray();
    QTest::newRow("bytes after SUB dropped") << Script([](SP &p) {
        p.expectCmd("VER").answer("AB\x1a"
                                  "CD\x1a"
                                  "EF");
    }) << 2 << QByteArray("AB");
    QTest::newRow("purge fails") << Script([](SP &p) { p.failNext(SP::Purge, 1); }) << -4 << QByteArray();
    QTest::newRow("write incomplete")
        << Script([](SP &p) { p.expectCmd("VER").writeReturns(3).answer("A\x1a"); }) << -5 << QByteArray();
    QTest::newRow("write fails") << Script([](SP &p) { p.expectCmd("VER").writeReturns(-2); }) << -5
                                 << QByteArray();
    QTest::newRow("time-outs not applied on write")
        << Script([](SP &p) { p.expectCmd("VER").writeReturns(-1); }) << -5 << QByteArray();
    QTest::newRow("read fails at once")
        << Script([](SP &p) { p.expectCmd("VER").readFails(-2); }) << -6 << QByteArray();
    QTest::newRow("read fails within the answer")
        << Script([](SP &p) { p.expectCmd("VER").answer("99,").readFails(-1, 10); }) << -6 << QByteArray();
}

// One exchange of "VER" against a scripted reader: result, answer text, and the line that was sent.
void TstProto::cmd()
{
    QFETCH(Script, script);
    QFETCH(int, result);
    QFETCH(QByteArray, answer);

    ScriptedPort port;
    script(port);
    Proto proto(port);
    char buffer[1024];
    std::memset(buffer, '#', sizeof buffer);

    QCOMPARE(proto.cmd("VER", buffer, int(sizeof buffer)), result);
    QVERIFY2(port.errors().isEmpty(), qPrintable(port.errors().join('\n')));
    QCOMPARE(port.calls(SP::Purge), 1);
    if (result != -4)
        QCOMPARE(port.writes(), QList<QByteArray>{"VER\r\n"});
    if (result > 0)
        QCOMPARE(QByteArray(buffer), answer);
}

void TstProto::cmdArguments_data()
{
    QTest::addColumn<bool>("command");
    QTest::addColumn<bool>("buffer");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("result");

    QTest::newRow("no command, checked first") << false << false << 0 << -1;
    QTest::newRow("no buffer, checked before capacity") << true << false << 0 << -2;
    QTest::newRow("capacity 0") << true << true << 0 << -3;
    QTest::newRow("negative capacity") << true << true << -5 << -3;
}

// Bad arguments are refused before the port is touched.
void TstProto::cmdArguments()
{
    QFETCH(bool, command);
    QFETCH(bool, buffer);
    QFETCH(int, capacity);
    QFETCH(int, result);

    ScriptedPort port;
    Proto proto(port);
    char answer[16] = "untouched";
    QCOMPARE(proto.cmd(command ? "VER" : nullptr, buffer ? answer : nullptr, capacity), result);
    QCOMPARE(port.calls(SP::Purge) + port.calls(SP::Write) + port.calls(SP::Read), 0);
    QCOMPARE(QByteArray(answer), QByteArray("untouched"));
}

// An answer longer than the buffer is cut at capacity - 1 characters; nothing beyond the buffer is
// written, and the rest of the answer up to its SUB is read, so the next exchange gets its own answer.
void TstProto::overlongAnswerIsCutAndLineStaysInStep()
{
    ScriptedPort port;
    port.expectCmd("CREAD 4").answer("99,04,41,").answer("04,0123456789ABCDEF", 20).answer("\r\n\x1a", 20);
    port.expectCmd("VER").answer("V2\x1a");
    Proto proto(port);
    char buffer[24];
    std::memset(buffer, '#', sizeof buffer);

    QCOMPARE(proto.cmd("CREAD 4", buffer, 8), 7);
    QCOMPARE(QByteArray(buffer), QByteArray("99,04,4"));
    QCOMPARE(QByteArray(buffer + 8, 16), QByteArray(16, '#'));
    QCOMPARE(proto.cmd("VER", buffer, 8), 2);
    QCOMPARE(QByteArray(buffer), QByteArray("V2"));

    // Capacity 1 leaves room for the terminator only.
    port.expectCmd("VER").answer("V3\x1a");
    QCOMPARE(proto.cmd("VER", buffer, 1), 0);
    QCOMPARE(buffer[0], '\0');
    QVERIFY(port.atEnd());

    // A command whose line cannot be built is not sent at all.
    const QByteArray huge(5000, 'A');
    QCOMPARE(proto.cmd(huge.constData(), buffer, 8), -5);
    QCOMPARE(port.calls(SP::Write), 3);
    QVERIFY2(port.errors().isEmpty(), qPrintable(port.errors().join('\n')));
}

// Bytes that come after an exchange has ended (here the tail of a timed-out answer) are purged
// before the next command and never taken for its answer.
void TstProto::lateBytesArePurged()
{
    ScriptedPort port;
    port.expectCmd("CREAD h").answer("99,00,").answer("41,12\x1a", 150);
    port.expectCmd("CREAD h").answer("99,00,41,77\x1a");
    Proto proto(port);
    char buffer[64];
    QCOMPARE(proto.cmd("CREAD h", buffer, 64), 0);
    QCOMPARE(proto.cmd("CREAD h", buffer, 64), 11);
    QCOMPARE(QByteArray(buffer), QByteArray("99,00,41,77"));
    QVERIFY(port.atEnd());
}

void TstProto::esc_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("result");

    QTest::newRow("SUB") << Script([](SP &p) { p.expectEsc().answerSub(5); }) << 1;
    QTest::newRow("SUB then more") << Script([](SP &p) {
        p.expectEsc().answer("\x1a"
                             "XY");
    }) << 1;
    QTest::newRow("X instead of SUB") << Script([](SP &p) { p.expectEsc().answer("X\x1a"); }) << 0;
    QTest::newRow("nothing") << Script([](SP &p) { p.expectEsc().silence(); }) << 0;
    QTest::newRow("SUB too late") << Script([](SP &p) { p.expectEsc().answerSub(100); }) << 0;
    QTest::newRow("waiting bytes drained first") << Script([](SP &p) {
        // Bytes still on their way from an earlier exchange, then the reply to ESC.
        p.expectCmd("OLD").answer("junk\x1a").answer("more", 5).answer("X", 9);
        p.expectEsc().answerSub();
    }) << 1;
    QTest::newRow("drain fails") << Script([](SP &p) { p.failNext(SP::Read, -2); }) << -1;
    QTest::newRow("ESC not written") << Script([](SP &p) { p.expectEsc().writeReturns(0).answerSub(); })
                                     << -2;
    QTest::newRow("ESC write fails") << Script([](SP &p) { p.expectEsc().writeReturns(-2); }) << -2;
    QTest::newRow("reading the reply fails") << Script([](SP &p) { p.expectEsc().readFails(-2); }) << -3;
}

void TstProto::esc()
{
    QFETCH(Script, script);
    QFETCH(int, result);

    ScriptedPort port;
    script(port);
    if (QByteArray(QTest::currentDataTag()) == "waiting bytes drained first")
        port.write("OLD\r\n", 5, 1000);
    Proto proto(port);
    QCOMPARE(proto.esc(), result);
    QVERIFY2(port.errors().isEmpty(), qPrintable(port.errors().join('\n')));
    QCOMPARE(port.writes().endsWith(QByteArray("\x1b")), result != -1);
    if (result == 1)
        QVERIFY(port.atEnd());
}

// A device that sends without pause (here a line every 2 ms, for longer than the exchange limit): both
// exchanges end within the limit as "no answer" and say why; no ESC is sent into the flood.
void TstProto::deviceThatNeverPauses()
{
    auto babble = [](ScriptedPort::Step &step) {
        for (int i = 0; i < 400; ++i)
            step.answer("$GPGGA,123519,4807.038,N\r\n", 2);
    };
    ScriptedPort port;
    port.setRealTime(true);
    babble(port.expectCmd("VER"));
    Proto proto(port);
    proto.exchangeLimit = 100;
    char buffer[64];
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(proto.cmd("VER", buffer, 64), 0);
    QVERIFY(proto.flooded);
    QCOMPARE(buffer[0], '\0');
    QVERIFY2(timer.elapsed() < 700, qPrintable(QString::number(timer.elapsed())));

    ScriptedPort line;
    line.setRealTime(true);
    babble(line.expectCmd("OLD"));
    line.write("OLD\r\n", 5, 1000);
    Proto esc(line);
    esc.exchangeLimit = 100;
    timer.restart();
    QCOMPARE(esc.esc(), 0);
    QVERIFY(esc.flooded);
    QVERIFY2(timer.elapsed() < 700, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(line.writes(), QList<QByteArray>{"OLD\r\n"});
}

// Once the flag it was given is cleared, an exchange still receiving ends at the next piece without
// the end of the answer; an answer that is complete is still taken.
void TstProto::stopEndsTheExchange()
{
    std::atomic<bool> going{false};
    ScriptedPort port;
    port.expectCmd("CREAD h").answer("99,00,").answer("41,12\x1a", 20);
    port.expectCmd("VER").answer("V2\x1a", 20);
    Proto proto(port);
    proto.keepGoing = &going;
    char buffer[64];
    QCOMPARE(proto.cmd("CREAD h", buffer, 64), 0);
    QVERIFY(!proto.flooded);
    QCOMPARE(proto.cmd("VER", buffer, 64), 2);
    QCOMPARE(QByteArray(buffer), QByteArray("V2"));
}

QTEST_GUILESS_MAIN(TstProto)
#include "tst_proto.moc"
