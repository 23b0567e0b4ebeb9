// Tests of the SZDD packer: the optimal parse against exhaustive and brute-force searches,
// the expander on hand-built streams, interchange with mscompress/msexpand, and the CLI.
#include "szdd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A letter repeated in the alphabet is drawn more often: eight spaces and an x give a space about
// eight times in nine. A small alphabet produces many matches. The alphabet must not be empty,
// since its size is the divisor.
Bytes randomBytes(std::mt19937& rng, size_t n, const std::string& alphabet) {
    Bytes out(n);
    for (auto& b : out) b = uint8_t(alphabet[rng() % alphabet.size()]);
    return out;
}

Bytes randomBinary(std::mt19937& rng, size_t n) {
    Bytes out(n);
    for (auto& b : out) b = uint8_t(rng());
    return out;
}

// Mixed data: text runs, repeated binary records and noise, so that matches of every
// length and distance (including past the 4 KiB window) turn up.
Bytes mixedData(uint32_t seed, size_t n) {
    // The generator is seeded from the argument alone, so a failing case comes back on the next
    // run.
    std::mt19937 rng(seed);
    static const char* words[] = {"the ", "quelt ", "setup ", "    ", "file ", "\r\n", "data", "0000"};
    Bytes out;
    while (out.size() < n) {
        switch (rng() % 4) {
        case 0:
            for (int k = 0; k < 30; ++k) {
                const char* w = words[rng() % 8];
                out.insert(out.end(), w, w + std::strlen(w));
            }
            break;
        case 1: {
            // Distances run from 1 to 6000, so some copies come from further back than the 4096
            // bytes the ring can hold, and the compressor must find another way to code them.
            const size_t back = 1 + rng() % 6000;
            const size_t len = 1 + rng() % 40;
            // The output grows with each step, so a length greater than the distance repeats bytes
            // this same loop has just added. Before enough output exists a space is used instead.
            for (size_t k = 0; k < len; ++k) out.push_back(out.size() >= back ? out[out.size() - back] : 0x20);
            break;
        }
        case 2:
            for (int k = 0; k < 50; ++k) out.push_back(uint8_t(rng()));
            break;
        default:
            out.insert(out.end(), 1 + rng() % 60, uint8_t(rng() % 3 == 0 ? ' ' : rng()));
        }
    }
    // The loop stops only after a whole piece, so the data can overshoot and is cut to the exact
    // size here.
    out.resize(n);
    return out;
}

// --- Reference search, written from the decoder's point of view -------------------------

// Longest length a match item at `pos` can reproduce, trying every ring position and
// copying byte by byte as the decoder does (so reads see what the match itself wrote).
size_t bruteLongest(const Bytes& input, size_t pos, const std::vector<uint8_t>& ring) {
    // The slot that the byte at this position will be written to; the match's own output goes
    // there and onwards.
    const size_t write = (szdd::RING_START + pos) % szdd::RING_SIZE;
    const size_t limit = std::min(szdd::MAX_MATCH, input.size() - pos);
    size_t best = 0;
    for (size_t s = 0; s < szdd::RING_SIZE && best < limit; ++s) {
        uint8_t written[szdd::MAX_MATCH];
        size_t k = 0;
        for (; k < limit; ++k) {
            const size_t from = (s + k) % szdd::RING_SIZE;
            // How far this slot lies beyond the write position, going round the ring. If it is
            // less than k, the match has already overwritten the slot and the new byte counts. In
            // "aaaaaa" at position 1, source 0xFF0 first reads the stored a, then 0xFF1, which the
            // match itself has just written, and so reaches length 5.
            const size_t sinceWrite = (from + szdd::RING_SIZE - write) % szdd::RING_SIZE;
            const uint8_t c = sinceWrite < k ? written[sinceWrite] : ring[from];
            if (c != input[pos + k]) break;
            written[k] = c;
        }
        best = std::max(best, k);
    }
    return best;
}

