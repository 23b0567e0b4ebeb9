// The source directory taken at start-up.
#include <gtest/gtest.h>

#include <string>

#include "shell/startup.h"
#include "state/constants.h"

TEST(Startup, ArgumentBecomesTheSourceDirectory) {
    struct Case {
        const char *arguments, *taken, *afterCreation;
    } cases[] = {
        {"D:\\", "D:\\", "D:"},
        {"A:", "A:", "A:"},
        {"D:\\SETUP", "D:\\SETUP", "D:\\SETUP"},
        {"abc", "abc", "ab"},
        {"E:\\", "E:\\", "E:"},
        {"\"D:\\my setup\"", "D:\\my setup", "D:\\my setup"},
        {"\"D:\\\"", "D:\\", "D:"},
        {"D:\\SETUP  ", "D:\\SETUP", "D:\\SETUP"},  // a path cannot end in a blank
        {"\"D:\\my setup\" ", "D:\\my setup", "D:\\my setup"},  // blanks after the quotes go first
        {"\"D:\\SETUP \"", "D:\\SETUP", "D:\\SETUP"},
        {"D:\\ \t", "D:\\", "D:"},
        {"\"D:\\a", "\"D:\\a", "\"D:\\a"},              // only an enclosing pair is removed
        {"\"\"", "", ""},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        char sourceDir[PATH_SIZE] = "x";
        ASSERT_TRUE(takeSourceDir(sourceDir, sizeof sourceDir, c.arguments)) << c.arguments;
        EXPECT_STREQ(sourceDir, c.taken);
        shortenSourceRoot(sourceDir);
        EXPECT_STREQ(sourceDir, c.afterCreation);
    }
}

TEST(Startup, RefusesAnArgumentLongerThan1999Characters) {
    char sourceDir[PATH_SIZE];
    std::string fits(1999, 'a');
    EXPECT_TRUE(takeSourceDir(sourceDir, sizeof sourceDir, fits.c_str()));
    EXPECT_EQ(std::string(sourceDir), fits);
    std::string tooLong(2000, 'a');
    EXPECT_FALSE(takeSourceDir(sourceDir, sizeof sourceDir, tooLong.c_str()));
    EXPECT_STREQ(sourceDir, "");
    // The quotes do not count: the path itself fits.
    std::string quoted = "\"" + fits + "\"";
    EXPECT_TRUE(takeSourceDir(sourceDir, sizeof sourceDir, quoted.c_str()));
    EXPECT_EQ(std::string(sourceDir), fits);
}
