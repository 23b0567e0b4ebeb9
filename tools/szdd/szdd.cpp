// SZDD mode "A" codec: an optimal-parse LZSS encoder over the decoder's 4 KiB ring and a
// decoder that checks every byte of the stream against the header's announced size.
#include "szdd.h"

#include <cstring>

namespace szdd {
namespace {

// The encoder sees the stream as if the ring's spaces came before the input. Only the
// last MAX_MATCH of those spaces need to be real: an older start inside the spaces reads
// the same bytes and lies farther back, so it is never a better choice.
constexpr size_t PREFIX = MAX_MATCH;
// Room past the end so that the match comparison can load eight bytes at a time.
constexpr size_t PAD = 16;
constexpr int HASH_BITS = 16;
constexpr uint32_t HASH_SIZE = uint32_t(1) << HASH_BITS;
// Positions are 64-bit: an input may come close to 4 GiB.
using Position = int64_t;
constexpr Position NO_POSITION = -1;
constexpr uint32_t LITERAL_BITS = 9;
constexpr uint32_t MATCH_BITS = 17;

inline uint32_t hash3(const uint8_t* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    return (v * 2654435761u) >> (32 - HASH_BITS);
}

inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Length of the common run of a and b, at most limit (<= MAX_MATCH). Both pointers have
// at least 16 readable bytes past limit's reach thanks to PAD.
inline size_t commonLength(const uint8_t* a, const uint8_t* b, size_t limit) {
    size_t n = 0;
    while (n < limit) {
        uint64_t diff = load64(a + n) ^ load64(b + n);
        if (diff != 0) {
            // The first differing byte is the lowest-addressed one that differs.
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            n += size_t(__builtin_clzll(diff)) >> 3;
#else
            n += size_t(__builtin_ctzll(diff)) >> 3;
#endif
            return n < limit ? n : limit;
        }
        n += 8;
    }
    return limit;
}

// Longest match (length and distance back in the prefixed stream) for every input
// position. Distances run from 1 to RING_SIZE; a distance of RING_SIZE reads the ring
// slot that is about to be overwritten, which the decoder still holds.
struct MatchTable {
    std::vector<uint8_t> length;
    std::vector<uint16_t> distance;  // RING_SIZE is stored as 0
};

// Tree slots are kept for twice the window so that a node RING_SIZE back is still whole.
constexpr size_t TREE_SLOTS = 2 * RING_SIZE;

// Binary search trees of the positions in the window, one per 3-byte hash, ordered by the
// MAX_MATCH bytes that follow each position. Every insertion makes the new position the
// root and splits the old tree along the search path, so positions fall along any path
// from the root: the first node out of the window ends the search, and the longest match
// is among the nodes the path meets (the new position's neighbours in that order).
// Needs MAX_MATCH bytes after p; returns the best length (0 if below MIN_MATCH).
size_t insertAndMatch(const uint8_t* b, size_t p, std::vector<Position>& head, std::vector<Position>& son,
                      size_t& bestDistance) {
    const uint32_t h = hash3(b + p);
    Position cur = head[h];
    head[h] = Position(p);
    Position* right = &son[(p & (TREE_SLOTS - 1)) * 2 + 1];
    Position* left = &son[(p & (TREE_SLOTS - 1)) * 2];
    size_t rightLen = 0;  // common length with the nearest node known to sort above p
    size_t leftLen = 0;   // ... and below
    size_t best = 0;
    const uint8_t* here = b + p;
    for (;;) {
        if (cur == NO_POSITION || p - size_t(cur) > RING_SIZE) {
            *left = NO_POSITION;
            *right = NO_POSITION;
            break;
        }
        Position* pair = &son[(size_t(cur) & (TREE_SLOTS - 1)) * 2];
        const uint8_t* there = b + cur;
        // Everything under this node sorts between the two bounds, so it shares at least
        // the shorter of their common lengths with p.
        size_t len = leftLen < rightLen ? leftLen : rightLen;
        len += commonLength(there + len, here + len, MAX_MATCH - len);
        if (len > best) {
            best = len;
            bestDistance = p - size_t(cur);
        }
        if (len == MAX_MATCH) {
            // Same first MAX_MATCH bytes: the new position takes the old one's place, being
            // nearer and equal for every match that can be asked of it.
            *left = pair[0];
            *right = pair[1];
            break;
        }
        if (there[len] < here[len]) {
            *left = cur;
            left = pair + 1;
            cur = *left;
            leftLen = len;
        } else {
            *right = cur;
            right = pair;
            cur = *right;
            rightLen = len;
        }
    }
    return best >= MIN_MATCH ? best : 0;
}

void findLongestMatches(const uint8_t* data, size_t size, MatchTable& table) {
    const size_t total = PREFIX + size;
    std::vector<uint8_t> buf(total + PAD, 0);
    std::memset(buf.data(), RING_FILL, PREFIX);
    if (size != 0) std::memcpy(buf.data() + PREFIX, data, size);
    const uint8_t* b = buf.data();

    std::vector<Position> head(HASH_SIZE, NO_POSITION);
    std::vector<Position> son(TREE_SLOTS * 2, NO_POSITION);
    table.length.assign(size, 0);
    table.distance.assign(size, 0);

    // The trees compare MAX_MATCH bytes, so they serve every position with that many
    // bytes left; the last few positions are searched directly.
    const size_t treeEnd = total >= MAX_MATCH ? total - MAX_MATCH + 1 : 0;
    for (size_t p = 0; p < treeEnd; ++p) {
        size_t distance = 0;
        const size_t len = insertAndMatch(b, p, head, son, distance);
        if (p >= PREFIX && len != 0) {
            table.length[p - PREFIX] = uint8_t(len);
            table.distance[p - PREFIX] = uint16_t(distance & (RING_SIZE - 1));
        }
    }
    for (size_t p = treeEnd > PREFIX ? treeEnd : PREFIX; p < total; ++p) {
        const size_t limit = total - p;
        size_t best = 0;
        size_t bestDistance = 0;
        const size_t first = p > RING_SIZE ? p - RING_SIZE : 0;
        for (size_t c = p; c-- > first && best < limit;) {
            const size_t len = commonLength(b + c, b + p, limit);
            if (len > best) {
                best = len;
                bestDistance = p - c;
            }
        }
        if (best >= MIN_MATCH) {
            table.length[p - PREFIX] = uint8_t(best);
            table.distance[p - PREFIX] = uint16_t(bestDistance & (RING_SIZE - 1));
        }
    }
}

// Shortest path over positions: each step is a literal (9 bits) or a match of any length
// from 3 to the longest one found there (17 bits). The bytes of the data are the bits
// rounded up to whole bytes (a flag bit per item plus 8 bits per data byte), so the
// fewest bits also give the fewest bytes. Returns the chosen step length per position
// (1 for a literal) and the total bits.
uint64_t chooseParse(const MatchTable& table, size_t size, std::vector<uint8_t>& step) {
    step.assign(size, 1);
    // cost[i % WINDOW] holds the bits needed from position i to the end.
    constexpr size_t WINDOW = 32;
    uint64_t cost[WINDOW] = {};
    for (size_t i = size; i-- > 0;) {
        uint64_t best = cost[(i + 1) % WINDOW] + LITERAL_BITS;
        uint8_t bestStep = 1;
        const size_t longest = table.length[i];
        for (size_t len = MIN_MATCH; len <= longest; ++len) {
            const uint64_t c = cost[(i + len) % WINDOW] + MATCH_BITS;
            // Ties go to the longer match: fewer items for the decoder to walk.
            if (c <= best) {
                best = c;
                bestStep = uint8_t(len);
            }
        }
        cost[i % WINDOW] = best;
        step[i] = bestStep;
    }
    return cost[0];
}

void putHeader(std::vector<uint8_t>& out, uint8_t lastChar, uint32_t size) {
    out.insert(out.end(), SIGNATURE, SIGNATURE + sizeof SIGNATURE);
    out.push_back(MODE_A);
    out.push_back(lastChar);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(size >> shift));
}

}  // namespace

