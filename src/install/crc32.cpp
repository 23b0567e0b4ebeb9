// CRC-32 as zip computes it, a byte as two half-bytes of four bits each: a
// table of 16 entries in place of 256 keeps 960 bytes out of the program.
#include "install/crc32.h"

namespace {

struct Crc32Table {
    uint32_t entries[16];
};

constexpr Crc32Table makeCrc32Table() {
    Crc32Table table = {};
    for (uint32_t nibble = 0; nibble < 16; ++nibble) {
        uint32_t value = nibble;
        for (int bit = 0; bit < 4; ++bit) value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table.entries[nibble] = value;
    }
    return table;
}

constexpr Crc32Table crc32Table = makeCrc32Table();

}  // namespace

uint32_t crc32Update(uint32_t crc, const void *bytes, size_t size) {
    const unsigned char *at = static_cast<const unsigned char *>(bytes);
    uint32_t value = ~crc;
    for (size_t i = 0; i < size; ++i) {
        value ^= at[i];
        value = crc32Table.entries[value & 0xF] ^ (value >> 4);
        value = crc32Table.entries[value & 0xF] ^ (value >> 4);
    }
    return ~value;
}
