// The owned-folder rule's warnings: each names the folder, the system folder
// at fault where there is one, and the use it was refused for.
#include <gtest/gtest.h>

#include <string>

#include "pages/owned_folder_warning.h"
#include "state/lead_bytes.h"

// Judgements are handed to the formatter ready-made, so the wording is tested and not how a folder
// comes to be judged. A list of three system folders is built first, and a judgement points into
// it by position, with -1 standing for no folder. The table runs both uses against drive roots,
// system folders, a folder above one and a folder below StartUp, and compares the whole text.
// After it come a judgement with nothing to warn of and one whose position lies outside the list.
TEST(OwnedFolderWarning, EachVerdictNamesTheFolderAndWhy) {
    // Lead bytes are state kept outside the list, so the test sets them itself: with no ranges, a
    // backslash byte is never the second half of a character.
    setLeadByteRanges(nullptr, 0);
    SystemFolderList list = {};
    // The order of these calls fixes the positions the cases use: 0 is Program Files, 1 the
    // profile folder and 2 StartUp.
    addSystemFolder(list, SYSTEM_PROGRAM_FILES, "C:\\Program Files", "C:\\PROGRA~1");
    addSystemFolder(list, SYSTEM_PROFILE, "C:\\users\\me", "");
    addSystemFolder(list, SYSTEM_STARTUP, "C:\\users\\me\\Start Menu\\Programs\\StartUp", "");
    // startUp has to outlive the table, because one case keeps its c_str() as the folder.
    const std::string startUp = list.folders[2].path;
    struct Case {
        OwnedUse use;
        const char *dir;
        OwnedJudgement judged;
        std::string expected;
    } cases[] = {
        {FOR_INSTALLATION, "C:\\", {OWNED_DRIVE_ROOT, -1},
         "C:\\ is the root of a drive. " DESCRIBED_NAME " is installed only into a folder of its own, which its "
         "uninstaller can remove again, such as C:\\" DESCRIBED_NAME ". Choose another directory."},
        {FOR_INSTALLATION, "C:\\Program files", {OWNED_SYSTEM_FOLDER, 0},
         "C:\\Program files is the Program Files folder. " DESCRIBED_NAME " is installed only into a folder of its "
         "own, which its uninstaller can remove again. Choose another directory."},
        {FOR_INSTALLATION, "C:\\users", {OWNED_ABOVE_SYSTEM, 1},
         "C:\\users holds the profile folder C:\\users\\me. " DESCRIBED_NAME " is installed only into a folder of "
         "its own, which its uninstaller can remove again. Choose another directory."},
        {FOR_SHORTCUTS, "D:\\", {OWNED_DRIVE_ROOT, -1},
         "D:\\ is the root of a drive. The shortcuts go into a folder from which " DESCRIBED_NAME "'s uninstaller "
         "can remove them again, such as D:\\" DESCRIBED_NAME ". Choose another folder."},
        {FOR_SHORTCUTS, startUp.c_str(), {OWNED_SYSTEM_FOLDER, 2},
         startUp + " is the StartUp folder: " DESCRIBED_NAME ", its notes and its uninstaller would start at every "
                   "log-on. Choose another folder."},
        {FOR_SHORTCUTS, "C:\\users\\me\\Start Menu\\Programs\\StartUp\\Q", {OWNED_IN_STARTUP, 2},
         "C:\\users\\me\\Start Menu\\Programs\\StartUp\\Q lies in the StartUp folder " + startUp +
             ", which holds what starts at every log-on: it is no place for the shortcuts of " DESCRIBED_NAME
             ". Choose another folder."},
        {FOR_SHORTCUTS, "C:\\users\\me", {OWNED_SYSTEM_FOLDER, 1},
         "C:\\users\\me is the profile folder. The shortcuts go into a folder from which " DESCRIBED_NAME
         "'s uninstaller can remove them again. Choose another folder."},
    };
    for (const Case &c : cases) {
        char text[MESSAGE_TEXT_SIZE];
        EXPECT_TRUE(formatOwnedFolderWarning(text, sizeof text, c.use, c.dir, c.judged, list)) << c.dir;
        EXPECT_EQ(std::string(text), c.expected);
    }
    char text[MESSAGE_TEXT_SIZE] = "x";
    // With nothing to warn of, the call returns false and must also clear the x left in the
    // buffer, so that no stale text can be shown.
    EXPECT_FALSE(formatOwnedFolderWarning(text, sizeof text, FOR_SHORTCUTS, "C:\\Q", {OWNED_OK, -1}, list));
    EXPECT_STREQ(text, "");
    // A judgement that names no folder of the list still warns, about the folder alone.
    EXPECT_TRUE(formatOwnedFolderWarning(text, sizeof text, FOR_SHORTCUTS, "C:\\Q", {OWNED_SYSTEM_FOLDER, 7}, list));
    EXPECT_NE(std::string(text).find("C:\\Q"), std::string::npos);
}
