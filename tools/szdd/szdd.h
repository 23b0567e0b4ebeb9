// SZDD packer library: mode "A" compression with an optimal LZSS parse, strict expansion,
// and the file-level operations of the command-line tool (temporary output, rename).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace szdd {

constexpr size_t HEADER_SIZE = 14;
constexpr uint8_t SIGNATURE[8] = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33};
constexpr uint8_t MODE_A = 0x41;
constexpr size_t RING_SIZE = 4096;
// The decoder's first write lands here; everything before it reads as spaces.
constexpr size_t RING_START = RING_SIZE - 16;
constexpr uint8_t RING_FILL = 0x20;
constexpr size_t MIN_MATCH = 3;
constexpr size_t MAX_MATCH = 18;
// The header's size field is 32 bits: inputs of this size or larger cannot be described.
constexpr uint64_t MAX_INPUT = uint64_t(1) << 32;

enum class ExpandResult {
    Ok,
    TruncatedHeader,  // fewer than 14 bytes
    BadSignature,
    BadMode,          // mode byte other than "A"
    TruncatedData,    // the data ends before the announced size is produced
    MatchOverrun,     // a match would produce more bytes than the header announces
    TrailingData,     // bytes remain after the announced size has been produced
};

// One-line, lower-case description for "szdd: ..." messages.
const char* describeExpandResult(ExpandResult result);

// Compresses `size` bytes into a complete SZDD file (header + data) appended to `out`
// (which is cleared first). Returns false only when size >= MAX_INPUT.
bool compress(const uint8_t* data, size_t size, uint8_t lastChar, std::vector<uint8_t>& out);

// Size in bits of the LZSS items the optimal parse emits for `data` (9 per literal,
// 17 per match), without flag-byte rounding. The compressed data is ceil(bits / 8) bytes.
uint64_t optimalParseBits(const uint8_t* data, size_t size);

// Expands a complete SZDD file. On success `out` holds exactly the announced size;
// on failure `out` holds what was produced before the fault was found.
ExpandResult expand(const uint8_t* data, size_t size, std::vector<uint8_t>& out);

// Header fields, for callers that only need to look (valid after a size check).
struct Header {
    uint8_t mode;
    uint8_t lastChar;
    uint32_t expandedSize;
};
ExpandResult readHeader(const uint8_t* data, size_t size, Header& header);

// File operations of the command-line tool. On failure they return false and put a
// one-line message (without the "szdd: " prefix) in `error`; the output file is then
// neither created nor changed, because data goes to a temporary file in the output's
// folder that is renamed over the output only when complete.
bool compressFile(const std::string& inPath, const std::string& outPath, int lastChar,
                  std::string& error);
bool expandFile(const std::string& inPath, const std::string& outPath, std::string& error);

// Last character of the file-name part of a path ('\0' for an empty name).
uint8_t lastCharOfName(const std::string& path);

}  // namespace szdd
