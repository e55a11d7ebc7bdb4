#pragma once
// A Port that plays the reader's side from a script of bytes, for the protocol's fuzz target.
//
// Each read takes one control byte from the script: 0xFF makes the read fail (-2), 0xFE makes it
// fail to apply its time-outs (-1), any other value n hands over the next n bytes of the script
// (fewer at its end, at most the capacity asked for; 0 bytes is a time-out). An exhausted script
// times out. Writes, purges and the pieces handed over are recorded.

#include "reader/port.h"

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>

class MemPort : public Port
{
public:
    struct Read
    {
        int result = 0;
        QByteArray bytes;
    };

    MemPort(const uint8_t *script, size_t size);

    int open(const QString &name) override;
    int close() override;
    int speed() override;
    int setSpeed(int baud) override;
    int write(const char *data, int length, unsigned timeoutMs) override;
    int read(char *buffer, int capacity, unsigned timeoutMs) override;
    int sendBreak(unsigned durationMs) override;
    int purge() override;

    // The next byte of the script (0 past its end), for the target's own choices.
    uint8_t take();
    bool exhausted() const { return at >= size; }
    // Forgets what was recorded.
    void clearRecord();

    // Failures to play; cleared by nothing.
    bool purgeFails = false;
    bool writeFails = false; // write returns -2
    bool writeShort = false; // write hands over one byte less than asked
    // The record.
    QByteArray written;
    int purges = 0;
    QList<Read> reads;

private:
    const uint8_t *script;
    size_t size;
    size_t at = 0;
};
