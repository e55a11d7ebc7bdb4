#pragma once
#include <QString>

// Why opening a port failed, in terms the operator can act on.
enum class PortOpenError : int {
    None = 0,     // the last open succeeded, or none was tried
    Unknown = 1,  // nothing more is known
    NoDevice = 2, // no such device (or no name)
    NoAccess = 3, // permission denied: the user may not open the device
    InUse = 4,    // another program holds the device
    NotSerial = 5 // the path is no serial port (not a terminal device)
};

// An abstract byte channel to the reader. Every operation returns a plain integer: a count or a value
// when zero or positive, a negative code on failure (purge: 0 or 1).
class Port
{
public:
    virtual ~Port() = default;

    // Why the last open() failed; a channel that cannot tell says Unknown.
    virtual PortOpenError openError() const { return PortOpenError::Unknown; }

    // 0 opened; -1 an open handle could not be closed; -2 opening the device failed.
    virtual int open(const QString &name) = 0;
    // 0 closed or nothing open; -1 closing failed.
    virtual int close() = 0;
    // Current speed in baud; -1 reading the settings failed.
    virtual int speed() = 0;
    // Previous speed in baud; -1 reading the settings failed; -2 applying them failed.
    virtual int setSpeed(int baud) = 0;
    // Bytes written (fewer when the time-out ran out); -1 time-outs not applied; -2 write failed.
    virtual int write(const char *data, int length, unsigned timeoutMs) = 0;
    // Bytes read, 0 when nothing came within the time-out; -1 time-outs not applied; -2 read failed.
    virtual int read(char *buffer, int capacity, unsigned timeoutMs) = 0;
    // 0; -1 setting the break failed; -2 clearing it failed.
    virtual int sendBreak(unsigned durationMs) = 0;
    // 0 both directions discarded; 1 the purge failed.
    virtual int purge() = 0;
};
