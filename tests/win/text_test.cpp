// The bounded format helper as the Windows build has it (a long of 32 bits):
// the native table test compares it with the host's snprintf.
#include <gtest/gtest.h>

#include <cstring>

#include "state/text.h"

TEST(Text, FormatCutsCleanlyAndSaysSo) {
    struct Case {
        const char *text;
        bool whole;
        const char *kept;
    } cases[] = {
        {"012345", true, "012345"},
        {"0123456", true, "0123456"},  // exactly full
        {"01234567", false, "0123456"},
        {"0123456789abcdef", false, "0123456"},
        {"", true, ""},
    };
    for (const Case &c : cases) {
        char buffer[8];
        memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(formatText(buffer, "%s", c.text), c.whole) << c.text;
        EXPECT_STREQ(buffer, c.kept);
    }
    char one[1] = {'x'};
    EXPECT_FALSE(formatText(one, "%d", 5));
    EXPECT_EQ(one[0], 0);
    EXPECT_TRUE(formatText(one, "%s", ""));
    char line[64];
    EXPECT_TRUE(formatText(line, " Available: %lu KB, Required: %d KB", 4294967295ul, 6440));
    EXPECT_STREQ(line, " Available: 4294967295 KB, Required: 6440 KB");
    EXPECT_TRUE(formatText(line, "From=%.*s|", 3, "abcdef0123456789abcdef0123456789abcdef"));
    EXPECT_STREQ(line, "From=abc|");
}
