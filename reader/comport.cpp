#include "reader/comport.h"
#include "reader/portnames.h"

#include <QFile>
#include <QSerialPort>
#include <QThread>

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {
int msecs(unsigned timeoutMs)
{
    // Qt takes -1 as "wait forever"; our time-outs are always finite.
    return timeoutMs > unsigned(INT_MAX) ? INT_MAX : int(timeoutMs);
}

// A failure that means the device is gone or broken, as opposed to "nothing came in time".
bool failed(QSerialPort *port)
{
    const QSerialPort::SerialPortError e = port->error();
    return e != QSerialPort::NoError && e != QSerialPort::TimeoutError;
}

// What QSerialPort's failure to open `path` means to the operator. It reports a device the user may
// not open and a device locked by another program alike (PermissionError); the file's own access
// rights tell them apart.
PortOpenError openFailure(QSerialPort::SerialPortError e, const QString &path)
{
    switch (e) {
    case QSerialPort::DeviceNotFoundError:
        return PortOpenError::NoDevice;
    case QSerialPort::PermissionError:
        if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0 && errno == EACCES)
            return PortOpenError::NoAccess;
        return PortOpenError::InUse;
    case QSerialPort::OpenError:
        return PortOpenError::InUse;
    case QSerialPort::UnsupportedOperationError:
        return PortOpenError::NotSerial;
    default:
        return PortOpenError::Unknown;
    }
}
} // namespace

ComPort::~ComPort()
{
    close();
}

int ComPort::open(const QString &name)
{
    lastOpenError = PortOpenError::None;
    if (handle && close() < 0) {
        lastOpenError = PortOpenError::Unknown;
        return -1;
    }
    const QString path = PortNames::devicePath(name);
    if (path.isEmpty()) {
        lastOpenError = PortOpenError::NoDevice;
        return -2;
    }
    // QSerialPort takes an exclusive lock (lock file and TIOCEXCL) and puts the line in raw mode:
    // no echo, no line editing, no translation of CR or LF, no signal characters.
    auto *port = new QSerialPort;
    port->setPortName(path);
    if (!port->open(QIODevice::ReadWrite)) {
        lastOpenError = openFailure(port->error(), path);
        delete port;
        return -2;
    }
    handle = port;
    return 0;
}

int ComPort::close()
{
    if (!handle)
        return 0;
    QSerialPort *port = handle;
    handle = nullptr;
    port->clearError();
    port->close();
    // Only a failure of the close itself counts; a device that is already gone still closes.
    const bool ok = port->error() == QSerialPort::NoError || port->error() == QSerialPort::ResourceError;
    delete port;
    return ok ? 0 : -1;
}

int ComPort::speed()
{
    if (!handle)
        return -1;
    return int(handle->baudRate());
}

int ComPort::setSpeed(int baud)
{
    if (!handle)
        return -1;
    const int previous = int(handle->baudRate());
    handle->clearError();
    // 8 data bits, no flow control; parity and stop bits stay as they are.
    if (!handle->setBaudRate(baud) || !handle->setDataBits(QSerialPort::Data8)
        || !handle->setFlowControl(QSerialPort::NoFlowControl))
        return -2;
    // DTR and RTS on. A pseudo-terminal has no modem-control lines; that is not a failure.
    for (bool ok : {handle->setDataTerminalReady(true), handle->setRequestToSend(true)}) {
        if (!ok && handle->error() != QSerialPort::UnsupportedOperationError)
            return -2;
    }
    handle->clearError();
    return previous;
}

int ComPort::write(const char *data, int length, unsigned timeoutMs)
{
    // Nothing to apply on this platform: every wait below gets its own time-out.
    writeTimeout = timeoutMs;
    if (!handle || !data || length < 0)
        return -2;
    if (length == 0)
        return 0;
    handle->clearError();
    if (handle->write(data, length) != length)
        return -2;
    QDeadlineTimer deadline(msecs(timeoutMs));
    while (handle->bytesToWrite() > 0) {
        if (!handle->waitForBytesWritten(int(deadline.remainingTime()))) {
            if (failed(handle))
                return -2;
            break;
        }
    }
    const qint64 left = handle->bytesToWrite();
    if (left > 0) {
        // The time-out ran out: what has not left yet is dropped, so it cannot trickle out later.
        handle->clear(QSerialPort::Output);
    }
    return int(length - left);
}

int ComPort::read(char *buffer, int capacity, unsigned timeoutMs)
{
    readTimeout = timeoutMs;
    if (!handle || !buffer || capacity < 0)
        return -2;
    if (capacity == 0)
        return 0;
    // Bytes that Qt already holds do not wake waitForReadyRead; take them at once.
    if (handle->bytesAvailable() == 0) {
        handle->clearError();
        if (!handle->waitForReadyRead(msecs(timeoutMs)))
            return failed(handle) ? -2 : 0;
    }
    const qint64 n = handle->read(buffer, capacity);
    return n < 0 ? -2 : int(n);
}

int ComPort::sendBreak(unsigned durationMs)
{
    if (!handle || !handle->setBreakEnabled(true))
        return -1;
    QThread::msleep(durationMs);
    if (!handle->setBreakEnabled(false))
        return -2;
    return 0;
}

int ComPort::purge()
{
    if (!handle)
        return 1;
    return handle->clear(QSerialPort::AllDirections) ? 0 : 1;
}
