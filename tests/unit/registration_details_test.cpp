// The uninstall entry's details: their table, texts and the size in kilobytes.
#include <gtest/gtest.h>

#include <string>

#include "install/registration.h"
#include "install/registration_details.h"

// What each kind of detail gives for a directory with a blank; every row of
// the table is a text or a number as its kind says.
TEST(UninstallDetails, TextsAndNumbersForAnInstallationWithABlank) {
    const char *installDir = "C:\\Program Files\\Quelt";
    const struct {
        DetailData data;
        const char *text;  // null for a number
        uint32_t number;
    } expected[] = {
        {DETAIL_ICON, "C:\\Program Files\\Quelt\\quelt.exe", 0},
        {DETAIL_VERSION, DESCRIBED_VERSION, 0},  // from the product's description
        {DETAIL_PUBLISHER, DESCRIBED_PUBLISHER, 0},
        {DETAIL_LOCATION, "C:\\Program Files\\Quelt", 0},
        {DETAIL_QUIET_COMMAND, "\"C:\\Program Files\\Quelt\\removeapp.exe\" /S", 0},
        {DETAIL_SIZE, nullptr, 1941},
        {DETAIL_ONE, nullptr, 1},
    };
    for (const auto &e : expected) {
        char text[REGISTRY_TEXT_SIZE] = "x";
        if (e.text) {
            ASSERT_TRUE(buildDetailText(text, sizeof text, e.data, installDir)) << e.text;
            EXPECT_STREQ(text, e.text);
        } else {
            EXPECT_FALSE(buildDetailText(text, sizeof text, e.data, installDir)) << e.number;
            EXPECT_STREQ(text, "");
            EXPECT_EQ(detailNumber(e.data, 1987362), e.number);
        }
    }
    for (const UninstallDetail &row : uninstallDetails) {
        char text[REGISTRY_TEXT_SIZE];
        EXPECT_EQ(row.number, !buildDetailText(text, sizeof text, row.data, installDir)) << row.name;
    }
    // Quoted whether or not the directory has a blank: the switch must stay outside the path.
    char text[REGISTRY_TEXT_SIZE];
    ASSERT_TRUE(buildDetailText(text, sizeof text, DETAIL_QUIET_COMMAND, "C:\\Quelt"));
    EXPECT_STREQ(text, "\"C:\\Quelt\\removeapp.exe\" /S");
}

TEST(UninstallDetails, SizeRoundsUpToWholeKilobytesAndLongTextsAreRefused) {
    const struct {
        uint64_t bytes;
        uint32_t kb;
    } cases[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {2048, 2}, {0x3FFFFFFFC00ull, 0xFFFFFFFFu},
                 {0x3FFFFFFFC01ull, 0xFFFFFFFFu}, {~0ull, 0xFFFFFFFFu}};
    for (const auto &c : cases) EXPECT_EQ(estimatedSizeKb(c.bytes), c.kb) << c.bytes;

    const std::string longest = "C:\\" + std::string(PATH_SIZE - 4, 'q');
    char text[REGISTRY_TEXT_SIZE];
    EXPECT_TRUE(buildDetailText(text, sizeof text, DETAIL_QUIET_COMMAND, longest.c_str()));
    char small[24] = "unchanged";
    EXPECT_FALSE(buildDetailText(small, sizeof small, DETAIL_QUIET_COMMAND, "C:\\Program Files\\Quelt"));
    EXPECT_STREQ(small, "");
}
