// The window connected to a device that is no reader and sends without end (a GPS receiver, a scale, a
// wrong adapter): disconnecting and closing the window stay prompt, and the log says why no reader came.

#include <QtTest>

#include <memory>

#include "tests/support/babbler.h"
#include "tests/support/debugcollector.h"
#include "tests/support/guitest.h"
#include "writer/main.h"

class TstForeignDevice : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void init() { freshSettings(tmp.filePath(QStringLiteral("kestodesk.cfg"))); }

    void disconnectAndClose_data();
    void disconnectAndClose();
};

void TstForeignDevice::disconnectAndClose_data()
{
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<QString>("why");
    QTest::newRow("a line every 2 ms")
        << 2 << QStringLiteral("the device on %1 sends without pause: not a reader?");
    QTest::newRow("a line every 50 ms") << 50 << QStringLiteral("no reader answers on %1");
}

void TstForeignDevice::disconnectAndClose()
{
    QFETCH(int, periodMs);
    QFETCH(QString, why);
    Babbler device(periodMs);
    QVERIFY(device.start());
    auto w = std::make_unique<Main>();
    w->cmbPort.setEditText(device.path());

    // Connected long enough for the worker to have found what the device is: a line sent without pause
    // for longer than an exchange may take, or an ESC sent and not answered.
    DebugCollector debug;
    auto connectAndWait = [&] {
        debug.clear();
        const long heard = device.received();
        w->btnPort.click();
        QVERIFY(w->btnPort.isChecked());
        if (periodMs < 10)
            QTRY_VERIFY_WITH_TIMEOUT(debug.contains("Thr::run() ERR the device sends without pause"), 20000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(device.received() > heard, 10000);
        QVERIFY(w->thr.isRunning());
    };
    connectAndWait();
    QElapsedTimer timer;
    timer.start();
    w->btnPort.click();
    const qint64 disconnectMs = timer.elapsed();
    QVERIFY(!w->btnPort.isChecked());
    QVERIFY(!w->thr.isRunning());
    QVERIFY(w->cmbPort.isEnabled());
    const QStringList log = logLines(w->logBox());
    QCOMPARE(log.mid(log.size() - 2), (QStringList{"waiting for device...", why.arg(device.path())}));

    connectAndWait();
    timer.restart();
    w->close();
    w.reset();
    const qint64 closeMs = timer.elapsed();
    qInfo("disconnect %lld ms, close %lld ms", disconnectMs, closeMs);
    QVERIFY2(disconnectMs < 1500, qPrintable(QStringLiteral("disconnect took %1 ms").arg(disconnectMs)));
    QVERIFY2(closeMs < 1500, qPrintable(QStringLiteral("close took %1 ms").arg(closeMs)));
}

QTEST_MAIN(TstForeignDevice)
#include "tst_foreigndevice.moc"
