// The uninstaller's rules: its command line, the removal order over the
// manifest and the shortcuts, the refusal of a directory it must not touch,
// and the closing message.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "install/uninstall_plan.h"
#include "state/constants.h"

TEST(UninstallCommand, QuietAndFinishingWordsAnywhereInTheLine) {
    struct Case {
        const char *line;
        bool wellFormed, quiet, finishing;
        uint32_t waitFor;
    } cases[] = {
        {"", true, false, false, 0},
        {nullptr, true, false, false, 0},
        {"/S", true, true, false, 0},
        {"  -s  ", true, true, false, 0},
        {"\"/S\"", true, true, false, 0},
        {"/Silent", true, false, false, 0},
        {"/W:1234", true, false, true, 1234},
        {"/w:88 /S", true, true, true, 88},
        {"/S \"/W:4294967295\"", true, true, true, 4294967295u},
        {"/W:", false, false, false, 0},
        {"/W:0", false, false, false, 0},
        {"/W:12x /S", false, true, false, 0},
        {"C:\\Quelt\\removeapp.exe other words", true, false, false, 0},
    };
    for (const Case &c : cases) {
        UninstallOptions options = {true, true, 7};
        EXPECT_EQ(parseUninstallCommand(c.line, options), c.wellFormed) << (c.line ? c.line : "(null)");
        EXPECT_EQ(options.quiet, c.quiet) << (c.line ? c.line : "(null)");
        EXPECT_EQ(options.finishing, c.finishing) << (c.line ? c.line : "(null)");
        EXPECT_EQ(options.waitFor, c.waitFor) << (c.line ? c.line : "(null)");
    }
}

TEST(UninstallCommand, TheTemporaryCopyReadsBackWhatItWasGiven) {
    char path[PATH_SIZE];
    ASSERT_TRUE(buildTempCopyPath(path, sizeof path, "C:\\users\\me\\Temp\\", 314));
    EXPECT_STREQ(path, "C:\\users\\me\\Temp\\removeapp-314.exe");
    ASSERT_TRUE(buildTempCopyPath(path, sizeof path, "C:\\Temp", 7));
    EXPECT_STREQ(path, "C:\\Temp\\removeapp-7.exe");

    for (bool quiet : {false, true}) {
        char line[PATH_SIZE + 40];
        ASSERT_TRUE(buildFinishCommand(line, sizeof line, "C:\\Documents and Settings\\removeapp-7.exe", 0x1A4, quiet));
        EXPECT_EQ(std::string(line), std::string("\"C:\\Documents and Settings\\removeapp-7.exe\" /W:420") +
                                         (quiet ? " /S" : ""));
        UninstallOptions options;
        ASSERT_TRUE(parseUninstallCommand(line, options));
        EXPECT_TRUE(options.finishing);
        EXPECT_EQ(options.waitFor, 0x1A4u);
        EXPECT_EQ(options.quiet, quiet);
    }
    char small[20];
    EXPECT_FALSE(buildFinishCommand(small, sizeof small, "C:\\Temp\\removeapp-7.exe", 1, false));
    EXPECT_STREQ(small, "");
}

TEST(UninstallPlan, OnlyAnAbsoluteDirectoryBelowARootIsTouched) {
    const char *refused[] = {nullptr, "", "Quelt", "C:", "C:\\", "C:Quelt", "\\Quelt", "\\\\", "\\\\\\x", "1:\\Quelt",
                             "C:\\\\Quelt"};
    for (const char *dir : refused) EXPECT_FALSE(isRemovableInstallDir(dir)) << (dir ? dir : "(null)");
    const char *accepted[] = {"C:\\Quelt", "d:\\Program Files\\Quelt", "\\\\server\\share\\Quelt"};
    for (const char *dir : accepted) EXPECT_TRUE(isRemovableInstallDir(dir)) << dir;

    // With a refused directory no step names anything, so nothing is removed
    // relative to the current directory; the shortcuts follow their own folder.
    char path[PATH_SIZE];
    RemovalKind kind;
    for (int step = 0; step < REMOVAL_STEPS; ++step) {
        const bool shortcut = step >= FIRST_SHORTCUT_STEP;
        EXPECT_EQ(removalStep(path, sizeof path, kind, step, "", "C:\\Menu\\Quelt"), shortcut) << step;
        EXPECT_EQ(removalStep(path, sizeof path, kind, step, "C:\\Quelt", "Quelt"), !shortcut) << step;
    }
}