std::vector<size_t> bruteLongestAll(const Bytes& input) {
    std::vector<size_t> longest(input.size());
    std::vector<uint8_t> ring(szdd::RING_SIZE, szdd::RING_FILL);
    size_t w = szdd::RING_START;
    for (size_t i = 0; i < input.size(); ++i) {
        // The search must run before this byte is stored. At that moment the ring is exactly what
        // the decoder holds, so the slot at the write position still has its old content, 4096
        // bytes back.
        longest[i] = bruteLongest(input, i, ring);
        ring[w] = input[i];
        w = (w + 1) % szdd::RING_SIZE;
    }
    return longest;
}

// Every parse, item by item; returns the smallest SZDD file size in bytes.
void searchAllParses(const std::vector<size_t>& longest, size_t pos, size_t literals, size_t matches,
                     size_t& bestBytes) {
    if (pos == longest.size()) {
        const size_t items = literals + matches;
        // Each item costs one flag bit, rounded up to whole bytes for the file; a literal adds one
        // byte and a match two. "aaaaaa" as a literal and a match gives 14 + 1 + 1 + 2 = 18 bytes.
        bestBytes = std::min(bestBytes, szdd::HEADER_SIZE + (items + 7) / 8 + literals + 2 * matches);
        return;
    }
    // A literal is possible at every position, so each branch reaches the end of the input and at
    // least one size is recorded.
    searchAllParses(longest, pos + 1, literals + 1, matches, bestBytes);
    // Any shorter length is possible too, because the start of a match is itself a match. Trying
    // them all makes the work grow exponentially, so this search suits only short or hardly
    // repetitive inputs.
    for (size_t len = szdd::MIN_MATCH; len <= longest[pos]; ++len) {
        searchAllParses(longest, pos + len, literals, matches + 1, bestBytes);
    }
}

size_t exhaustiveBestBytes(const Bytes& input) {
    size_t best = SIZE_MAX;
    searchAllParses(bruteLongestAll(input), 0, 0, 0, best);
    return best;
}

// Shortest path in bits over brute-force match lengths.
uint64_t referenceBits(const Bytes& input) {
    const std::vector<size_t> longest = bruteLongestAll(input);
    // cost[i] is the fewest bits that code the input from i to its end, and the extra last entry
    // stays 0. Working backwards means every entry a match can jump to is already final.
    std::vector<uint64_t> cost(input.size() + 1, 0);
    for (size_t i = input.size(); i-- > 0;) {
        // A literal takes its flag bit and 8 data bits, a match its flag bit and 16. "aaaaaa"
        // costs 9 + 17 = 26 bits, against 54 for six literals.
        cost[i] = cost[i + 1] + 9;
        for (size_t len = szdd::MIN_MATCH; len <= longest[i]; ++len) cost[i] = std::min(cost[i], cost[i + len] + 17);
    }
    return cost[0];
}

// This returns a value, so it must use EXPECT: the ASSERT macros return from the function without
// one and compile only where the return type is void.
Bytes compressed(const Bytes& input, uint8_t lastChar = 'x') {
    Bytes out;
    EXPECT_TRUE(szdd::compress(input.data(), input.size(), lastChar, out));
    return out;
}

// A failed ASSERT leaves only this helper, and the calling test goes on to its next input. The
// text passed in tells which input failed.
void expectRoundTrip(const Bytes& input, const char* what) {
    const Bytes packed = compressed(input);
    Bytes back;
    ASSERT_EQ(szdd::expand(packed.data(), packed.size(), back), szdd::ExpandResult::Ok) << what;
    ASSERT_EQ(back, input) << what;
}

// --- Compressor ------------------------------------------------------------------------

TEST(SzddCompress, HeaderCarriesSignatureModeLastCharAndLittleEndianSize) {
    // The bytes of 0x012345 all differ, so a size written in the wrong byte order cannot pass by
    // chance.
    Bytes input(0x012345, 'q');
    const Bytes out = compressed(input, 't');
    ASSERT_GE(out.size(), szdd::HEADER_SIZE);
    const Bytes expected = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33, 0x41, 't', 0x45, 0x23, 0x01, 0x00};
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 14), expected);
}