const char* describeExpandResult(ExpandResult result) {
    switch (result) {
    case ExpandResult::Ok: return "ok";
    case ExpandResult::TruncatedHeader: return "not an SZDD file: shorter than its 14-byte header";
    case ExpandResult::BadSignature: return "not an SZDD file: wrong signature";
    case ExpandResult::BadMode: return "unsupported SZDD compression mode (only \"A\" is known)";
    case ExpandResult::TruncatedData: return "truncated SZDD data: it ends before the announced size";
    case ExpandResult::MatchOverrun: return "corrupt SZDD data: a match runs past the announced size";
    case ExpandResult::TrailingData: return "corrupt SZDD data: extra data after the announced size";
    }
    return "unknown error";
}

uint64_t optimalParseBits(const uint8_t* data, size_t size) {
    MatchTable table;
    findLongestMatches(data, size, table);
    std::vector<uint8_t> step;
    return chooseParse(table, size, step);
}

bool compress(const uint8_t* data, size_t size, uint8_t lastChar, std::vector<uint8_t>& out) {
    out.clear();
    if (uint64_t(size) >= MAX_INPUT) return false;
    MatchTable table;
    findLongestMatches(data, size, table);
    std::vector<uint8_t> step;
    const uint64_t bits = chooseParse(table, size, step);

    out.reserve(HEADER_SIZE + size_t((bits + 7) / 8));
    putHeader(out, lastChar, uint32_t(size));

    size_t flagAt = 0;
    unsigned flagBit = 8;
    for (size_t i = 0; i < size; i += step[i]) {
        if (flagBit == 8) {
            flagAt = out.size();
            out.push_back(0);
            flagBit = 0;
        }
        if (step[i] == 1) {
            out[flagAt] = uint8_t(out[flagAt] | (1u << flagBit));
            out.push_back(data[i]);
        } else {
            const size_t distance = table.distance[i] == 0 ? RING_SIZE : table.distance[i];
            const size_t ringPos = (RING_START + i - distance) & (RING_SIZE - 1);
            out.push_back(uint8_t(ringPos & 0xFF));
            out.push_back(uint8_t(((ringPos >> 4) & 0xF0) | (step[i] - MIN_MATCH)));
        }
        ++flagBit;
    }
    return true;
}

