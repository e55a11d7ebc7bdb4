/*
 * Checks that PortNames::devicePath and PortNames::offeredName agree: each row's name maps to a
 * device path, the device maps back to the name under which it is offered, and that offered name
 * maps to the same device again. Rows cover COM names, ttyS names, USB and pty devices, plain
 * paths, and names too long or not valid as COM names.
 */
#include <QtTest>

#include "reader/portnames.h"

class TstPortNames : public QObject
{
    Q_OBJECT

private slots:
    // A name typed or picked, the device it opens, and the name under which that device is offered,
    // which must open the same device again.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("offered");
        QTest::newRow("COM1") << "COM1"
                              << "/dev/ttyS0"
                              << "COM1";
        // COMn opens ttyS(n-1): COM12 is /dev/ttyS11.
        QTest::newRow("COM12") << "COM12"
                               << "/dev/ttyS11"
                               << "COM12";
        // A ttyS device is offered by its COM name: ttyS0 comes back as COM1.
        QTest::newRow("ttyS0 is COM1") << "ttyS0"
                                       << "/dev/ttyS0"
                                       << "COM1";
        // A leading zero keeps the name out of the COM mapping, so ttyS02 is not offered as COM3.
        QTest::newRow("ttyS02") << "ttyS02"
                                << "/dev/ttyS02"
                                << "ttyS02";
        // A number past what a COM name can carry stays a ttyS name.
        QTest::newRow("ttyS beyond any number") << "ttyS99999999999"
                                                << "/dev/ttyS99999999999"
                                                << "ttyS99999999999";
        // COM0 and a signed number are no COM names; they are taken as plain names under /dev.
        QTest::newRow("COM0 is no COM port") << "COM0"
                                             << "/dev/COM0"
                                             << "COM0";
        QTest::newRow("COM+1") << "COM+1"
                               << "/dev/COM+1"
                               << "COM+1";
        // A full path to a device named COM3 must not be offered as COM3, which would open
        // /dev/ttyS2.
        QTest::newRow("a device called COM3") << "/dev/COM3"
                                              << "/dev/COM3"
                                              << "/dev/COM3";
        QTest::newRow("USB") << "ttyUSB0"
                             << "/dev/ttyUSB0"
                             << "ttyUSB0";
        // The /dev/ prefix is dropped when offered, so both spellings open the same device.
        QTest::newRow("USB by path") << "/dev/ttyUSB0"
                                     << "/dev/ttyUSB0"
                                     << "ttyUSB0";
        QTest::newRow("pts") << "pts/5"
                             << "/dev/pts/5"
                             << "pts/5";
        QTest::newRow("path") << "/tmp/reader"
                              << "/tmp/reader"
                              << "/tmp/reader";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // 1019 characters still make a device path (1024 with /dev/); one more gives an empty
        // device and an empty offered name.
        QTest::newRow("longest") << QString(1019, 'x') << "/dev/" + QString(1019, 'x') << QString(1019, 'x');
        QTest::newRow("too long") << QString(1020, 'x') << ""
                                  << "";
    }
    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, device);
        QFETCH(QString, offered);
        QCOMPARE(PortNames::devicePath(name), device);
        QCOMPARE(PortNames::offeredName(device), offered);
        // The offered name must lead back to the same device, closing the round trip.
        QCOMPARE(PortNames::devicePath(offered), device);
    }
};

QTEST_GUILESS_MAIN(TstPortNames)
#include "tst_portnames.moc"