TEST(SzddCompress, EmptyInputIsAHeaderOnly) {
    const Bytes out = compressed(Bytes(), 'n');
    const Bytes expected = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33, 0x41, 'n', 0, 0, 0, 0};
    EXPECT_EQ(out, expected);
    // The vector starts with content to show that expanding an empty file clears what was there.
    Bytes back = {1, 2};
    EXPECT_EQ(szdd::expand(out.data(), out.size(), back), szdd::ExpandResult::Ok);
    EXPECT_TRUE(back.empty());
}

TEST(SzddCompress, KnownStreamsFlagFromTheLowestBitAndOverlapMatches) {
    struct Case {
        const char* input;
        Bytes data;  // after the header
    };
    // A match is two bytes. The first holds the low eight bits of the ring position, the high half
    // of the second its upper four bits, and the low half the length less 3. So F0 F2 means
    // position 0xFF0 and length 2 + 3 = 5.
    const Case cases[] = {
        // A literal then an overlapping match of 5 from the write start 0xFF0.
        {"aaaaaa", {0x01, 'a', 0xF0, 0xF2}},
        // Literals are flagged from the lowest bit up; eight of them fill one flag byte.
        {"abcdefgh", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}},
        {"abcdefghi", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x01, 'i'}},
    };
    for (const Case& c : cases) {
        const Bytes out = compressed(bytesOf(c.input));
        EXPECT_EQ(Bytes(out.begin() + 14, out.end()), c.data) << c.input;
    }
}

TEST(SzddCompress, RoundTripsEveryKindOfInput) {
    std::mt19937 rng(7);
    struct Case {
        const char* what;
        Bytes input;
    };
    std::vector<Case> cases = {
        {"one byte", {0x41}},
        {"one space", {0x20}},
        {"two spaces", bytesOf("  ")},
        {"long run of spaces", Bytes(10000, ' ')},
        {"zeros", Bytes(100000, 0)},
        {"random binary", randomBinary(rng, 70000)},
        {"two-letter text", randomBytes(rng, 50000, "ab")},
        {"mixed", mixedData(1, 300000)},
    };
    // Sizes around the window and around whole flag bytes.
    for (size_t n : {4095, 4096, 4097, 8191, 8192, 8193, 7, 8, 9, 15, 16, 17}) {
        cases.push_back({"random near a boundary", randomBinary(rng, n)});
        cases.push_back({"spaces and letters near a boundary", randomBytes(rng, n, " a")});
    }
    for (const Case& c : cases) expectRoundTrip(c.input, c.what);
}

TEST(SzddCompress, OutputIsTheSmallestOfAllParses) {
    std::mt19937 rng(2024);
    std::vector<Bytes> inputs;
    for (const std::string alphabet : {" ", " a", "ab", "abc", " ab\n"}) {
        // Short lengths keep the exhaustive search quick; twelve trials for each length and
        // alphabet make up for it in variety.
        for (size_t n = 1; n <= 14; ++n) {
            for (int trial = 0; trial < 12; ++trial) inputs.push_back(randomBytes(rng, n, alphabet));
        }
    }
    for (const char* s : {"aaaaaaaaaaaaaaaaaaaaaaaaa", "                      x", "abcabcabcabcabcabcab",
                          "abcdefghijklmnopqrstuvwx", "ab  ab  ab  ab  ab  ab", "xyzxyzxyzqxyzxyzxyzq"}) {
        inputs.push_back(bytesOf(s));
    }
    for (const Bytes& input : inputs) {
        const std::string shown(input.begin(), input.end());
        EXPECT_EQ(compressed(input).size(), exhaustiveBestBytes(input)) << "'" << shown << "'";
        // Bits are the finer measure: rounding flags up to whole bytes can hide a parse that is a
        // few bits worse. The file size above checks the finished stream, and this checks the
        // parse itself.
        EXPECT_EQ(szdd::optimalParseBits(input.data(), input.size()), referenceBits(input)) << "'" << shown << "'";
    }
}

