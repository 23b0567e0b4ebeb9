// Bounded text helpers and the three joining rules.
#include <gtest/gtest.h>

#include <cstring>

#include "state/path_join.h"
#include "state/text.h"

// Fixed buffers are filled to their last byte and then beyond it, to pin down what a refusal
// leaves behind. Copying, appending and joining are all or nothing: they return false and the old
// text stands. Formatting also returns false but keeps the part that fits. The three joins differ
// in when they put a backslash between folder and name.
TEST(Text, CopyAndAppendRefuseWhatDoesNotFitAndKeepTheBuffer) {
    char buffer[6] = "ab";
    EXPECT_TRUE(appendText(buffer, "cde"));  // 5 characters and the NUL: exactly full
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_FALSE(appendText(buffer, "f"));
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_FALSE(copyText(buffer, "123456"));
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_TRUE(copyText(buffer, ""));
    EXPECT_STREQ(buffer, "");
}

TEST(Text, FormatCutsCleanlyAndSaysSo) {
    char buffer[8];
    EXPECT_TRUE(formatText(buffer, "%d-%s", 12, "ab"));
    EXPECT_STREQ(buffer, "12-ab");
    // Eight bytes hold seven characters and the NUL, so 0 to 6 remain.
    EXPECT_FALSE(formatText(buffer, "%s", "0123456789"));
    EXPECT_STREQ(buffer, "0123456");
}

TEST(PathJoin, TheThreeRules) {
    struct Case {
        bool (*join)(char *, size_t, const char *, const char *);
        const char *dir, *name, *expected;
    } cases[] = {
        {joinByLength, "C:\\", "Quelt", "C:\\Quelt"},
        {joinByLength, "C:\\Program files", "Quelt", "C:\\Program files\\Quelt"},
        {joinByLength, "", "Quelt", "Quelt"},
        {joinByLength, "D:", "Quelt", "D:Quelt"},
        {joinByLength, "C:\\ab", "x", "C:\\ab\\x"},
        {joinByLastChar, "D:", "text01.tx_", "D:\\text01.tx_"},
        {joinByLastChar, "D:\\SETUP\\", "text01.tx_", "D:\\SETUP\\text01.tx_"},
        {joinByLastChar, "C:\\WINDOWS\\Start Menu\\Programs", "Quelt", "C:\\WINDOWS\\Start Menu\\Programs\\Quelt"},
        {joinDirect, "C:\\Quelt", "\\pages", "C:\\Quelt\\pages"},
        {joinDirect, "C:\\Quelt\\", "\\pages", "C:\\Quelt\\\\pages"},
    };
    for (const Case &c : cases) {
        char out[64];
        ASSERT_TRUE(c.join(out, sizeof out, c.dir, c.name)) << c.dir << " + " << c.name;
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(PathJoin, AppendsInPlaceAndRefusesAPathThatWouldNotFit) {
    char path[16] = "C:\\Program";
    // Folder and output are the same buffer, so a join must not clear its output before it has
    // read the folder.
    ASSERT_TRUE(joinByLength(path, path, "Qu"));
    EXPECT_STREQ(path, "C:\\Program\\Qu");
    EXPECT_FALSE(joinByLength(path, path, "Quelt"));  // 19 characters do not fit 16 bytes
    EXPECT_STREQ(path, "C:\\Program\\Qu");
    char exact[9] = "C:\\ab";
    EXPECT_TRUE(joinByLastChar(exact, exact, "cd"));  // 8 characters and the NUL
    EXPECT_STREQ(exact, "C:\\ab\\cd");
}
