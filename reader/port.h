#pragma once
#include <QString>

// An abstract byte channel to the reader. Every operation returns a plain integer: a count or a value
// when zero or positive, a negative code on failure (purge: 0 or 1).
class Port
{
public:
    virtual ~Port() = default;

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