TEST(SzddCompress, MatchFinderAgreesWithBruteForceAcrossTheWindow) {
    std::mt19937 rng(99);
    struct Case {
        const char* what;
        Bytes input;
    };
    std::vector<Case> cases;
    // A block repeated at distance 4096 (the farthest the ring reaches) and at 4097 (one
    // too far): the first must be found, the second must not be used.
    for (size_t period : {4096u, 4097u, 4095u}) {
        Bytes block = randomBinary(rng, period);
        Bytes input = block;
        // The repeated 600 bytes are far longer than one match can be, so many matches in a row
        // must be found at the same distance.
        input.insert(input.end(), block.begin(), block.begin() + 600);
        cases.push_back({"repeated block", input});
    }
    cases.push_back({"mixed", mixedData(5, 9000)});
    cases.push_back({"sparse letters in spaces", randomBytes(rng, 6000, "        x")});
    for (const Case& c : cases) {
        // These inputs are too long to try every parse, so the shortest path over brute-force
        // match lengths serves as the reference.
        EXPECT_EQ(szdd::optimalParseBits(c.input.data(), c.input.size()), referenceBits(c.input)) << c.what;
        expectRoundTrip(c.input, c.what);
    }
}

TEST(SzddCompress, RefusesFourGibibytes) {
    // The size check comes before the data is touched, so a null pointer is never read.
    Bytes out;
    // This is the first size that is refused. The header has four bytes for the size, so the
    // largest it can state is one byte less.
    EXPECT_FALSE(szdd::compress(nullptr, size_t(szdd::MAX_INPUT), 'x', out));
    EXPECT_TRUE(out.empty());
}

// --- Expander --------------------------------------------------------------------------

Bytes szddFile(uint32_t size, const Bytes& data, uint8_t mode = 0x41) {
    // The announced size and the data are independent, so a case can state a size its data does
    // not deliver. The size is stored lowest byte first.
    Bytes out = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33, mode, 'x',
                 uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(SzddExpand, HandBuiltStreams) {
    using R = szdd::ExpandResult;
    struct Case {
        const char* what;
        Bytes file;
        R result;
        std::string output;  // checked when the result is Ok
    };
    // Flag 0xFE has only its lowest bit clear, so a match comes first and two literals follow.
    // Expanding ends once the announced size is reached: the clear bits after the single z are not
    // read as matches, but any byte left in the file after that point is an error.
    const Case cases[] = {
        {"empty", szddFile(0, {}), R::Ok, ""},
        {"match before any output reads the spaces", szddFile(3, {0x00, 0x00, 0x00}), R::Ok, "   "},
        {"longest match of spaces", szddFile(18, {0x00, 0x34, 0x1F}), R::Ok, std::string(18, ' ')},
        {"overlapping match repeats its own output", szddFile(6, {0x01, 'a', 0xF0, 0xF2}), R::Ok, "aaaaaa"},
        {"source at the write position reads the old slot", szddFile(4, {0x01, 'a', 0xF1, 0xF0}), R::Ok, "a   "},
        {"flag bits from the lowest up", szddFile(5, {0xFE, 0xF0, 0xF0, 'a', 'b'}), R::Ok, "   ab"},
        {"unused flag bits are ignored", szddFile(1, {0x01, 'z'}), R::Ok, "z"},
        {"ring wraps at 4096", szddFile(20, {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xFF, 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 0x0F, 'q', 'r', 's', 't'}), R::Ok, "abcdefghijklmnopqrst"},
        {"match reads across the ring's wrap", szddFile(23, {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xFF, 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 0x0F, 'q', 'r', 's', 't', 0xF0, 0xF0}), R::Ok, "abcdefghijklmnopqrstabc"},
        {"header cut short", [] { Bytes f = szddFile(0, {}); f.pop_back(); return f; }(), R::TruncatedHeader, ""},
        {"nothing at all", {}, R::TruncatedHeader, ""},
        {"wrong signature", [] { Bytes f = szddFile(0, {}); f[7] = 0x34; return f; }(), R::BadSignature, ""},
        {"mode B", szddFile(0, {}, 0x42), R::BadMode, ""},
        {"no flag byte", szddFile(1, {}), R::TruncatedData, ""},
        {"literal missing", szddFile(2, {0x03, 'a'}), R::TruncatedData, ""},
        {"match cut in half", szddFile(3, {0x00, 0xF0}), R::TruncatedData, ""},
        {"fewer bytes than announced", szddFile(9, {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}), R::TruncatedData, ""},
        {"match runs past the announced size", szddFile(2, {0x00, 0x00, 0x00}), R::MatchOverrun, ""},
        {"data after the announced size", szddFile(1, {0x03, 'a', 'b'}), R::TrailingData, ""},
        {"flag byte after the announced size", szddFile(8, {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xFF}), R::TrailingData, ""},
        {"data in an empty file", szddFile(0, {0x00}), R::TrailingData, ""},
        {"size near 4 GiB with little data", szddFile(0xFFFFFFFFu, {0x00, 0x00, 0x0F}), R::TruncatedData, ""},
    };
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_EQ(szdd::expand(c.file.data(), c.file.size(), out), c.result) << c.what;
        // Only a successful result promises an output; what a failed call leaves in the vector is
        // not checked.
        if (c.result == R::Ok) {
            EXPECT_EQ(std::string(out.begin(), out.end()), c.output) << c.what;
        }
    }
}

