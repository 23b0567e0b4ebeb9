// libFuzzer target for the SZDD expander: any byte string must be refused or expanded
// to exactly the announced size, and a stream it accepts must survive a re-pack.
#include "szdd.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    const szdd::ExpandResult result = szdd::expand(data, size, out);
    if (result != szdd::ExpandResult::Ok) return 0;
    szdd::Header header;
    if (szdd::readHeader(data, size, header) != szdd::ExpandResult::Ok) std::abort();
    if (out.size() != header.expandedSize) std::abort();
    // Our own packing of what was accepted is never larger and expands to the same bytes.
    std::vector<uint8_t> packed;
    if (!szdd::compress(out.data(), out.size(), header.lastChar, packed)) std::abort();
    if (packed.size() > size) std::abort();
    std::vector<uint8_t> again;
    if (szdd::expand(packed.data(), packed.size(), again) != szdd::ExpandResult::Ok || again != out) std::abort();
    return 0;
}
