// CRC-32 against published check values, and continued over pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install/crc32.h"

// Runs byte strings through crc32Update from CRC32_START and compares the results with known
// CRC-32 values. It then checks that the value returned for one piece can be passed in as the
// start of the next.
TEST(Crc32, MatchesPublishedValues) {
    struct Case {
        std::string bytes;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(32, '\0'), 0x190A55ADu},
        {std::string(32, '\xFF'), 0xFF6CAB0Bu},
    };
    for (const Case &c : cases) EXPECT_EQ(crc32Update(CRC32_START, c.bytes.data(), c.bytes.size()), c.crc) << c.bytes;
}

TEST(Crc32, ContinuedOverPiecesGivesTheWholeValue) {
    std::string bytes;
    for (int i = 0; i < 70000; ++i) bytes += char(i * 7 + (i >> 8));
    const uint32_t whole = crc32Update(CRC32_START, bytes.data(), bytes.size());
    // Cuts at 0 and at the full size leave one piece empty, so an empty piece must hand the
    // running value back unchanged.
    for (size_t cut : {size_t(0), size_t(1), size_t(4095), size_t(65536), bytes.size()}) {
        uint32_t crc = crc32Update(CRC32_START, bytes.data(), cut);
        crc = crc32Update(crc, bytes.data() + cut, bytes.size() - cut);
        EXPECT_EQ(crc, whole) << cut;
    }
}