TEST(SzddExpand, RingWrapIsReadBackByAMatch) {
    // 4096 distinct-ish literals fill the ring once; the write position is back at 0xFF0.
    // A match from 0x000 then reads the bytes written 16 items after the start.
    std::mt19937 rng(3);
    Bytes literals = randomBinary(rng, 4096 + 5);
    Bytes data;
    for (size_t i = 0; i < literals.size(); i += 8) {
        const size_t n = std::min<size_t>(8, literals.size() - i);
        // One set bit for each literal in the group: a full group gives 0xFF and the last five
        // give 0x1F, whose clear bit 5 announces the match added below.
        data.push_back(uint8_t((1u << n) - 1));
        data.insert(data.end(), literals.begin() + long(i), literals.begin() + long(i + n));
    }
    // 4101 = 512 * 8 + 5: the match is bit 5 of the last flag byte (a clear bit).
    data.push_back(0x00);
    // The upper position bits are 0 and the length is 15 + 3 = 18, the longest possible.
    data.push_back(0x0F);
    Bytes expected = literals;
    // Writing begins at 0xFF0, so literal 16 lands in slot 0. The five literals of the second turn
    // reach only slots 0xFF0 to 0xFF4, and the bytes read here are still those of the first.
    for (size_t k = 0; k < 18; ++k) expected.push_back(literals[16 + k]);
    const Bytes file = szddFile(uint32_t(expected.size()), data);
    Bytes out;
    ASSERT_EQ(szdd::expand(file.data(), file.size(), out), szdd::ExpandResult::Ok);
    EXPECT_EQ(out, expected);
}

TEST(SzddExpand, EveryCutOfAValidFileIsRefused) {
    const Bytes input = mixedData(11, 3000);
    const Bytes file = compressed(input);
    // The full length is left out, being the one valid case. Every shorter one must fail, which
    // also shows that the compressor adds no byte the expander could do without.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        Bytes out;
        EXPECT_NE(szdd::expand(file.data(), cut, out), szdd::ExpandResult::Ok) << cut;
    }
}

// --- Interchange with mscompress / msexpand --------------------------------------------

struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the chosen name over the six X in place, so it needs a string of our own
        // that can be changed.
        std::string pattern = (fs::temp_directory_path() / "szdd-test-XXXXXX").string();
        EXPECT_NE(::mkdtemp(&pattern[0]), nullptr);
        path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // Restores the owner's rights, without which the folder could not be emptied. Both calls
        // report through an error code, so the destructor does not throw.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

