#include "reader/comport.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

namespace {
// A pseudo-terminal pair: the test holds the master; ComPort opens the slave by its path.
struct Pty
{
    int master = -1;
    QString slave;

    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(ptsname(master));
    }
    ~Pty() { closeMaster(); }
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    bool send(const QByteArray &bytes) const
    {
        return ::write(master, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    // What the port sent, waiting up to timeoutMs for the first byte.
    QByteArray receive(int timeoutMs = 2000) const
    {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return QByteArray();
        char buf[256];
        const ssize_t n = ::read(master, buf, sizeof buf);
        return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
    }
};

// Bytes waiting in the device, not yet taken in by QSerialPort.
qint64 waiting(const ComPort &port)
{
    int n = -1;
    ioctl(int(port.handle->handle()), FIONREAD, &n);
    return n;
}
} // namespace

class TstComPort : public QObject
{
    Q_OBJECT

private slots:
    void openFailures();
    void openSetsRawModeAndLocks();
    void openWhileOpen();
    void setSpeedReturnsPreviousSpeed();
    void writeAndRead();
    void readTimesOut();
    void readReturnsWhenFirstByteArrives();
    void purgeDiscardsInput();
    void farEndClosing();
    void farEndClosingDuringRead();
    void usedFromWorkerThread();
    void closedPort();
};

void TstComPort::openFailures()
{
    ComPort port;
    QCOMPARE(port.open("ttyKestoDoesNotExist"), -2);
    QVERIFY(!port.handle);
    QCOMPARE(port.close(), 0);
    QCOMPARE(port.open(""), -2);
    QCOMPARE(port.open(QString(100000, 'A')), -2);
    QCOMPARE(port.open("/dev/null"), -2); // not a terminal
}

// The reader simulator leaves the line settings alone, so raw mode has to come from us.
void TstComPort::openSetsRawModeAndLocks()
{
    Pty pty;
    QVERIFY(!pty.slave.isEmpty());
    // Start from a cooked line, as a fresh terminal is.
    termios t{};
    QCOMPARE(tcgetattr(pty.master, &t), 0);
    t.c_lflag |= ICANON | ECHO | ISIG;
    t.c_iflag |= ICRNL | IXON;
    t.c_oflag |= OPOST | ONLCR;
    QCOMPARE(tcsetattr(pty.master, TCSANOW, &t), 0);

    ComPort port;
    QCOMPARE(port.open(pty.slave), 0);
    QCOMPARE(tcgetattr(int(port.handle->handle()), &t), 0);
    QCOMPARE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
    QCOMPARE(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP), tcflag_t(0));
    QCOMPARE(t.c_oflag & OPOST, tcflag_t(0));

    // Exclusive: nobody else gets the port while we hold it.
    ComPort other;
    QCOMPARE(other.open(pty.slave), -2);
    QCOMPARE(port.close(), 0);
    QCOMPARE(other.open(pty.slave), 0);
}

// Opening again closes the first device, which is then free for others.
void TstComPort::openWhileOpen()
{
    Pty first, second;
    ComPort port;
    QCOMPARE(port.open(first.slave), 0);
    QCOMPARE(port.open(second.slave), 0);
    QVERIFY(port.handle);
    ComPort other;
    QCOMPARE(other.open(first.slave), 0);
    // A failed open leaves the port closed.
    QCOMPARE(port.open("ttyKestoDoesNotExist"), -2);
    QVERIFY(!port.handle);
    QCOMPARE(other.open(second.slave), 0);
}

void TstComPort::setSpeedReturnsPreviousSpeed()
{
    Pty pty;
    ComPort port;
    QCOMPARE(port.open(pty.slave), 0);
    QCOMPARE(port.setSpeed(9600), 9600);
    QCOMPARE(port.setSpeed(19200), 9600);
    QCOMPARE(port.setSpeed(19200), 19200);
    QCOMPARE(port.speed(), 19200);
    termios t{};
    QCOMPARE(tcgetattr(int(port.handle->handle()), &t), 0);
    QCOMPARE(cfgetospeed(&t), speed_t(B19200));
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(t.c_cflag & CRTSCTS, tcflag_t(0));
    QCOMPARE(t.c_iflag & (IXON | IXOFF), tcflag_t(0));
}

// Bytes pass unchanged both ways (CR and LF are not translated, nothing is echoed).
void TstComPort::writeAndRead()
{
    Pty pty;
    ComPort port;
    QCOMPARE(port.open(pty.slave), 0);
    QCOMPARE(port.setSpeed(19200), 9600);
    QCOMPARE(port.write("VER\r\n", 5, 1000), 5);
    QCOMPARE(pty.receive(), QByteArray("VER\r\n"));
    QCOMPARE(port.write("\n", 1, 1000), 1);
    QCOMPARE(pty.receive(), QByteArray("\n"));

    QVERIFY(pty.send("00,00,01\r\n\x1a"));
    char buf[4096];
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(port.read(buf, sizeof buf, 1000), 11);
    QVERIFY(timer.elapsed() < 500);
    QCOMPARE(QByteArray(buf, 11), QByteArray("00,00,01\r\n\x1a"));
    QCOMPARE(pty.receive(50), QByteArray()); // no echo

    // The capacity is respected; the rest stays for the next read.
    QVERIFY(pty.send("12345"));
    QCOMPARE(port.read(buf, 2, 1000), 2);
    QCOMPARE(port.read(buf + 2, 4096, 1000), 3);
    QCOMPARE(QByteArray(buf, 5), QByteArray("12345"));
    QCOMPARE(port.writeTimeout, 1000u);
    QCOMPARE(port.readTimeout, 1000u);
}

