/*
 * Maps a port-open error code to a translated reason and puts the port's name before it, with its
 * device path when that differs.
 */
#include "writer/portreason.h"

#include "reader/port.h"
#include "reader/portnames.h"

#include <QCoreApplication>

QString portOpenReason(const QString &port, int why)
{
    const char *reason = nullptr;
    switch (PortOpenError(why)) {
    case PortOpenError::NoDevice:
        // QT_TRANSLATE_NOOP only marks the text; the translation happens at the end, in the same
        // context.
        reason = QT_TRANSLATE_NOOP("PortReason", "no such device");
        break;
    case PortOpenError::NoAccess:
        reason = QT_TRANSLATE_NOOP("PortReason", "permission denied — the user needs the group dialout");
        break;
    case PortOpenError::InUse:
        reason = QT_TRANSLATE_NOOP("PortReason", "in use by another program");
        break;
    case PortOpenError::NotSerial:
        reason = QT_TRANSLATE_NOOP("PortReason", "not a serial port");
        break;
    case PortOpenError::None:
    // These codes have no reason, so the caller gets an empty string and logs nothing more.
    case PortOpenError::Unknown:
        break;
    }
    if (!reason)
        return QString();
    const QString path = PortNames::devicePath(port);
    // An empty path, or one equal to the chosen name, adds nothing, so the name stands alone.
    const QString named = path.isEmpty() || path == port ? port : QStringLiteral("%1 (%2)").arg(port, path);
    return named + QStringLiteral(": ") + QCoreApplication::translate("PortReason", reason);
}