void writeFile(const std::string& path, const Bytes& data) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// A file that cannot be opened gives empty bytes and no error.
Bytes readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Runs a program and waits for it by its id; stdin/stdout/stderr can go to files.
int runProgram(const std::vector<std::string>& args, const std::string& stdinPath = "",
               const std::string& stdoutPath = "", const std::string& stderrPath = "") {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // An empty path leaves the stream shared with the test. The lambda runs only in the child,
        // so the test's own streams stay as they are.
        auto redirect = [](const std::string& path, int fd, int flags) {
            if (path.empty()) return;
            const int f = ::open(path.c_str(), flags, 0644);
            // _exit ends the child without running the exit handlers or flushing the stream
            // buffers it inherited from the test, which would otherwise print pending output
            // twice.
            if (f < 0) _exit(126);
            ::dup2(f, fd);
            ::close(f);
        };
        redirect(stdinPath, 0, O_RDONLY);
        redirect(stdoutPath, 1, O_WRONLY | O_CREAT | O_TRUNC);
        redirect(stderrPath, 2, O_WRONLY | O_CREAT | O_TRUNC);
        std::vector<char*> argv;
        // execv takes pointers to non-const characters. They point into the caller's strings,
        // which live until the program is replaced, and the list must end with a null pointer.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // Reached only when execv fails, as it does not return on success.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    // A program ended by a signal gives -1, which no normal exit code can equal, so a crash is not
    // mistaken for an expected failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Full paths are needed because execv does not search PATH.
const char* MSCOMPRESS = "/usr/bin/mscompress";
const char* MSEXPAND = "/usr/bin/msexpand";

// mscompress mangles inputs shorter than 16 bytes, so the shared samples are longer.
std::vector<Bytes> interchangeSamples() {
    std::mt19937 rng(42);
    return {mixedData(21, 120000), Bytes(50000, ' '), randomBinary(rng, 20000), randomBytes(rng, 30000, "ab \n"),
            bytesOf("hello hello hello world\n"), mixedData(22, 4113)};
}

TEST(SzddInterchange, ExpandsMscompressOutputAndIsNoLarger) {
    if (::access(MSCOMPRESS, X_OK) != 0) GTEST_SKIP() << "mscompress is not installed";
    TempDir dir;
    int index = 0;
    for (const Bytes& input : interchangeSamples()) {
        const std::string original = dir.file("sample" + std::to_string(index++) + ".bin");
        writeFile(original, input);
        ASSERT_EQ(runProgram({MSCOMPRESS, original}), 0);
        // mscompress puts its result beside the original, with an underscore added to the name.
        const Bytes theirs = readFile(original + "_");
        Bytes back;
        ASSERT_EQ(szdd::expand(theirs.data(), theirs.size(), back), szdd::ExpandResult::Ok) << original;
        EXPECT_EQ(back, input) << original;
        // Our parse is the smallest possible, so another packer's valid stream for the same input
        // can equal it but not beat it.
        EXPECT_LE(compressed(input).size(), theirs.size()) << original;
    }
}

TEST(SzddInterchange, MsexpandRestoresOurOutput) {
    if (::access(MSEXPAND, X_OK) != 0) GTEST_SKIP() << "msexpand is not installed";
    TempDir dir;
    std::vector<Bytes> samples = interchangeSamples();
    // The very short inputs can be added here because mscompress takes no part in this test.
    samples.push_back(Bytes());
    samples.push_back(bytesOf("   "));
    for (const Bytes& input : samples) {
        writeFile(dir.file("packed"), compressed(input));
        // Without file arguments msexpand works from standard input to standard output, so both
        // are redirected to files.
        ASSERT_EQ(runProgram({MSEXPAND}, dir.file("packed"), dir.file("restored"), dir.file("err")), 0);
        EXPECT_EQ(readFile(dir.file("restored")), input) << input.size();
    }
}

// --- The command-line tool -------------------------------------------------------------

const std::string SZDD_BIN = std::string(QUELT_NATIVE_BIN) + "/szdd";

std::vector<std::string> listDir(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory is listed in no particular order; sorting makes two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SzddCli, CompressAndExpandRoundTripWithTheNamesLastChar) {
    TempDir dir;
    const Bytes input = mixedData(8, 20000);
    writeFile(dir.file("text11.txt"), input);
    ASSERT_EQ(runProgram({SZDD_BIN, "compress", dir.file("text11.txt"), dir.file("text11.tx_")}), 0);
    const Bytes packed = readFile(dir.file("text11.tx_"));
    ASSERT_GE(packed.size(), szdd::HEADER_SIZE);
    // Byte 9 of the header holds the last character of the original name, which the packed name
    // replaces with an underscore. Here the tool takes it from text11.txt; the option below
    // overrides it.
    EXPECT_EQ(packed[9], 't');
    EXPECT_EQ(packed, compressed(input, 't'));

    ASSERT_EQ(runProgram({SZDD_BIN, "compress", "--last-char", "m", dir.file("text11.txt"), dir.file("o.mp_")}), 0);
    EXPECT_EQ(readFile(dir.file("o.mp_"))[9], 'm');

    ASSERT_EQ(runProgram({SZDD_BIN, "expand", dir.file("text11.tx_"), dir.file("back.txt")}), 0);
    EXPECT_EQ(readFile(dir.file("back.txt")), input);
    // The exact listing also shows that no temporary file stays behind.
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"back.txt", "o.mp_", "text11.tx_", "text11.txt"}));
}

