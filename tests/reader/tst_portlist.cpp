/*
 * Checks PortList::choices, which turns the ports the system reports, the /dev/serial/by-id links
 * and the preset names into the ordered list offered to the operator. Each data row gives the
 * three inputs and the whole expected list of Choice values. As the rows show, ports reached by a
 * link are offered only under the link, other reported ports follow in number order, and the
 * presets come last, described when one of them exists. A description joins the port's description
 * and maker with ", ", or is either one alone when the other is empty.
 */
#include <QtTest>

#include "reader/portlist.h"

using PortList::Choice;
using PortList::Info;

namespace {

const QStringList presets{"COM1", "COM2", "COM3", "COM4"};
const QString byId = QStringLiteral("/dev/serial/by-id/");

// A made-up machine: two USB adapters with by-id links, an ACM reader without one, a built-in port
// that is a preset, and ttyUSB10 (after ttyUSB2 as read, not as sorted text).
const QList<Info> machine{
    {"ttyUSB10", "/dev/ttyUSB10", "USB2.0-Serial", "QinHeng Electronics"},
    {"ttyACM0", "/dev/ttyACM0", "Reader CDC", ""},
    {"ttyUSB0", "/dev/ttyUSB0", "FT232R USB UART", "FTDI"},
    {"ttyS1", "/dev/ttyS1", "", ""},
    {"ttyUSB2", "", "", "Prolific Technology Inc."},
    {"ttyUSB1", "/dev/ttyUSB1", "CP2102 USB to UART Bridge Controller", "Silicon Labs"},
};
// Two of the six ports have links; ttyUSB2 comes without any system path, ttyS1 is the second
// preset.
const QMap<QString, QString> machineLinks{
    {byId + "usb-Silicon_Labs_CP2102_0001-if00-port0", "/dev/ttyUSB1"},
    {byId + "usb-FTDI_FT232R_USB_UART_A10K5L2M-if00-port0", "/dev/ttyUSB0"},
};

// The names alone, so a wrong order shows up as a short list before the full comparison.
QStringList names(const QList<Choice> &list)
{
    QStringList out;
    for (const Choice &c : list)
        out << c.name;
    return out;
}

} // namespace

// Needed so QTest::addColumn and QFETCH can carry these list types.
Q_DECLARE_METATYPE(QList<Info>)
Q_DECLARE_METATYPE(QList<Choice>)
using Links = QMap<QString, QString>;

class TstPortList : public QObject
{
    Q_OBJECT

private slots:
    void choices_data()
    {
        QTest::addColumn<QList<Info>>("ports");
        QTest::addColumn<Links>("links");
        QTest::addColumn<QList<Choice>>("want");
        // The third field marks a preset; what stays empty unless the preset exists.
        const auto preset = [](const QString &name, const QString &what = {}) {
            return Choice{name, what, true};
        };
        QTest::newRow("no ports: the presets")
            << QList<Info>{} << QMap<QString, QString>{}
            << QList<Choice>{preset("COM1"), preset("COM2"), preset("COM3"), preset("COM4")};
        // ttyUSB0 and ttyUSB1 appear only through their links, sorted by link path; ttyS1, being
        // COM2 with no description, leaves COM2 undescribed.
        QTest::newRow("a machine") << machine << machineLinks
                                   << QList<Choice>{
                                          {byId + "usb-FTDI_FT232R_USB_UART_A10K5L2M-if00-port0",
                                           "FT232R USB UART, FTDI", false},
                                          {byId + "usb-Silicon_Labs_CP2102_0001-if00-port0",
                                           "CP2102 USB to UART Bridge Controller, Silicon Labs", false},
                                          {"ttyACM0", "Reader CDC", false},
                                          {"ttyUSB2", "Prolific Technology Inc.", false},
                                          {"ttyUSB10", "USB2.0-Serial, QinHeng Electronics", false},
                                          preset("COM1"),
                                          preset("COM2"),
                                          preset("COM3"),
                                          preset("COM4"),
                                      };
        // A preset that exists keeps its place among the presets, now described; the maker that the
        // description already names is not said twice.
        QTest::newRow("a preset that exists")
            << QList<Info>{{"ttyS2", "/dev/ttyS2", "16550A UART (Builtin)", "builtin"}}
            << QMap<QString, QString>{}
            << QList<Choice>{preset("COM1"), preset("COM2"), preset("COM3", "16550A UART (Builtin)"),
                             preset("COM4")};
        // A link to a device the system did not report is offered all the same, undescribed.
        QTest::newRow("link to an unreported device")
            << QList<Info>{} << QMap<QString, QString>{{byId + "usb-Reader-if00", "/dev/ttyACM3"}}
            << QList<Choice>{{byId + "usb-Reader-if00", "", false},
                             preset("COM1"),
                             preset("COM2"),
                             preset("COM3"),
                             preset("COM4")};
    }
    void choices()
    {
        QFETCH(QList<Info>, ports);
        QFETCH(Links, links);
        QFETCH(QList<Choice>, want);
        const QList<Choice> got = PortList::choices(ports, links, presets);
        QCOMPARE(names(got), names(want));
        // Compares descriptions and preset flags too, once the order is known to match.
        QCOMPARE(got, want);
    }
};

QTEST_GUILESS_MAIN(TstPortList)
#include "tst_portlist.moc"
