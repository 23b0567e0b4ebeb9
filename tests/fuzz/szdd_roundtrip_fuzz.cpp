// libFuzzer target for the SZDD compressor: compress then expand gives back the input,
// with the header's size and last character as given.
#include "szdd.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the last character; the rest is the file. Fuzzed data is
    // short, so it is also tiled to reach past the 4 KiB ring now and then.
    if (size == 0) return 0;
    const uint8_t lastChar = data[0];
    std::vector<uint8_t> input(data + 1, data + size);
    if (lastChar & 1 && !input.empty()) {
        const size_t want = 4096 + input.size() * 3;
        while (input.size() < want) input.push_back(uint8_t(input[input.size() % (size - 1)] ^ (input.size() >> 12)));
    }
    std::vector<uint8_t> packed;
    if (!szdd::compress(input.data(), input.size(), lastChar, packed)) std::abort();
    if (packed.size() < szdd::HEADER_SIZE || packed[9] != lastChar) std::abort();
    // Never more than a flag bit per literal beyond the input itself.
    if (packed.size() > szdd::HEADER_SIZE + input.size() + (input.size() + 7) / 8) std::abort();
    std::vector<uint8_t> back;
    if (szdd::expand(packed.data(), packed.size(), back) != szdd::ExpandResult::Ok) std::abort();
    if (back != input) std::abort();
    return 0;
}
