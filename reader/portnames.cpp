#include "reader/portnames.h"

#include <climits>

namespace {
const QString devFolder = QStringLiteral("/dev/");
const QString comPrefix = QStringLiteral("COM");
const QString builtInPrefix = QStringLiteral("ttyS");

// The number after prefix: decimal digits only, no sign; -1 for anything else.
int numberAfter(const QString &name, const QString &prefix)
{
    if (!name.startsWith(prefix) || name.size() == prefix.size() || !name.at(prefix.size()).isDigit())
        return -1;
    bool ok = false;
    const int n = name.mid(prefix.size()).toInt(&ok, 10);
    return ok ? n : -1;
}
} // namespace

QString PortNames::devicePath(const QString &name)
{
    if (name.isEmpty() || name.size() > MaxNameLength)
        return QString();
    if (name.startsWith(QLatin1Char('/')))
        return name;
    const int com = numberAfter(name, comPrefix);
    if (com >= 1)
        return devFolder + builtInPrefix + QString::number(com - 1);
    return devFolder + name;
}

QString PortNames::offeredName(const QString &device)
{
    if (device.startsWith(devFolder)) {
        // The shortest name that leads back to the same device: ttyS02 stays ttyS02, a device that
        // happens to be called COM3 keeps its path.
        const QString name = device.mid(devFolder.size());
        const int builtIn = numberAfter(name, builtInPrefix);
        if (builtIn >= 0 && builtIn < INT_MAX) {
            const QString com = comPrefix + QString::number(builtIn + 1);
            if (devicePath(com) == device)
                return com;
        }
        if (devicePath(name) == device)
            return name;
    }
    return device;
}
