/*
 * Plays the reader's side from a script in memory. Each read takes a control byte through take()
 * and then up to that many script bytes, so reads and the target's own take() calls share one
 * cursor. Writes, purges and reads are recorded until clearRecord().
 */
#include "fuzz/memport.h"

#include <algorithm>
#include <cstring>

MemPort::MemPort(const uint8_t *script, size_t size) : script(script), size(size)
{
}

int MemPort::open(const QString &)
{
    return 0;
}

int MemPort::close()
{
    return 0;
}

int MemPort::speed()
{
    return 19200;
}

int MemPort::setSpeed(int)
{
    return 19200;
}

int MemPort::write(const char *data, int length, unsigned)
{
    if (writeFails)
        return -2;
    // With writeShort, a write of 5 bytes hands over and records 4; a write of 0 bytes stays 0.
    const int sent = writeShort && length > 0 ? length - 1 : length;
    written.append(data, sent);
    return sent;
}

int MemPort::read(char *buffer, int capacity, unsigned)
{
    // The whole capacity is touched, so that a capacity larger than the buffer shows at once.
    if (capacity > 0)
        std::memset(buffer, 0xA5, size_t(capacity));
    Read r;
    const uint8_t control = take();
    if (control == 0xFF) {
        r.result = -2;
    } else if (control == 0xFE) {
        r.result = -1;
    } else {
        size_t n = control;
        // The script's remaining bytes and the capacity both bound n. For example, control 10 with
        // only 3 bytes left hands over 3, and a capacity of 0 or less hands over none.
        n = std::min(n, size - at);
        n = std::min(n, size_t(capacity > 0 ? capacity : 0));
        std::memcpy(buffer, script + at, n);
        r.bytes = QByteArray(buffer, qsizetype(n));
        r.result = int(n);
        at += n;
    }
    reads.append(r);
    return r.result;
}

int MemPort::sendBreak(unsigned)
{
    return 0;
}

int MemPort::purge()
{
    ++purges;
    return purgeFails ? 1 : 0;
}

uint8_t MemPort::take()
{
    return at < size ? script[at++] : 0;
}

void MemPort::clearRecord()
{
    written.clear();
    purges = 0;
    reads.clear();
}
