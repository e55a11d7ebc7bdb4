#pragma once
#include <QByteArray>
#include <cstdint>

// The 64-bit EM4100 frame: nine header 1-bits, ten 4-bit groups of the number's low 40 bits each
// followed by its even row parity bit, four column parity bits and a 0 stop bit. Bits are stored most
// significant bit of a byte first; page 4 holds bytes 0..3 and page 5 bytes 4..7.
class EmCode
{
public:
    EmCode() = default;
    explicit EmCode(uint64_t number);

    // Appends one bit at position count; ignored once the frame holds 64 bits.
    void append(bool bit);
    // The 8 hexadecimal digits (upper case, "%02X%02X%02X%02X") of page 4 (half 0) or page 5 (half 1).
    QByteArray pageHex(int half) const;

    // Checks header, row and column parities and the stop bit; on success stores the 40-bit id.
    static bool decode(const uint8_t frame[8], uint64_t *id);
    // The same for the frame given as two pages' values (page 4, page 5).
    static bool decodePages(uint32_t page4, uint32_t page5, uint64_t *id);

    uint8_t bytes[8] = {};
    int count = 0;
};
