// The source directory taken at start-up.
#include <gtest/gtest.h>

#include <string>

#include "install/manifest_paths.h"
#include "shell/startup.h"
#include "state/lead_bytes.h"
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

// The medium's longest path, its folder and "remove~1.ex_" with a separator,
// must fit the file functions: counted in bytes on the 95 family and in
// characters on the NT family, where a double-byte character is one.
TEST(Startup, TheMediumPathIsMeasuredAsTheFamilyMeasuresIt) {
    static const unsigned char cp932[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    struct Case {
        const char *what;
        bool doubleByte;
        std::string dir;
        bool fitsNt, fits95;
    };
    const std::string hyo = "\x95\x5C";  // trail byte "\": no separator at the end
    std::string wide246 = "D:\\", wide247;
    for (int i = 0; i < 243; ++i) wide246 += hyo;
    wide247 = wide246 + hyo;
    const Case cases[] = {
        {"246 letters", false, "D:\\" + std::string(243, 'm'), true, true},
        {"247 letters", false, "D:\\" + std::string(244, 'm'), false, false},
        {"246 letters and a closing separator", false, "D:\\" + std::string(243, 'm') + "\\", true, true},
        {"246 characters in 489 bytes", true, wide246, true, false},
        {"247 characters", true, wide247, false, false},
        {"246 bytes", true, "D:\\" + hyo + std::string(241, 'm'), true, true},
        {"247 bytes", true, "D:\\" + hyo + std::string(242, 'm'), true, false},
    };
    for (const Case &c : cases) {
        setLeadByteRanges(c.doubleByte ? cp932 : nullptr, sizeof cp932);
        EXPECT_EQ(sourceDirFits(c.dir.c_str(), MEASURE_CHARACTERS), c.fitsNt) << c.what;
        EXPECT_EQ(sourceDirFits(c.dir.c_str(), MEASURE_BYTES), c.fits95) << c.what;
    }
    setLeadByteRanges(nullptr, 0);
}
