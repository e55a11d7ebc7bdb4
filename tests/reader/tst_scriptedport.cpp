// The scripted port is the ground many worker tests stand on; these check the parts of it that the
// protocol tests do not reach.
#include "tests/support/scriptedport.h"

#include <QThread>
#include <QtTest>

using SP = ScriptedPort;

class TstScriptedPort : public QObject
{
    Q_OBJECT

private slots:
    void unexpectedWriteIsReportedAndBreaksThePort();
    void writeAfterTheLastStep();
    void silentEnd();
    void piecesAndTimeOuts();
    void injectedFailures();
    void usedFromAnotherThread();
};

void TstScriptedPort::unexpectedWriteIsReportedAndBreaksThePort()
{
    ScriptedPort port;
    port.expectEsc().answerSub();
    port.expectCmd("VER").answer("V1\x1a");
    port.expectCmd("CREAD h").answer("99\x1a");
    char buf[16];
    QCOMPARE(port.write("\x1b", 1, 1000), 1);
    QCOMPARE(port.read(buf, 16, 100), 1);
    QCOMPARE(port.write("CREAD h\r\n", 9, 1000), -2);
    QCOMPARE(port.errors(), QStringList{"write 2: \"CREAD h<CR><LF>\", but step 2 expects \"VER<CR><LF>\""});
    QVERIFY(port.broken());
    // Everything after that fails, so a loop under test stops.
    QCOMPARE(port.write("VER\r\n", 5, 1000), -2);
    QCOMPARE(port.read(buf, 16, 100), -2);
    QCOMPARE(port.stepsLeft(), 2);
    QCOMPARE(port.written(), QByteArray("\x1b"
                                        "CREAD h\r\nVER\r\n"));
}

void TstScriptedPort::writeAfterTheLastStep()
{
    ScriptedPort port;
    port.expectAny().silence();
    QCOMPARE(port.write("X", 1, 1000), 1);
    QVERIFY(port.atEnd());
    QCOMPARE(port.write("\x1b", 1, 1000), -2);
    QCOMPARE(port.errors(), QStringList{"write 2: \"<ESC>\" after the last step"});
}

void TstScriptedPort::silentEnd()
{
    ScriptedPort port;
    port.setSilentEnd(true);
    port.expectEsc().answerSub();
    char buf[16];
    QCOMPARE(port.write("\x1b", 1, 1000), 1);
    QCOMPARE(port.read(buf, 16, 100), 1);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(port.write("\x1b", 1, 1000), 1);
        QCOMPARE(port.read(buf, 16, 100), 0);
    }
    QVERIFY(port.errors().isEmpty());
    QCOMPARE(port.calls(SP::Read), 4);
    QCOMPARE(port.virtualMs(), 300ull);
}

// Pieces that arrive together are read together, as far as the capacity goes; a pause that a read's
// time-out does not cover makes it time out, and the piece comes later.
void TstScriptedPort::piecesAndTimeOuts()
{
    ScriptedPort port;
    port.expectCmd("A").answer("12").answer("345").answer("6", 30).answer("7", 150);
    char buf[16];
    QCOMPARE(port.write("A\r\n", 3, 1000), 3);
    QCOMPARE(port.read(buf, 4, 100), 4);
    QCOMPARE(QByteArray(buf, 4), QByteArray("1234"));
    QCOMPARE(port.read(buf, 16, 100), 1);
    QCOMPARE(buf[0], '5');
    QCOMPARE(port.read(buf, 16, 30), 0); // the 30 ms pause is not shorter than 30 ms
    QCOMPARE(port.read(buf, 16, 10), 1);
    QCOMPARE(buf[0], '6');
    QCOMPARE(port.read(buf, 16, 100), 0);
    QCOMPARE(port.read(buf, 16, 100), 1); // 50 ms were left of the 150
    QCOMPARE(buf[0], '7');
    QVERIFY(port.atEnd());
    QCOMPARE(port.virtualMs(), 30ull + 100 + 50);
}

void TstScriptedPort::injectedFailures()
{
    ScriptedPort port;
    port.failNext(SP::Open, -2);
    port.failNext(SP::SetSpeed, -1);
    port.expectAny().answer("X");
    port.failNext(SP::Purge, 1);
    QCOMPARE(port.open("COM1"), -2);
    QCOMPARE(port.open("COM1"), 0);
    QCOMPARE(port.setSpeed(19200), -1);
    QCOMPARE(port.setSpeed(19200), 9600);
    QCOMPARE(port.setSpeed(19200), 19200);
    QCOMPARE(port.write("Y", 1, 10), 1);
    QCOMPARE(port.purge(), 1); // the failing purge keeps the answer
    char buf[4];
    QCOMPARE(port.read(buf, 4, 10), 1);
    QCOMPARE(port.purge(), 0);
    port.failAlways(SP::Close, -1);
    QCOMPARE(port.close(), -1);
    QCOMPARE(port.close(), -1);
    port.failAlways(SP::Close);
    QCOMPARE(port.close(), 0);
    QCOMPARE(port.opened(), (QStringList{"COM1", "COM1"}));
    QVERIFY(port.atEnd());
    QVERIFY(port.errors().isEmpty());
}

// A worker thread plays the script while the test thread watches.
void TstScriptedPort::usedFromAnotherThread()
{
    ScriptedPort port;
    for (int i = 0; i < 200; ++i)
        port.expectEsc().answerSub();
    port.setSilentEnd(true);
    std::unique_ptr<QThread> thread(QThread::create([&port] {
        char buf[8];
        for (int i = 0; i < 250; ++i) {
            port.write("\x1b", 1, 1000);
            port.read(buf, 8, 10);
        }
    }));
    thread->start();
    QTRY_VERIFY(port.atEnd());
    QVERIFY(thread->wait(10000));
    QCOMPARE(port.calls(SP::Write), 250);
    QVERIFY(port.errors().isEmpty());
}

QTEST_GUILESS_MAIN(TstScriptedPort)
#include "tst_scriptedport.moc"