void TstComPort::readTimesOut()
{
    Pty pty;
    ComPort port;
    QCOMPARE(port.open(pty.slave), 0);
    char buf[16];
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(port.read(buf, sizeof buf, 100), 0);
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed >= 90 && elapsed < 5000, QByteArray::number(elapsed));
    QCOMPARE(port.read(buf, sizeof buf, 0), 0);
}

// A long time-out does not delay a read once the first byte is there.
void TstComPort::readReturnsWhenFirstByteArrives()
{
    Pty pty;
    ComPort port;
    QCOMPARE(port.open(pty.slave), 0);
    std::thread sender([&pty] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pty.send("\x1a");
    });
    char buf[16];
    QElapsedTimer timer;
    timer.start();
    const int n = port.read(buf, sizeof buf, 20000);
    const qint64 elapsed = timer.elapsed();
    sender.join();
    QCOMPARE(n, 1);
    QCOMPARE(buf[0], '\x1a');
    QVERIFY2(elapsed < 10000, QByteArray::number(elapsed));
}

// purge drops the bytes waiting in the device and the ones Qt has already taken in.
void TstComPort::purgeDiscardsInput()
{
    Pty pty;
    ComPort port;
    QCOMPARE(port.open(pty.slave), 0);
    char buf[64];
    QVERIFY(pty.send("12345"));
    QCOMPARE(port.read(buf, 2, 1000), 2); // the other 3 now wait inside QSerialPort
    QVERIFY(pty.send("6789"));
    // Wait until all of it is in; QTRY's event processing may let QSerialPort take some in itself.
    QTRY_COMPARE(waiting(port) + port.handle->bytesAvailable(), 7);
    QCOMPARE(port.purge(), 0);
    QCOMPARE(port.read(buf, sizeof buf, 50), 0);
    QVERIFY(pty.send("A"));
    QCOMPARE(port.read(buf, sizeof buf, 1000), 1);
    QCOMPARE(buf[0], 'A');
}

// When the other end goes away, read and write fail at once, every time, without hanging.
void TstComPort::farEndClosing()
{
    Pty pty;
    ComPort port;
    QCOMPARE(port.open(pty.slave), 0);
    QCOMPARE(port.setSpeed(19200), 9600);
    pty.closeMaster();
    char buf[64];
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(port.read(buf, sizeof buf, 3000), -2);
        QCOMPARE(port.write("VER\r\n", 5, 3000), -2);
    }
    QVERIFY2(timer.elapsed() < 3000, QByteArray::number(timer.elapsed()));
    QCOMPARE(port.close(), 0);
}

// A read that is already waiting when the other end goes away ends at once, too.
void TstComPort::farEndClosingDuringRead()
{
    Pty pty;
    ComPort port;
    QCOMPARE(port.open(pty.slave), 0);
    std::thread closer([&pty] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pty.closeMaster();
    });
    char buf[64];
    QElapsedTimer timer;
    timer.start();
    const int n = port.read(buf, sizeof buf, 20000);
    const qint64 elapsed = timer.elapsed();
    closer.join();
    QCOMPARE(n, -2);
    QVERIFY2(elapsed < 10000, QByteArray::number(elapsed));
}

// The worker opens, uses and closes the port in its own thread; that must work without a warning.
void TstComPort::usedFromWorkerThread()
{
    QTest::failOnWarning(QRegularExpression(".*"));
    Pty pty;
    ComPort port;
    int opened = 1, speed = 0, written = 0, got = 0, closed = 1;
    char buf[64] = {};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        opened = port.open(pty.slave);
        speed = port.setSpeed(19200);
        written = port.write("VER\r\n", 5, 1000);
        got = port.read(buf, sizeof buf, 10000);
        closed = port.close();
    }));
    worker->start();
    QCOMPARE(pty.receive(10000), QByteArray("VER\r\n"));
    QVERIFY(pty.send("V1\x1a"));
    QVERIFY(worker->wait(20000));
    QCOMPARE(opened, 0);
    QCOMPARE(speed, 9600);
    QCOMPARE(written, 5);
    QCOMPARE(got, 3);
    QCOMPARE(QByteArray(buf), QByteArray("V1\x1a"));
    QCOMPARE(closed, 0);
}

void TstComPort::closedPort()
{
    ComPort port;
    char buf[4];
    QCOMPARE(port.speed(), -1);
    QCOMPARE(port.setSpeed(19200), -1);
    QVERIFY(port.read(buf, 4, 10) < 0);
    QVERIFY(port.write("A", 1, 10) < 0);
    QCOMPARE(port.purge(), 1);
    QCOMPARE(port.sendBreak(1), -1);
}

QTEST_GUILESS_MAIN(TstComPort)
#include "tst_comport.moc"
