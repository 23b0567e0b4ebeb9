// The folder-name rules of "OK" and "Next", the longest paths of the
// manifest and the order in which the destination is judged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install/manifest_paths.h"
#include "pages/drive_table.h"
#include "state/folder_name.h"
#include "state/lead_bytes.h"

// Checks how a destination folder is judged, from a single name up to the final verdict. Tables of
// names and paths pin down what a component may be called, the length limit is probed one
// character to either side, and judgeDestination then shows which fault wins when a browse path
// and a folder name have several. The lead byte ranges outlive the call that sets them, so a test
// that sets them has to clear them again before the next test reads its bytes as single
// characters.
TEST(FolderName, NamesThatLeaveTheFolderOrThatTheFileSystemRefuses) {
    struct Case {
        const char *name;
        bool valid;
    } cases[] = {
        {"Quelt", true},
        {"Quelt 2.0", true},
        {".cache", true},
        {"a.b", true},
        {"CONSOLE", true},
        {"COM10", true},
        {"LPT0", true},
        {"xCON", true},
        {"Caf\xe9", true},
        {"", false},
        {".", false},
        {"..", false},
        {"...", false},
        {"..\\..\\windows", false},
        {"a\\b", false},
        {"a/b", false},
        {"C:", false},
        {"a*", false},
        {"a?", false},
        {"a\"b", false},
        {"<a>", false},
        {"a|b", false},
        {"a\tb", false},
        {" ", false},
        {"   ", false},
        {"Quelt ", false},
        {"Quelt.", false},
        {" Quelt", true},
        {"CON", false},
        {"con", false},
        {"Prn", false},
        {"AUX", false},
        {"NUL", false},
        {"COM1", false},
        {"com9", false},
        {"LPT1", false},
        {"lpt9", false},
        {"NUL.txt", false},
        {"con.tar.gz", false},
        {"CON .txt", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isValidFolderName(c.name), c.valid) << "[" << c.name << "]";
        // A valid name is a valid path below a drive root, an invalid one is not.
        std::string path = std::string("C:\\Program files\\") + c.name;
        // An empty name would only test a path that ends in a separator. A name with a backslash
        // would be split into components, so "a\b" is refused as a name although both of its
        // halves are good ones.
        if (c.name[0] && !strchr(c.name, '\\')) {
            EXPECT_EQ(isValidFolderPath(path.c_str()), c.valid) << path;
        }
    }
}

TEST(FolderName, EveryComponentAfterTheDriveRootIsChecked) {
    struct Case {
        const char *path;
        bool valid;
    } cases[] = {
        {"C:\\Quelt", true},
        {"C:\\Program files\\Quelt", true},
        {"D:\\Tools\\Quelt Suite\\Quelt", true},
        {"Quelt", true},
        {"C:Quelt", true},
        {"C:\\", false},
        {"C:\\Program files\\..\\..\\windows\\Quelt", false},
        {"C:\\Program files\\.\\Quelt", false},
        {"C:\\Program files\\\\Quelt", false},
        {"C:\\Program files\\Quelt\\", false},
        {"C:\\NUL\\Quelt", false},
        {"C:\\a:b\\Quelt", false},
    };
    // A full path is not demanded here: "Quelt" and "C:Quelt" pass, so this check alone does not
    // prove that a path is absolute.
    for (const Case &c : cases) EXPECT_EQ(isValidFolderPath(c.path), c.valid) << c.path;
}

