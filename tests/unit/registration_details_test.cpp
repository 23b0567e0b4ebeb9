// The uninstall entry's details: their table, texts and the size in kilobytes.
#include <gtest/gtest.h>

#include <string>

#include "install/registration.h"
#include "install/registration_details.h"

TEST(UninstallDetails, TableTextsAndNumbersForAnInstallationWithABlank) {
    const char *installDir = "C:\\Program Files\\Quelt";
    struct Expected {
        const char *name;
        const char *text;  // null for a number
        uint32_t number;
    } expected[] = {
        {"DisplayIcon", "C:\\Program Files\\Quelt\\quelt.exe", 0},
        {"DisplayVersion", DESCRIBED_VERSION, 0},  // the product's description
        {"Publisher", DESCRIBED_PUBLISHER, 0},
        {"InstallLocation", "C:\\Program Files\\Quelt", 0},
        {"QuietUninstallString", "\"C:\\Program Files\\Quelt\\removeapp.exe\" /S", 0},
        {"EstimatedSize", nullptr, 1941},
        {"NoModify", nullptr, 1},
        {"NoRepair", nullptr, 1},
    };
    ASSERT_EQ(sizeof uninstallDetails / sizeof uninstallDetails[0], sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        const UninstallDetail &row = uninstallDetails[i];
        EXPECT_STREQ(row.name, expected[i].name);
        char text[REGISTRY_TEXT_SIZE] = "x";
        EXPECT_EQ(row.number, expected[i].text == nullptr) << row.name;
        if (expected[i].text) {
            ASSERT_TRUE(buildDetailText(text, sizeof text, row.data, installDir)) << row.name;
            EXPECT_STREQ(text, expected[i].text);
        } else {
            EXPECT_FALSE(buildDetailText(text, sizeof text, row.data, installDir)) << row.name;
            EXPECT_STREQ(text, "");
            EXPECT_EQ(detailNumber(row.data, 1987362), expected[i].number) << row.name;
        }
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