TEST(SzddCli, EmptyFileGivesAFourteenByteFile) {
    TempDir dir;
    writeFile(dir.file("empty.dat"), {});
    ASSERT_EQ(runProgram({SZDD_BIN, "compress", dir.file("empty.dat"), dir.file("empty.da_")}), 0);
    EXPECT_EQ(readFile(dir.file("empty.da_")).size(), 14u);
    ASSERT_EQ(runProgram({SZDD_BIN, "expand", dir.file("empty.da_"), dir.file("again.dat")}), 0);
    // An empty result must still create its file, as a missing one would look like a failure.
    EXPECT_TRUE(fs::exists(dir.file("again.dat")));
    EXPECT_EQ(fs::file_size(dir.file("again.dat")), 0u);
}

TEST(SzddCli, FailuresReportOneLineAndLeaveNoOutput) {
    TempDir dir;
    const Bytes good = compressed(mixedData(9, 5000));
    writeFile(dir.file("good.sz"), good);
    writeFile(dir.file("plain.txt"), bytesOf("not compressed at all, just text\n"));
    writeFile(dir.file("cut.sz"), Bytes(good.begin(), good.end() - 3));
    Bytes extra = good;
    extra.push_back(0);
    writeFile(dir.file("extra.sz"), extra);
    Bytes modeB = good;
    modeB[8] = 'B';
    writeFile(dir.file("modeb.sz"), modeB);
    fs::create_directory(dir.file("sub"));
    writeFile(dir.file("unreadable"), bytesOf("secret"));
    fs::permissions(dir.file("unreadable"), fs::perms::none);
    // A privileged user can read the file despite its permissions, so the test asks the system
    // instead of assuming that the open will fail.
    const bool rootReadsAnything = ::access(dir.file("unreadable").c_str(), R_OK) == 0;

    struct Case {
        const char* what;
        std::vector<std::string> args;  // the output is dir/out unless a case names another
        const char* messagePart;
        bool needsPermissions = false;
    };
    const std::string out = dir.file("out");
    const Case cases[] = {
        {"missing input", {"compress", dir.file("absent.txt"), out}, "cannot open"},
        {"missing input to expand", {"expand", dir.file("absent.sz"), out}, "cannot open"},
        {"input is a folder", {"compress", dir.file("sub"), out}, "not a regular file"},
        {"unreadable input", {"compress", dir.file("unreadable"), out}, "cannot open", true},
        {"output folder missing", {"compress", dir.file("plain.txt"), dir.file("nowhere/out")}, "cannot create"},
        {"output is a folder", {"compress", dir.file("plain.txt"), dir.file("sub")}, "cannot write"},
        {"wrong signature", {"expand", dir.file("plain.txt"), out}, "wrong signature"},
        {"mode other than A", {"expand", dir.file("modeb.sz"), out}, "mode"},
        {"truncated stream", {"expand", dir.file("cut.sz"), out}, "truncated"},
        {"extra data", {"expand", dir.file("extra.sz"), out}, "extra data"},
    };
    const std::string errPath = dir.path.string() + ".err";
    // Taken once all the inputs exist; after each failure the folder must look exactly like this
    // again.
    const std::vector<std::string> before = listDir(dir.path);
    for (const Case& c : cases) {
        if (c.needsPermissions && rootReadsAnything) {
            std::printf("[ SKIPPED  ] %s: this user reads files without permission\n", c.what);
            continue;
        }
        std::vector<std::string> args = {SZDD_BIN};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // stderr goes beside the folder so that the folder's listing stays comparable.
        EXPECT_EQ(runProgram(args, "", "", errPath), 1) << c.what;
        const Bytes errBytes = readFile(errPath);
        const std::string err(errBytes.begin(), errBytes.end());
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        EXPECT_EQ(err.rfind("szdd: ", 0), 0u) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        EXPECT_NE(err.find(c.messagePart), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(listDir(dir.path), before) << c.what;
        // The listing does not descend into folders, so a file left inside this one needs its own
        // check.
        EXPECT_TRUE(fs::is_empty(dir.file("sub"))) << c.what;
    }
    // This file lies outside the temporary folder, whose destructor would not remove it.
    std::remove(errPath.c_str());
}

TEST(SzddCli, FailedExpandKeepsAnExistingOutputUnchanged) {
    TempDir dir;
    const Bytes good = compressed(mixedData(10, 5000));
    // With only the last byte missing, the error appears after nearly everything has been
    // expanded. A tool that wrote straight into the target would have destroyed the old content by
    // then.
    writeFile(dir.file("cut.sz"), Bytes(good.begin(), good.end() - 1));
    writeFile(dir.file("target"), bytesOf("previous content"));
    EXPECT_EQ(runProgram({SZDD_BIN, "expand", dir.file("cut.sz"), dir.file("target")}, "", "", dir.file("err")), 1);
    EXPECT_EQ(readFile(dir.file("target")), bytesOf("previous content"));
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"cut.sz", "err", "target"}));
}