TEST(UninstallPlan, EveryInstalledPathOnceAndEachFolderAfterItsContents) {
    const char *installDir = "C:\\Program Files\\Quelt";
    const char *shortcutDir = "C:\\ProgramData\\Start Menu\\Programs\\Quelt";
    std::set<std::string> files, removedFolders;
    int ownFileSteps = 0;
    for (int step = 0; step < REMOVAL_STEPS; ++step) {
        char path[PATH_SIZE];
        RemovalKind kind;
        ASSERT_TRUE(removalStep(path, sizeof path, kind, step, installDir, shortcutDir)) << step;
        if (isOwnFileStep(step)) {
            ++ownFileSteps;
            EXPECT_STREQ(path, "C:\\Program Files\\Quelt\\removeapp.exe");
        }
        const std::string p = path;
        // Nothing is removed inside a folder that went before it.
        for (const std::string &folder : removedFolders) EXPECT_NE(p.rfind(folder + "\\", 0), 0u) << p;
        if (kind == REMOVE_FOLDER) {
            EXPECT_TRUE(removedFolders.insert(p).second) << p;
        } else {
            EXPECT_TRUE(files.insert(p).second) << p;
        }
    }
    EXPECT_EQ(ownFileSteps, 1);
    EXPECT_EQ(files.size(), static_cast<size_t>(MANIFEST_ROWS + SHORTCUT_COUNT));
    for (int row = 0; row < MANIFEST_ROWS; ++row)
        EXPECT_EQ(files.count(std::string(installDir) + destinationPath[row]), 1u) << row;
    EXPECT_EQ(files.count(std::string(shortcutDir) + "\\Uninstall.lnk"), 1u);
    EXPECT_EQ(removedFolders, (std::set<std::string>{std::string(installDir) + "\\pages", std::string(installDir) + "\\audio",
                                                     installDir, shortcutDir}));

    char path[PATH_SIZE];
    RemovalKind kind;
    EXPECT_FALSE(removalStep(path, sizeof path, kind, -1, installDir, shortcutDir));
    EXPECT_FALSE(removalStep(path, sizeof path, kind, REMOVAL_STEPS, installDir, shortcutDir));
    char small[24] = "unchanged";
    EXPECT_FALSE(removalStep(small, sizeof small, kind, 0, installDir, shortcutDir)) << "too long for the buffer";
    EXPECT_STREQ(small, "");
}

TEST(UninstallReport, RemovedUnlessSomethingIsNamedAndAlwaysWithinItsBuffer) {
    char text[MESSAGE_TEXT_SIZE + 8];
    memset(text, '#', sizeof text);
    startRemovalReport(text, MESSAGE_TEXT_SIZE);
    EXPECT_STREQ(text, "Quelt was removed.");

    addNotRemoved(text, MESSAGE_TEXT_SIZE, "C:\\Quelt\\quelt.exe");
    addNotRemoved(text, MESSAGE_TEXT_SIZE, "C:\\Quelt (it holds files that Quelt did not install)");
    EXPECT_STREQ(text, "These parts of Quelt could not be removed:\nC:\\Quelt\\quelt.exe\n"
                       "C:\\Quelt (it holds files that Quelt did not install)");

    const std::string longPath = "C:\\" + std::string(900, 'q');
    for (int i = 0; i < 5; ++i) addNotRemoved(text, MESSAGE_TEXT_SIZE, longPath.c_str());
    const std::string shown = text;
    EXPECT_LT(shown.size(), static_cast<size_t>(MESSAGE_TEXT_SIZE));
    EXPECT_EQ(shown.substr(shown.size() - 4), "\n...");
    for (size_t i = MESSAGE_TEXT_SIZE; i < sizeof text; ++i) EXPECT_EQ(text[i], '#') << i;
}
