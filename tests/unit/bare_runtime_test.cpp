// The C functions of the programs that link without the C runtime, built here
// under other names and held against the host's C library.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#define BARE_RUNTIME_NAME(name) bare_##name
#include "state/bare_runtime.cpp"

TEST(BareRuntime, MemoryFunctionsAgreeWithTheCLibrary) {
    unsigned char a[] = {1, 2, 0x80, 0xFF, 7}, b[] = {1, 2, 0x7F, 0xFF, 7};
    // Bytes compare unsigned: 0x80 is greater than 0x7F.
    EXPECT_GT(bare_memcmp(a, b, 5), 0);
    EXPECT_LT(bare_memcmp(b, a, 5), 0);
    EXPECT_EQ(bare_memcmp(a, b, 2), 0);
    EXPECT_EQ(bare_memcmp(a, b, 0), 0);
    EXPECT_EQ(bare_memchr(a, 0xFF, 5), a + 3);
    EXPECT_EQ(bare_memchr(a, 0xFF + 256, 5), a + 3);  // the value is taken as unsigned char
    EXPECT_EQ(bare_memchr(a, 7, 4), nullptr);
    char buffer[8] = "abcdefg";
    EXPECT_EQ(bare_memset(buffer + 1, 0x1FF, 3), buffer + 1);
    EXPECT_EQ(std::memcmp(buffer, "a\xFF\xFF\xFF" "efg", 8), 0);
    EXPECT_EQ(bare_memcpy(buffer, "xyz", 3), buffer);
    EXPECT_EQ(std::memcmp(buffer, "xyz\xFF" "efg", 8), 0);
}

TEST(BareRuntime, MemmoveCopiesOverlappingRangesInBothDirections) {
    struct Case {
        int from, to, count;
        const char *expected;
    } cases[] = {
        {0, 2, 5, "ababcdeh"},  // forwards over itself: must copy from the end
        {2, 0, 5, "cdefgfgh"},  // backwards over itself: must copy from the start
        {3, 3, 4, "abcdefgh"},
        {0, 4, 4, "abcdabcd"},
        {1, 1, 0, "abcdefgh"},
    };
    for (const Case &c : cases) {
        char text[9] = "abcdefgh";
        EXPECT_EQ(bare_memmove(text + c.to, text + c.from, c.count), text + c.to);
        EXPECT_STREQ(text, c.expected) << c.from << " to " << c.to;
    }
}

TEST(BareRuntime, StringFunctionsAgreeWithTheCLibrary) {
    const char *texts[] = {"", "a", "abc", "ab\xE9", "\x81\x5C", "abd"};
    for (const char *left : texts) {
        EXPECT_EQ(bare_strlen(left), std::strlen(left));
        EXPECT_EQ(bare_strnlen(left, 2), strnlen(left, 2));
        EXPECT_EQ(bare_strchr(left, 'b'), std::strchr(left, 'b')) << left;
        EXPECT_EQ(bare_strchr(left, 0), left + std::strlen(left));
        for (const char *right : texts) {
            const int ours = bare_strcmp(left, right), theirs = std::strcmp(left, right);
            EXPECT_EQ(ours < 0, theirs < 0) << left << " " << right;
            EXPECT_EQ(ours == 0, theirs == 0) << left << " " << right;
            for (size_t most : {0, 1, 2, 3, 9}) {
                const int ourCut = bare_strncmp(left, right, most), theirCut = std::strncmp(left, right, most);
                EXPECT_EQ(ourCut < 0, theirCut < 0) << left << " " << right << " " << most;
                EXPECT_EQ(ourCut == 0, theirCut == 0) << left << " " << right << " " << most;
            }
        }
    }
}

TEST(BareRuntime, StrtoulTakesWhatTheCLibraryTakes) {
    struct Case {
        const char *text;
        int base;
    } cases[] = {
        {"12345", 10}, {"  \t+42x", 10}, {"-1", 10}, {"4294967295", 10}, {"4294967296", 10},
        {"99999999999999999999", 10}, {"0x1F", 16}, {"0x1F", 0}, {"017", 0}, {"0", 0}, {"0x", 16},
        {"0xg", 0}, {"zz", 36}, {"", 10}, {"abc", 10}, {"-", 10}, {"1010", 2},
    };
    for (const Case &c : cases) {
        char *ourEnd = nullptr, *theirEnd = nullptr;
        const unsigned long ours = bare_strtoul(c.text, &ourEnd, c.base);
        const unsigned long theirs = std::strtoul(c.text, &theirEnd, c.base);
        // Both take unsigned long of the host, so an overflow is ULONG_MAX for both.
        EXPECT_EQ(ours, theirs) << c.text << " base " << c.base;
        EXPECT_EQ(ourEnd - c.text, theirEnd - c.text) << c.text << " base " << c.base;
    }
    // A base the C library does not define takes nothing.
    for (int base : {1, 37, -2}) {
        char *end = nullptr;
        EXPECT_EQ(bare_strtoul("12", &end, base), 0ul);
        EXPECT_STREQ(end, "12");
    }
}
