// EmCode, the 64-bit EM4100 frame written to pages 4 and 5 and read back from cards.
//
// Input: up to 8 bytes (missing ones are 0), taken once as a frame and once as a number (the first
// byte the most significant).
// Checks: decode accepts a frame only when encoding its id gives that very frame, and refuses the
// frame with any one bit changed; decodePages agrees with decode; encoding any number and decoding
// the frame gives the number's low 40 bits; the page texts are the frame's bytes in 8 upper-case
// hexadecimal digits; appending the frame's bits one by one builds the same frame.

#include "fuzz/fuzzcheck.h"
#include "worker/emcode.h"

#include <cstring>

namespace {

constexpr uint64_t low40 = 0xFFFFFFFFFFULL;

bool bitAt(const uint8_t frame[8], int position)
{
    return (frame[position / 8] & (0x80u >> (position % 8))) != 0;
}

uint32_t page(const uint8_t *bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void checkDecode(const uint8_t frame[8])
{
    uint64_t id = ~0ULL;
    const bool valid = EmCode::decode(frame, &id);
    uint64_t fromPages = ~0ULL;
    FUZZ_CHECK(EmCode::decodePages(page(frame), page(frame + 4), &fromPages) == valid);
    if (!valid) {
        FUZZ_CHECK(id == ~0ULL);
        return;
    }
    FUZZ_CHECK(fromPages == id);
    FUZZ_CHECK(id <= low40);
    const EmCode again(id);
    FUZZ_CHECK(again.count == 64);
    FUZZ_CHECK(std::memcmp(again.bytes, frame, 8) == 0);
    // Header, row parities, column parities and stop bit together catch any single changed bit.
    for (int bit = 0; bit < 64; ++bit) {
        uint8_t changed[8];
        std::memcpy(changed, frame, 8);
        changed[bit / 8] ^= uint8_t(0x80u >> (bit % 8));
        FUZZ_CHECK(!EmCode::decode(changed, nullptr));
    }
}

void checkEncode(uint64_t number)
{
    const EmCode code(number);
    FUZZ_CHECK(code.count == 64);
    uint64_t id = ~0ULL;
    FUZZ_CHECK(EmCode::decode(code.bytes, &id));
    FUZZ_CHECK(id == (number & low40));

    for (int half = 0; half < 2; ++half) {
        const QByteArray hex = code.pageHex(half);
        FUZZ_CHECK(hex.size() == 8);
        for (char c : hex)
            FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        bool ok = false;
        FUZZ_CHECK(hex.toUInt(&ok, 16) == page(code.bytes + 4 * half) && ok);
    }
    FUZZ_CHECK(code.pageHex(-1).isEmpty() && code.pageHex(2).isEmpty());

    EmCode built;
    for (int bit = 0; bit < 64; ++bit)
        built.append(bitAt(code.bytes, bit));
    built.append(!bitAt(code.bytes, 63)); // a 65th bit is ignored
    FUZZ_CHECK(built.count == 64);
    FUZZ_CHECK(std::memcmp(built.bytes, code.bytes, 8) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t frame[8] = {};
    std::memcpy(frame, data, size < 8 ? size : 8);
    checkDecode(frame);
    uint64_t number = 0;
    for (uint8_t b : frame)
        number = number << 8 | b;
    checkEncode(number);
    return 0;
}
