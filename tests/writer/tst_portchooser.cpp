#include <QtTest>

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "app/sqcfg.h"
#include "tests/support/guitest.h"
#include "widgets/sqcmb.h"
#include "widgets/sqelidededit.h"
#include "writer/machineports.h"
#include "writer/main.h"
#include "writer/portchooser.h"
#include "writer/portitemdelegate.h"

namespace {

const QString ftdiLink = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K5L2M-if00-port0");

// A made-up machine whose ports the test changes between openings of the list.
struct FakeMachine
{
    QList<PortList::Info> ports;
    QMap<QString, QString> links;
    PortSource source()
    {
        return {[this] { return ports; }, [this] { return links; }};
    }
};

QStringList entries(const QComboBox &c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemText(i);
    return out;
}

} // namespace

class TstPortChooser : public SettingsTest
{
    Q_OBJECT

private slots:
    // udev's relative links and an absolute one lead to their devices; a link that ends nowhere and a
    // plain file are no ports; no folder, no links.
    void byIdLinks()
    {
        const QDir root(tmp.path());
        QVERIFY(root.mkpath(QStringLiteral("dev/serial/by-id")));
        for (const char *device : {"dev/ttyUSB0", "dev/ttyACM1"}) {
            QFile f(root.filePath(QString::fromLatin1(device)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString folder = root.filePath(QStringLiteral("dev/serial/by-id"));
        QVERIFY(
            QFile::link(QStringLiteral("../../ttyUSB0"), folder + QStringLiteral("/usb-FTDI-if00-port0")));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("dev/ttyACM1")),
                            folder + QStringLiteral("/usb-Reader-if00")));
        QVERIFY(QFile::link(QStringLiteral("../../ttyUSB9"), folder + QStringLiteral("/usb-Gone-if00")));
        QFile plain(folder + QStringLiteral("/notes"));
        QVERIFY(plain.open(QIODevice::WriteOnly));

        const QMap<QString, QString> want{
            {folder + QStringLiteral("/usb-FTDI-if00-port0"),
             QFileInfo(root.filePath(QStringLiteral("dev/ttyUSB0"))).canonicalFilePath()},
            {folder + QStringLiteral("/usb-Reader-if00"),
             QFileInfo(root.filePath(QStringLiteral("dev/ttyACM1"))).canonicalFilePath()},
        };
        QCOMPARE(MachinePorts::byIdLinks(folder), want);
        QVERIFY(MachinePorts::byIdLinks(root.filePath(QStringLiteral("nothing"))).isEmpty());
    }

    // Opening the list brings the entries up to date (a port plugged in meanwhile comes first) and
    // leaves the field's text alone; entries are names, described in their tool tip and in the open
    // list, which is wide enough for them; an entry added with Return stays.
    void refreshOnOpen()
    {
        FakeMachine machine;
        SQCmb box(nullptr, QStringLiteral("COM1;COM2"), QStringLiteral("SerialPort_16x16.png;"), QString(),
                  true);
        new PortChooser(box, machine.source());
        QCOMPARE(entries(box), (QStringList{"COM1", "COM2"}));
        QVERIFY(!box.itemIcon(0).isNull() && box.itemIcon(1).isNull()); // the presets keep their pictures

        box.setEditText(QStringLiteral("pts/7"));
        QTest::keyRelease(box.lineEdit(), Qt::Key_Return);
        box.setEditText(QStringLiteral("my typed name"));
        machine.ports = {{"ttyUSB0", "/dev/ttyUSB0", "FT232R USB UART", "FTDI"}};
        machine.links = {{ftdiLink, "/dev/ttyUSB0"}};
        box.show();
        box.showPopup();
        QCOMPARE(entries(box), (QStringList{ftdiLink, "COM1", "COM2", "pts/7"}));
        QCOMPARE(box.currentText(), QStringLiteral("my typed name"));
        QCOMPARE(box.itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("FT232R USB UART, FTDI"));
        const QModelIndex first = box.model()->index(0, 0);
        QCOMPARE(PortItemDelegate::shownText(first),
                 ftdiLink + QStringLiteral("  \u2014  FT232R USB UART, FTDI"));
        QVERIFY(box.view()->width()
                >= box.view()->fontMetrics().horizontalAdvance(PortItemDelegate::shownText(first)));

        // Picking the described entry puts its name, not its description, into the field.
        QTest::keyClick(box.view(), Qt::Key_Home);
        QTest::keyClick(box.view(), Qt::Key_Return);
        QTRY_VERIFY(!box.view()->isVisible());
        QCOMPARE(box.currentText(), ftdiLink);
    }

    // The connect button keeps its place whatever the port's name; a long name is elided in the field
    // (while it has no focus) and whole in currentText().
    void buttonKeepsPlace()
    {
        Main w;
        w.cmbPort.setEditText(QStringLiteral("COM1"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint before = w.btnPort.mapTo(&w, QPoint());
        const QString longName =
            QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K5L2M-if00-p00");
        QCOMPARE(longName.size(), 60);
        w.cmbPort.setEditText(longName);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(w.btnPort.mapTo(&w, QPoint()), before);
        QCOMPARE(w.cmbPort.currentText(), longName);
        auto *edit = qobject_cast<SQElidedEdit *>(w.cmbPort.lineEdit());
        QVERIFY(edit);
        w.ledFormat.setFocus();
        QVERIFY(!edit->hasFocus());
        QVERIFY(edit->shownText().contains(QChar(0x2026)));
        QCOMPARE(edit->text(), longName);
    }
};

QTEST_MAIN(TstPortChooser)
#include "tst_portchooser.moc"