TEST(FolderName, DoubleByteTrailBytesAreNoForbiddenCharacters) {
    static const unsigned char ranges[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    setLeadByteRanges(ranges, sizeof ranges);
    EXPECT_TRUE(isValidFolderName("\x95\x5C"));           // 表: trail byte "\"
    EXPECT_TRUE(isValidFolderName("\x83\x7C"));           // ポ: trail byte "|"
    // After the root come three 0x5C bytes. The first and the third follow a lead byte and belong
    // to a character; the middle one stands alone and separates the two components.
    EXPECT_TRUE(isValidFolderPath("C:\\\x95\x5C\\\x83\x5C\x83\x74\x83\x67"));
    EXPECT_FALSE(isValidFolderName("\x95\x5C."));
    EXPECT_FALSE(isValidFolderName("\x95\x5C\\.."));
    // The EXPECT checks above carry on after a failure, so this reset is still reached; a failing
    // ASSERT would return first and leave the ranges set. The "Caf\xe9" row shows what is at
    // stake, since 0xE9 lies between 0xE0 and 0xFC and would be taken for a lead byte.
    setLeadByteRanges(nullptr, 0);
    // In a single-byte code page the same bytes hold a real "\" and "|".
    EXPECT_FALSE(isValidFolderName("\x95\x5C"));
    EXPECT_FALSE(isValidFolderName("\x83\x7C"));
}

// installDir of n characters: "C:\" and n - 3 letters.
static std::string dirOf(size_t n, const char *unit = "a", size_t unitChars = 1) {
    // n must be at least 3, or n - 3 wraps round to a huge size_t and the loop goes on appending.
    // With a two-byte unit and unitChars 1 the byte target doubles: n = 242 gives 239 units, 478
    // bytes after the root.
    std::string dir = "C:\\";
    while (dir.size() - 3 < (n - 3) * (strlen(unit) / unitChars)) dir += unit;
    return dir;
}

TEST(ManifestPaths, LongestPathsAtTheBoundary) {
    // "\pages\text01.tx_" (17) is the longest installed path, "remove~1.ex_"
    // (12 and a separator) the longest source path.
    EXPECT_EQ(longestInstalledPath("C:\\Quelt"), 8u + 17u);
    EXPECT_EQ(longestSourcePath("D:"), 2u + 13u);
    EXPECT_EQ(longestSourcePath("D:\\"), 3u + 12u);
    EXPECT_TRUE(installDirFits(dirOf(242).c_str()));   // 259
    EXPECT_FALSE(installDirFits(dirOf(243).c_str()));  // 260
    EXPECT_TRUE(sourceDirFits(dirOf(246).c_str()));    // 259
    EXPECT_FALSE(sourceDirFits(dirOf(247).c_str()));   // 260
    // 247 characters with the separator, plus 12 for the name, make 259. The 247 without one just
    // above need 13 more and reach 260.
    EXPECT_TRUE(sourceDirFits((dirOf(246) + "\\").c_str()));  // the separator is there already

    // A double-byte character counts once, as the file functions count it.
    static const unsigned char ranges[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    setLeadByteRanges(ranges, sizeof ranges);
    std::string wide = dirOf(242, "\x95\x5C", 1);
    EXPECT_EQ(wide.size(), 3u + 2 * 239u);
    EXPECT_TRUE(installDirFits(wide.c_str()));
    EXPECT_FALSE(installDirFits((wide + "\x95\x5C").c_str()));
    setLeadByteRanges(nullptr, 0);
    // Read as single bytes, the same string is 481 characters long, and 17 more make 498.
    EXPECT_FALSE(installDirFits(wide.c_str()));
}

TEST(Destination, JudgedInTheOrderNameNamesPathDriveSpace) {
    // The table below keeps the c_str() pointer, so this string must stay alive and unchanged
    // until the loop is done.
    std::string base241 = dirOf(241);  // with "\Q": 243 characters, one too many
    struct Case {
        const char *browsePath, *folderName;
        bool notReady;
        uint32_t freeKb;
        DestinationVerdict expected;
    } cases[] = {
        {"C:\\Program files", "Quelt", false, REQUIRED_KB, DESTINATION_OK},
        {"C:\\", "Quelt", false, REQUIRED_KB, DESTINATION_OK},
        {"C:\\Program files", "", true, 0, DESTINATION_NO_NAME},
        {"C:\\Program files", "..\\..\\windows", true, 0, DESTINATION_BAD_NAME},
        {"C:\\Program files", "..", false, REQUIRED_KB, DESTINATION_BAD_NAME},
        {"C:\\Program files\\..", "Quelt", false, REQUIRED_KB, DESTINATION_BAD_NAME},
        {"C:\\Program files", "LPT3.x", false, REQUIRED_KB, DESTINATION_BAD_NAME},
        {base241.c_str(), "Q", true, 0, DESTINATION_TOO_LONG},
        {"C:\\Program files", "Quelt", true, 0, DESTINATION_NOT_READY},
        {"C:\\Program files", "Quelt", false, REQUIRED_KB - 1, DESTINATION_NO_SPACE},
    };
    // Rows with several faults fix the order: an empty name on a drive that is not ready and has 0
    // KB free still reports the name. Free space equal to REQUIRED_KB is enough, one KB less is
    // not.
    for (const Case &c : cases)
        EXPECT_EQ(judgeDestination(c.browsePath, c.folderName, c.notReady, c.freeKb), c.expected)
            << c.browsePath << " + " << c.folderName;
    std::string base240 = dirOf(240);  // 242 with "\Q": its longest file path is 259
    EXPECT_EQ(judgeDestination(base240.c_str(), "Q", false, REQUIRED_KB), DESTINATION_OK);
}