ExpandResult readHeader(const uint8_t* data, size_t size, Header& header) {
    if (size < HEADER_SIZE) return ExpandResult::TruncatedHeader;
    if (std::memcmp(data, SIGNATURE, sizeof SIGNATURE) != 0) return ExpandResult::BadSignature;
    header.mode = data[8];
    header.lastChar = data[9];
    header.expandedSize = uint32_t(data[10]) | uint32_t(data[11]) << 8 | uint32_t(data[12]) << 16 |
                          uint32_t(data[13]) << 24;
    if (header.mode != MODE_A) return ExpandResult::BadMode;
    return ExpandResult::Ok;
}

ExpandResult expand(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    out.clear();
    Header header;
    const ExpandResult headerResult = readHeader(data, size, header);
    if (headerResult != ExpandResult::Ok) return headerResult;

    // A hostile header may announce 4 GiB; reserve only what the data could produce
    // (a 2-byte match and its flag bit yield at most 18 bytes).
    const uint64_t reachable = uint64_t(size - HEADER_SIZE) * 9 + 8;
    out.reserve(size_t(header.expandedSize < reachable ? header.expandedSize : reachable));

    uint8_t ring[RING_SIZE];
    std::memset(ring, RING_FILL, sizeof ring);
    size_t write = RING_START;
    size_t in = HEADER_SIZE;
    uint64_t produced = 0;
    const uint64_t wanted = header.expandedSize;

    while (produced < wanted) {
        if (in >= size) return ExpandResult::TruncatedData;
        const unsigned flags = data[in++];
        for (unsigned bit = 0; bit < 8 && produced < wanted; ++bit) {
            if (flags & (1u << bit)) {
                if (in >= size) return ExpandResult::TruncatedData;
                const uint8_t c = data[in++];
                ring[write] = c;
                write = (write + 1) & (RING_SIZE - 1);
                out.push_back(c);
                ++produced;
            } else {
                if (size - in < 2) return ExpandResult::TruncatedData;
                const unsigned lo = data[in];
                const unsigned hi = data[in + 1];
                in += 2;
                size_t from = lo | ((hi & 0xF0) << 4);
                const unsigned length = (hi & 0x0F) + MIN_MATCH;
                if (produced + length > wanted) return ExpandResult::MatchOverrun;
                // Byte by byte through the ring: a source that overlaps the write
                // position repeats what this same match has just written.
                for (unsigned k = 0; k < length; ++k) {
                    const uint8_t c = ring[from];
                    ring[write] = c;
                    from = (from + 1) & (RING_SIZE - 1);
                    write = (write + 1) & (RING_SIZE - 1);
                    out.push_back(c);
                }
                produced += length;
            }
        }
    }
    if (in != size) return ExpandResult::TrailingData;
    return ExpandResult::Ok;
}

uint8_t lastCharOfName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (start >= path.size()) return 0;
    return uint8_t(path.back());
}

}  // namespace szdd
