// The drive table's rules: walking the drive strings, the selected drive,
// the free-space arithmetic and the label.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pages/drive_table.h"
#include "state/lead_bytes.h"

namespace {

// A drive-string list as the platform writes it: roots, each with its NUL,
// then the empty string.
std::string driveList(const char *letters) {
    std::string list;
    for (const char *letter = letters; *letter; ++letter) {
        list += *letter;
        list += ":\\";
        list += '\0';
    }
    list += '\0';
    return list;
}

struct Table {
    char roots[DRIVE_TABLE_SIZE][DRIVE_ROOT_SIZE];
    char guard[8];  // right behind the table: must never be written
};

}  // namespace

TEST(DriveTable, ReadsEveryRootUpperCased) {
    Table table;
    memset(&table, 'x', sizeof table);
    std::string list = "a:\\";
    list += '\0';
    list += "C:\\";
    list += '\0';
    list += "d:\\";
    list += '\0';
    list += '\0';
    ASSERT_EQ(readDriveRoots(list.data(), list.size(), table.roots, DRIVE_TABLE_SIZE), 3);
    EXPECT_STREQ(table.roots[0], "A:\\");
    EXPECT_STREQ(table.roots[1], "C:\\");
    EXPECT_STREQ(table.roots[2], "D:\\");
}

TEST(DriveTable, HoldsAll26LettersAndNeverWritesPastTheTable) {
    const char *all = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string list = driveList(all);
    ASSERT_EQ(list.size(), DRIVE_STRINGS_SIZE);  // the buffer the program reads into fits the longest list
    Table table;
    memset(&table, 'x', sizeof table);
    ASSERT_EQ(readDriveRoots(list.data(), list.size(), table.roots, DRIVE_TABLE_SIZE), 26);
    EXPECT_STREQ(table.roots[25], "Z:\\");
    EXPECT_EQ(std::string(table.guard, sizeof table.guard), std::string(8, 'x'));

    // A smaller table takes what fits and stops.
    memset(&table, 'x', sizeof table);
    ASSERT_EQ(readDriveRoots(list.data(), list.size(), table.roots, 20), 20);
    EXPECT_STREQ(table.roots[19], "T:\\");
    EXPECT_EQ(table.roots[20][0], 'x');
}

TEST(DriveTable, BadListsAreBoundedAndNothingIsCut) {
    Table table;
    struct Case {
        std::string list;
        size_t length;  // characters the walk may read
        int expected;
        const char *lastRoot;
    };
    std::string twoDrives = driveList("CD");
    std::string longRoot = std::string("C:\\") + '\0' + "\\\\?\\Volume{1}\\" + '\0' + "E:\\" + '\0' + '\0';
    const Case cases[] = {
        {twoDrives, twoDrives.size(), 2, "D:\\"},
        {twoDrives, 0, 0, nullptr},                    // a failed query reads nothing
        {twoDrives, 6, 1, "C:\\"},                     // D:\ is cut off before its NUL: left out
        {std::string("C:\\") + '\0', 4, 1, "C:\\"},    // no closing empty string within the length
        {longRoot, longRoot.size(), 2, "E:\\"},        // a root too long for an entry is skipped
        {std::string(1, '\0'), 1, 0, nullptr},         // an empty list
    };
    for (const Case &c : cases) {
        memset(&table, 'x', sizeof table);
        int count = readDriveRoots(c.list.data(), c.length, table.roots, DRIVE_TABLE_SIZE);
        EXPECT_EQ(count, c.expected) << "length " << c.length;
        if (c.lastRoot && count > 0) {
            EXPECT_STREQ(table.roots[count - 1], c.lastRoot);
        }
        EXPECT_EQ(table.roots[count][0], 'x');
    }
}

TEST(DriveTable, SelectsCThenTheSourceDriveThenTheFirst) {
    struct Case {
        const char *letters;
        char source;
        int expected;
    } cases[] = {
        {"ACD", 'D', 1},   // setup from D:\SETUP on a machine with C: C is selected
        {"ADE", 'E', 2},   // no C: the medium's drive
        {"ADE", 'd', 1},   // compared upper-cased
        {"ADE", 'Q', 0},   // neither: entry 0
        {"ADE", 0, 0},     // empty source directory
        {"", 'C', 0},      // no drives at all
    };
    for (const Case &c : cases) {
        Table table;
        std::string list = driveList(c.letters);
        int count = readDriveRoots(list.data(), list.size(), table.roots, DRIVE_TABLE_SIZE);
        EXPECT_EQ(chooseDrive(table.roots, count, c.source), c.expected) << c.letters << " from " << c.source;
    }
}

