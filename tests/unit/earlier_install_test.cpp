// An earlier installation's directory split into the destination page's two
// pieces: joined again by the length rule, they give the directory back.
#include <gtest/gtest.h>

#include <string>

#include "pages/earlier_install.h"
#include "state/constants.h"
#include "state/path_join.h"

TEST(EarlierInstallation, SplitsIntoBaseAndFolderThatJoinBackToTheDirectory) {
    struct Case {
        const char *dir, *base, *folder, *joined;
    } cases[] = {
        {"C:\\Program Files\\Quelt", "C:\\Program Files", "Quelt", "C:\\Program Files\\Quelt"},
        {"C:\\Quelt", "C:\\", "Quelt", "C:\\Quelt"},
        {"d:\\Apps\\My Quelt\\", "d:\\Apps", "My Quelt", "d:\\Apps\\My Quelt"},
        {"E:\\Q\\", "E:\\", "Q", "E:\\Q"},
        {"\\\\server\\share\\Quelt", "\\\\server\\share", "Quelt", "\\\\server\\share\\Quelt"},
    };
    for (const Case &c : cases) {
        char base[PATH_SIZE] = "", folder[FOLDER_NAME_SIZE] = "";
        ASSERT_TRUE(splitInstallDir(c.dir, base, sizeof base, folder, sizeof folder)) << c.dir;
        EXPECT_STREQ(base, c.base);
        EXPECT_STREQ(folder, c.folder);
        char joined[PATH_SIZE];
        ASSERT_TRUE(joinByLength(joined, base, folder));
        EXPECT_STREQ(joined, c.joined);
    }
}

TEST(EarlierInstallation, WhatCannotBeProposedLeavesBothPiecesAlone) {
    const std::string longName = "C:\\Apps\\" + std::string(FOLDER_NAME_SIZE, 'n');
    const std::string tooLong = "C:\\" + std::string(PATH_SIZE, 'p');
    const char *refused[] = {nullptr, "", "Quelt", "C:", "C:\\", "C:Quelt", "\\Quelt", "\\\\server",
                             "\\\\server\\share", "\\\\\\", "\\\\x", longName.c_str(), tooLong.c_str()};
    for (const char *dir : refused) {
        char base[PATH_SIZE] = "C:\\Program files", folder[FOLDER_NAME_SIZE] = "Quelt";
        EXPECT_FALSE(splitInstallDir(dir, base, sizeof base, folder, sizeof folder)) << (dir ? dir : "(null)");
        EXPECT_STREQ(base, "C:\\Program files");
        EXPECT_STREQ(folder, "Quelt");
    }
    char smallBase[8] = "kept", folder[FOLDER_NAME_SIZE] = "Quelt";
    EXPECT_FALSE(splitInstallDir("C:\\Program Files\\Quelt", smallBase, sizeof smallBase, folder, sizeof folder));
    EXPECT_STREQ(smallBase, "kept");
    EXPECT_STREQ(folder, "Quelt");
}
