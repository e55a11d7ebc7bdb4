#pragma once
// What the fuzz targets share: a check that ends the process on failure (libFuzzer keeps the input
// that caused it), and reading the input's fields.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// Takes the input's bytes front to back; past the end every byte reads as 0.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size) : data(data), size(size) {}

    uint8_t byte() { return at < size ? data[at++] : 0; }
    // Four bytes, least significant first.
    uint32_t u32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(byte()) << (8 * i);
        return v;
    }
    size_t left() const { return size - at; }
    const uint8_t *rest() const { return data + at; }

private:
    const uint8_t *data;
    size_t size;
    size_t at = 0;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
