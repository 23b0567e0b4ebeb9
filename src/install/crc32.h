// CRC-32 as zip computes it (reflected polynomial 0xEDB88320, initial and
// final value 0xFFFFFFFF), to check the bytes each row places. Portable.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t CRC32_START = 0;

// Continues a CRC over more bytes: crc32Update(crc32Update(0, a), b) is the
// CRC of a followed by b.
uint32_t crc32Update(uint32_t crc, const void *bytes, size_t size);
