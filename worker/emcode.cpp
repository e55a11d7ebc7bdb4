/*
 * Builds and checks the 64-bit EM4100 frame, 9 + 10×5 + 4 + 1 = 64 bits. The constructor feeds
 * every bit through append, which packs them into bytes most significant bit first. pageHex
 * renders either half for a page write. decode walks a frame in the same order and fails at the
 * first bad bit, and decodePages first unpacks two page values into such a frame.
 */
#include "worker/emcode.h"

namespace {

// Even parity of the low four bits: 1 when they hold an odd number of 1 bits.
bool rowParity(unsigned group)
{
    // XOR of four shifted copies leaves the parity in bit 0, e.g. 0x7: 7^3^1^0 = 5, so true.
    return ((group ^ (group >> 1) ^ (group >> 2) ^ (group >> 3)) & 1u) != 0;
}

bool bitAt(const uint8_t frame[8], int position)
{
    // Position 9 reads byte 1 with mask 0x40.
    return (frame[position / 8] & (0x80u >> (position % 8))) != 0;
}

} // namespace

EmCode::EmCode(uint64_t number)
{
    for (int i = 0; i < 9; ++i)
        append(true);
    unsigned columns = 0;
    // Groups 9 down to 0 take the number's low 40 bits, most significant nibble first; higher bits
    // are dropped.
    for (int group = 9; group >= 0; --group) {
        const unsigned nibble = unsigned(number >> (4 * group)) & 0xFu;
        for (int bit = 3; bit >= 0; --bit)
            append((nibble >> bit) & 1u);
        append(rowParity(nibble));
        // XOR of all nibbles gives each column's even parity bit.
        columns ^= nibble;
    }
    for (int bit = 3; bit >= 0; --bit)
        append((columns >> bit) & 1u);
    append(false);
}

void EmCode::append(bool bit)
{
    // Positions outside 0..63 are ignored, so appends after the stop bit change nothing.
    if (count < 0 || count >= 64)
        return;
    const uint8_t mask = uint8_t(0x80u >> (count % 8));
    if (bit)
        bytes[count / 8] |= mask;
    else
        bytes[count / 8] &= uint8_t(~mask);
    ++count;
}

QByteArray EmCode::pageHex(int half) const
{
    if (half != 0 && half != 1)
        return QByteArray();
    // Half 1 starts at byte 4, the second page.
    const uint8_t *b = bytes + 4 * half;
    char text[9];
    qsnprintf(text, sizeof text, "%02X%02X%02X%02X", b[0], b[1], b[2], b[3]);
    return QByteArray(text, 8);
}

bool EmCode::decode(const uint8_t frame[8], uint64_t *id)
{
    if (!frame)
        return false;
    int pos = 0;
    for (; pos < 9; ++pos)
        if (!bitAt(frame, pos))
            return false;
    uint64_t number = 0;
    unsigned columns = 0;
    for (int row = 0; row < 10; ++row) {
        unsigned nibble = 0;
        for (int bit = 0; bit < 4; ++bit)
            nibble = (nibble << 1) | (bitAt(frame, pos++) ? 1u : 0u);
        if (bitAt(frame, pos++) != rowParity(nibble))
            return false;
        columns ^= nibble;
        number = (number << 4) | nibble;
    }
    unsigned stored = 0;
    for (int bit = 0; bit < 4; ++bit)
        stored = (stored << 1) | (bitAt(frame, pos++) ? 1u : 0u);
    if (stored != columns)
        return false;
    // pos is 63 here, the stop bit, which must be 0.
    if (bitAt(frame, pos))
        return false;
    if (id)
        *id = number;
    return true;
}

bool EmCode::decodePages(uint32_t page4, uint32_t page5, uint64_t *id)
{
    uint8_t frame[8];
    for (int i = 0; i < 4; ++i) {
        frame[i] = uint8_t(page4 >> (24 - 8 * i));
        frame[4 + i] = uint8_t(page5 >> (24 - 8 * i));
    }
    return decode(frame, id);
}
