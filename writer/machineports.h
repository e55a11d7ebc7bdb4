#pragma once
// The serial ports of this machine, read for the port chooser: what Qt's serial port module reports,
// and the stable names udev keeps for USB adapters under /dev/serial/by-id/.

#include "reader/portlist.h"

#include <QList>
#include <QMap>
#include <QString>

namespace MachinePorts {

// The ports QSerialPortInfo finds, as plain port infos.
QList<PortList::Info> found();

// The links in `folder`: each link's path -> the device path it ends at. Links that end nowhere are
// left out; no folder gives none.
QMap<QString, QString> byIdLinks(const QString &folder = QStringLiteral("/dev/serial/by-id"));

} // namespace MachinePorts