TEST(SzddCli, RefusesInputsOfFourGibibytesOrMore) {
    TempDir dir;
    // Cut to 32 bits these sizes would become 0 and 12345 and look acceptable, so the check must
    // use the full width.
    for (const uint64_t size : {szdd::MAX_INPUT, szdd::MAX_INPUT + 12345}) {
        const std::string big = dir.file("big.bin");
        const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Extending the file by ftruncate leaves a hole instead of writing data, so the test needs
        // almost no disk space where sparse files are supported.
        const bool sparse = ::ftruncate(fd, off_t(size)) == 0;
        ::close(fd);
        if (!sparse) GTEST_SKIP() << "this filesystem refuses a sparse file of " << size << " bytes";
        EXPECT_EQ(runProgram({SZDD_BIN, "compress", big, dir.file("big.bi_")}, "", "", dir.file("err")), 1);
        const Bytes e = readFile(dir.file("err"));
        const std::string err(e.begin(), e.end());
        EXPECT_NE(err.find("4 GiB"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(dir.file("big.bi_")));
    }
}

TEST(SzddCli, UsageErrorsExitWithTwo) {
    TempDir dir;
    // --last-char belongs to compress only, so giving it to expand counts as wrong usage. Exit
    // code 2 is kept apart from 1, the code of a run that failed.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"compress"}, {"compress", "a"}, {"expand", "a", "b", "c"}, {"squash", "a", "b"}, {"expand", "--last-char", "x", "a", "b"}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {SZDD_BIN};
        args.insert(args.end(), c.begin(), c.end());
        EXPECT_EQ(runProgram(args, "", "", dir.file("err")), 2) << c.size();
    }
    // The shape of this command is right and only the option's value is too long, so 1 is expected
    // here instead of 2.
    EXPECT_EQ(runProgram({SZDD_BIN, "compress", "--last-char", "xy", "a", "b"}, "", "", dir.file("err")), 1);
}

}  // namespace
