// The length rule of the installation directory in both families and both
// kinds of code page, and the order in which the destination is judged.
#include <gtest/gtest.h>

#include <string>

#include "install/manifest.h"
#include "install/manifest_paths.h"
#include "pages/destination_rules.h"
#include "state/constants.h"
#include "state/lead_bytes.h"

#define HYO "\x95\x5C"  // a code page 932 character whose trail byte is "\"

static const unsigned char CP932[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};

// "C:\", then wide characters (HYO) and then single bytes ("a") as given.
static std::string dirOf(size_t wide, size_t single) {
    std::string dir = "C:\\";
    for (size_t i = 0; i < wide; ++i) dir += HYO;
    return dir + std::string(single, 'a');
}

class LengthRule : public ::testing::Test {
  protected:
    void TearDown() override { setLeadByteRanges(nullptr, 0); }
};

TEST_F(LengthRule, TheSpareNamesInPagesAreTheLongestPaths) {
    // "\pages\~qsRRNNNNNN.tmp" (22) passes "\pages\text01.tx_" (17); the
    // folders add at most "\pages" (6).
    EXPECT_EQ(longestInstalledPath("C:\\Quelt", MEASURE_CHARACTERS), 8u + 22u);
    EXPECT_EQ(longestInstalledFolder("C:\\Quelt", MEASURE_BYTES), 8u + 6u);
    EXPECT_EQ(largestInstallDirLength(), 237u);
    char spare[64];
    ASSERT_TRUE(manifestSparePath(spare, sizeof spare, "", 0, 0, SPARE_BACKUP));
    EXPECT_EQ(std::string(spare).size(), 6u + 1u + SPARE_NAME_LENGTH);
}

// Accepted at the limit, refused one past it: in bytes on the 95 family,
// in characters on the NT family, where a double-byte character is one.
TEST_F(LengthRule, BoundaryInEachFamilyAndKindOfCodePage) {
    struct Case {
        const char *what;
        bool doubleByte;
        std::string dir;
        bool fitsNt, fits95;
    };
    const Case cases[] = {
        {"237 letters", false, dirOf(0, 234), true, true},
        {"238 letters", false, dirOf(0, 235), false, false},
        {"237 accented bytes", false, "C:\\" + std::string(234, '\xe9'), true, true},
        {"238 accented bytes", false, "C:\\" + std::string(235, '\xe9'), false, false},
        {"237 characters, 471 bytes", true, dirOf(234, 0), true, false},
        {"238 characters, 472 bytes", true, dirOf(235, 0), false, false},
        {"233 characters, 463 bytes", true, dirOf(230, 0), true, false},
        {"120 characters, 237 bytes", true, dirOf(117, 0), true, true},
        {"121 characters, 238 bytes", true, dirOf(117, 1), true, false},
        // In a single-byte code page the same bytes are two characters each.
        {"471 single bytes", false, dirOf(234, 0), false, false},
    };
    for (const Case &c : cases) {
        setLeadByteRanges(c.doubleByte ? CP932 : nullptr, sizeof CP932);
        EXPECT_EQ(installDirFits(c.dir.c_str(), MEASURE_CHARACTERS), c.fitsNt) << c.what;
        EXPECT_EQ(installDirFits(c.dir.c_str(), MEASURE_BYTES), c.fits95) << c.what;
        EXPECT_EQ(judgeDestination(c.dir.substr(0, 3).c_str(), c.dir.c_str() + 3, false, REQUIRED_KB,
                                   MEASURE_CHARACTERS, OWNED_OK) == DESTINATION_OK,
                  c.fitsNt)
            << c.what;
    }
}

TEST(Destination, JudgedInTheOrderNameFormLengthDriveSpace) {
    const std::string base235 = dirOf(0, 232);  // with "\Q": 237, the largest that fits
    const std::string base236 = dirOf(0, 233);
    struct Case {
        const char *browsePath, *folderName;
        bool notReady;
        uint32_t freeKb;
        DestinationVerdict expected;
        OwnedVerdict owned = OWNED_OK;
    } cases[] = {
        {"C:\\Program files", "Quelt", false, REQUIRED_KB, DESTINATION_OK},
        {"C:\\", "Quelt", false, REQUIRED_KB, DESTINATION_OK},
        {base235.c_str(), "Q", false, REQUIRED_KB, DESTINATION_OK},
        {"C:\\Program files", "", true, 0, DESTINATION_NO_NAME},
        {"C:\\Program files", "..\\..\\windows", true, 0, DESTINATION_BAD_NAME},
        {"C:\\Program files", "..", false, REQUIRED_KB, DESTINATION_BAD_NAME},
        {"C:\\Program files", "LPT3.x", false, REQUIRED_KB, DESTINATION_BAD_NAME},
        {"C:\\Program files", "CONIN$", false, REQUIRED_KB, DESTINATION_BAD_NAME},
        {"C:\\Program files\\..", "Quelt", false, REQUIRED_KB, DESTINATION_BAD_NAME},
        {"C:\\CLOCK$", "Quelt", false, REQUIRED_KB, DESTINATION_BAD_NAME},
        {"\\\\server\\share", "Quelt", false, REQUIRED_KB, DESTINATION_NOT_ON_DRIVE},
        {"", "Quelt", false, REQUIRED_KB, DESTINATION_NOT_ON_DRIVE},
        {"C:", "Quelt", false, REQUIRED_KB, DESTINATION_NOT_ON_DRIVE},
        {base236.c_str(), "Q", true, 0, DESTINATION_TOO_LONG},
        // The owned-folder rule after the form, before the drive: a system folder on a drive
        // without its disc is named for what it is.
        {"C:\\", "Program files", true, 0, DESTINATION_NOT_OWNABLE, OWNED_SYSTEM_FOLDER},
        {"C:\\", "users", false, REQUIRED_KB, DESTINATION_NOT_OWNABLE, OWNED_ABOVE_SYSTEM},
        {"C:\\Program files", "..", false, REQUIRED_KB, DESTINATION_BAD_NAME, OWNED_ABOVE_SYSTEM},
        {base236.c_str(), "Q", true, 0, DESTINATION_TOO_LONG, OWNED_SYSTEM_FOLDER},
        {"C:\\Program files", "Quelt", true, 0, DESTINATION_NOT_READY},
        {"C:\\Program files", "Quelt", false, 6439, DESTINATION_NO_SPACE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(judgeDestination(c.browsePath, c.folderName, c.notReady, c.freeKb, MEASURE_CHARACTERS, c.owned),
                  c.expected)
            << c.browsePath << " + " << c.folderName;
}