TEST(DriveTable, ProposedBaseIsNeverRelative) {
    EXPECT_STREQ(proposedBase("C:\\"), "C:\\Program files");
    EXPECT_STREQ(proposedBase("D:\\"), "D:\\");  // no drive C: D:\ and Quelt give D:\Quelt
    EXPECT_STREQ(proposedBase("A:\\"), "A:\\");
    EXPECT_STREQ(proposedBase(""), "");
}

TEST(DriveTable, UpperCasesOnlyLetters) {
    char source[] = "d:\\setup\\quelt-1.0_\xe4";
    upperCaseAscii(source);
    EXPECT_STREQ(source, "D:\\SETUP\\QUELT-1.0_\xe4");
}

TEST(FreeSpace, ProductIn64BitsTruncatedAndHeld) {
    struct Case {
        bool succeeded;
        uint32_t sectorsPerCluster, bytesPerSector, freeClusters;
        uint32_t expected;
    } cases[] = {
        {true, 5, 1000, 1000000, 5000000},              // 5 000 000 000 bytes: past 32 bits
        {true, 8, 512, 1220704, 5000003},               // 5 000 003 584 bytes
        {true, 1, 1000, 6440, 6440},
        {true, 1, 1, 6439999, 6439},                    // the remainder is dropped
        {true, 1, 512, 1, 0},
        {true, 64, 4096, 4294967295u, MAX_FREE_KB},     // about 1.1e15 bytes: held
        {true, 4294967295u, 4294967295u, 4294967295u, MAX_FREE_KB},  // past 64 bits: held
        {true, 1, 1000, 4294967295u, 4294967295u},      // exactly the largest value
        {true, 0, 512, 100, 0},
        {false, 8, 512, 1220703, 0},                    // a failed query: 0, whatever was left in the figures
    };
    for (const Case &c : cases) {
        EXPECT_EQ(freeKbFromQuery(c.succeeded, c.sectorsPerCluster, c.bytesPerSector, c.freeClusters), c.expected)
            << c.sectorsPerCluster << " x " << c.bytesPerSector << " x " << c.freeClusters;
    }
}

// Every combination of factors around the places where the 32-bit steps of
// the division carry (2^16, 2^32, a cluster of 1000 * 2^32 bytes), against
// the product taken whole in 128 bits.
TEST(FreeSpace, ProductMatchesWholeDivisionAroundEveryCarry) {
    const uint32_t factors[] = {0,     1,     2,          3,           7,           512,         999,
                                1000,  1001,  4096,       65535,       65536,       65537,       999999,
                                1000000, 2147483647u, 2147483648u, 4294967000u, 4294967294u, 4294967295u};
    for (uint32_t sectors : factors)
        for (uint32_t bytes : factors)
            for (uint32_t clusters : factors) {
                const unsigned __int128 whole = static_cast<unsigned __int128>(sectors) * bytes * clusters / 1000;
                const uint32_t expected = whole > MAX_FREE_KB ? MAX_FREE_KB : static_cast<uint32_t>(whole);
                ASSERT_EQ(freeKbFromQuery(true, sectors, bytes, clusters), expected)
                    << sectors << " x " << bytes << " x " << clusters;
            }
}

TEST(FreeSpace, RequiredSpaceBoundary) {
    EXPECT_FALSE(hasRoomForInstall(0));
    EXPECT_FALSE(hasRoomForInstall(REQUIRED_KB - 1));
    EXPECT_TRUE(hasRoomForInstall(REQUIRED_KB));
    EXPECT_TRUE(hasRoomForInstall(MAX_FREE_KB));
}

TEST(FreeSpace, LabelText) {
    char label[64];
    const std::string required = ", Required: " + std::to_string(REQUIRED_KB) + " KB";
    ASSERT_TRUE(formatFreeSpaceLabel(label, sizeof label, 512));
    EXPECT_EQ(std::string(label), " Available: 512 KB" + required);
    ASSERT_TRUE(formatFreeSpaceLabel(label, sizeof label, MAX_FREE_KB));
    EXPECT_EQ(std::string(label), " Available: 4294967295 KB" + required);
    char small[12];
    EXPECT_FALSE(formatFreeSpaceLabel(small, sizeof small, 512));
    EXPECT_STREQ(small, " Available:");
}
