// An earlier installation's directory split into the destination page's two
// pieces: joined again by the length rule, they give the directory back.
#include <gtest/gtest.h>

#include <string>

#include "pages/destination_rules.h"
#include "pages/earlier_install.h"
#include "state/absolute_dir.h"
#include "state/constants.h"
#include "state/path_join.h"

// Checks splitInstallDir against the functions that use or judge its two pieces: joinByLength must
// rebuild the directory, isAbsoluteDirectory must agree on which directories can be split, and
// judgeDestination must accept what was split. A refused directory must leave both output buffers
// as they were. The last test covers compareVersions, which orders dotted version texts.
TEST(EarlierInstallation, SplitsIntoBaseAndFolderThatJoinBackToTheDirectory) {
    struct Case {
        const char *dir, *base, *folder, *joined;
    } cases[] = {
        {"C:\\Program Files\\Quelt", "C:\\Program Files", "Quelt", "C:\\Program Files\\Quelt"},
        {"C:\\Quelt", "C:\\", "Quelt", "C:\\Quelt"},
        {"d:\\Apps\\My Quelt\\", "d:\\Apps", "My Quelt", "d:\\Apps\\My Quelt"},
        {"E:\\Q\\", "E:\\", "Q", "E:\\Q"},
    };
    for (const Case &c : cases) {
        char base[PATH_SIZE] = "", folder[FOLDER_NAME_SIZE] = "";
        ASSERT_TRUE(splitInstallDir(c.dir, base, sizeof base, folder, sizeof folder)) << c.dir;
        EXPECT_STREQ(base, c.base);
        EXPECT_STREQ(folder, c.folder);
        char joined[PATH_SIZE];
        // The base "C:\" already ends in a separator and "C:\Program Files" does not, yet both
        // must join with exactly one.
        ASSERT_TRUE(joinByLength(joined, base, folder));
        EXPECT_STREQ(joined, c.joined);
    }
}

TEST(EarlierInstallation, WhatCannotBeProposedLeavesBothPiecesAlone) {
    // A name of FOLDER_NAME_SIZE characters leaves no room for its terminator, so it is one too
    // long.
    const std::string longName = "C:\\Apps\\" + std::string(FOLDER_NAME_SIZE, 'n');
    const std::string tooLong = "C:\\" + std::string(PATH_SIZE, 'p');
    const char *refused[] = {nullptr, "", "Quelt", "C:", "C:\\", "C:Quelt", "\\Quelt", "\\\\server",
                             "\\\\server\\share", "\\\\server\\share\\Quelt", "\\\\\\", "\\\\x",
                             "C:\\Quelt\\..", "C:\\.", "\\\\?\\C:\\Quelt", "C:\\COM5", longName.c_str(),
                             tooLong.c_str()};
    for (const char *dir : refused) {
        // Both pieces start with a usable proposal, so a write made before the refusal would show.
        char base[PATH_SIZE] = "C:\\Program files", folder[FOLDER_NAME_SIZE] = "Quelt";
        EXPECT_FALSE(splitInstallDir(dir, base, sizeof base, folder, sizeof folder)) << (dir ? dir : "(null)");
        EXPECT_STREQ(base, "C:\\Program files");
        EXPECT_STREQ(folder, "Quelt");
    }
    // "Quelt" fits its buffer but the 16-character base does not fit in 8 bytes; neither piece may
    // be written.
    char smallBase[8] = "kept", folder[FOLDER_NAME_SIZE] = "Quelt";
    EXPECT_FALSE(splitInstallDir("C:\\Program Files\\Quelt", smallBase, sizeof smallBase, folder, sizeof folder));
    EXPECT_STREQ(smallBase, "kept");
    EXPECT_STREQ(folder, "Quelt");
}

// The proposal, "Next" and the uninstaller take one rule: what is proposed is
// never refused for its form, and what cannot be proposed is no directory the
// uninstaller would take either.
TEST(EarlierInstallation, TheProposalAndTheDestinationAgreeOnEveryDirectory) {
    const char *dirs[] = {"C:\\Program Files\\Quelt", "C:\\Quelt", "C:\\Quelt\\", "\\\\server\\share\\Quelt",
                          "\\\\?\\C:\\Quelt", "C:\\Quelt\\..", "C:\\Quelt\\.\\x", "C:\\LPT1\\Quelt",
                          "C:Quelt", "C:\\Quelt.", "C:\\a:b\\Quelt"};
    for (const char *dir : dirs) {
        char base[PATH_SIZE] = "", folder[FOLDER_NAME_SIZE] = "";
        const bool proposed = splitInstallDir(dir, base, sizeof base, folder, sizeof folder);
        std::string withoutClosing = dir;
        // One closing separator is accepted by the split, so it is dropped before comparing; the
        // size test keeps the one in a root such as "C:\".
        if (withoutClosing.size() > 3 && withoutClosing.back() == '\\') withoutClosing.pop_back();
        EXPECT_EQ(proposed, isAbsoluteDirectory(withoutClosing.c_str())) << dir;
        if (proposed) {
            // Space, drive and owned-folder verdict are all given as good, so only the name, form
            // or length could refuse.
            EXPECT_EQ(judgeDestination(base, folder, false, REQUIRED_KB, MEASURE_CHARACTERS, OWNED_OK), DESTINATION_OK) << dir;
        }
    }
}

TEST(EarlierInstall, VersionsCompareByTheirDottedNumbers) {
    // Parts compare as numbers, so 1.10 is above 1.9; missing or empty parts count as 0, and
    // twenty-digit parts must not hide the difference after them.
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"1.0", "1.0", 0},   {"1.0", "2.0", -1},  {"1.10", "1.9", 1},  {"1.9", "1.10", -1},
        {"2", "2.0", 0},     {"2.0.0", "2", 0},   {"2.0.1", "2", 1},   {"1.0", "", 1},
        {"", "", 0},         {"01.2", "1.2", 0},  {"1.2b", "1.2", 0},  {"1.x", "1.0", 0},
        {"1..2", "1.0.2", 0}, {"3.0", "10.0", -1}, {"99999999999999999999.1", "99999999999999999999.2", -1},
        {"1.0 beta", "1.0", 0},
    };
    for (const Case &c : cases) {
        const int got = compareVersions(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, and equal versions stay 0.
        EXPECT_EQ((compareVersions(c.b, c.a) > 0) - (compareVersions(c.b, c.a) < 0), -c.sign) << c.b << " vs " << c.a;
    }
    // A null version ranks as 0: equal to "0", below "0.1".
    EXPECT_EQ(compareVersions(nullptr, "0"), 0);
    EXPECT_LT(compareVersions(nullptr, "0.1"), 0);
}
