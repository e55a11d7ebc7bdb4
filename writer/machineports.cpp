/*
 * Lists this machine's serial ports two independent ways: found() copies each port Qt's serial
 * port module reports into a PortList::Info, and byIdLinks() maps each symbolic link in a folder
 * to the device path it resolves to.
 */
#include "writer/machineports.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

QList<PortList::Info> MachinePorts::found()
{
    QList<PortList::Info> out;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        out.append({port.portName(), port.systemLocation(), port.description(), port.manufacturer()});
    return out;
}

QMap<QString, QString> MachinePorts::byIdLinks(const QString &folder)
{
    QMap<QString, QString> out;
    // The links lead to device files ("System" entries); udev writes them relative ("../../ttyUSB0").
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // A non-link gets an empty path, as does a link whose target does not exist, since
        // canonicalFilePath() is empty then; both are skipped.
        const QString device = entry.isSymLink() ? entry.canonicalFilePath() : QString();
        if (!device.isEmpty())
            out.insert(entry.absoluteFilePath(), device);
    }
    return out;
}
