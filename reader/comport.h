#pragma once
#include "reader/port.h"

class QSerialPort;

// The serial port to the reader, on QSerialPort in blocking mode. Used from one thread: the
// QSerialPort is created by open and destroyed by close, so it lives in the thread that uses it.
// open() takes a port name as reader/portnames.h describes it.
class ComPort : public virtual Port
{
public:
    ComPort() = default;
    ~ComPort() override;
    ComPort(const ComPort &) = delete;
    ComPort &operator=(const ComPort &) = delete;

    int open(const QString &name) override;
    int close() override;
    int speed() override;
    int setSpeed(int baud) override;
    int write(const char *data, int length, unsigned timeoutMs) override;
    int read(char *buffer, int capacity, unsigned timeoutMs) override;
    int sendBreak(unsigned durationMs) override;
    int purge() override;
    PortOpenError openError() const override { return lastOpenError; }

    QSerialPort *handle = nullptr;
    // The last time-outs used per direction; they survive close and reopen.
    unsigned writeTimeout = 0;
    unsigned readTimeout = 0;
    // Why the last open failed (None after a successful one).
    PortOpenError lastOpenError = PortOpenError::None;
};
