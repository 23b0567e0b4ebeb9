// CRC-32 as zip computes it, one table lookup per byte.
#include "install/crc32.h"

namespace {

struct Crc32Table {
    uint32_t entries[256];
};

constexpr Crc32Table makeCrc32Table() {
    Crc32Table table = {};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t value = byte;
        for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table.entries[byte] = value;
    }
    return table;
}

constexpr Crc32Table crc32Table = makeCrc32Table();

}  // namespace

uint32_t crc32Update(uint32_t crc, const void *bytes, size_t size) {
    const unsigned char *at = static_cast<const unsigned char *>(bytes);
    uint32_t value = ~crc;
    for (size_t i = 0; i < size; ++i) value = crc32Table.entries[(value ^ at[i]) & 0xFF] ^ (value >> 8);
    return ~value;
}
