// The shortcut page's rules: the platform families, the programs folder,
// the browser's climbing limit and the warning of "Finnish".
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install/registration.h"
#include "pages/shortcut_page.h"

// GetVersion keeps the major version in the low byte and the minor in the next, so 0xC0005A04 is
// 4.90. The rows show that two conditions must hold together: the top bit set and a major version
// of 4. 0x80000003 has only the bit and 0x00000004 only the major, and both are expected to be
// false.
TEST(ShortcutPage, WindowsFamilyFromGetVersion) {
    struct Case {
        uint32_t version;
        bool family95;
    } cases[] = {
        {0xC0000004u, true},   // Windows 95
        {0xC0000A04u, true},   // Windows 98
        {0xC0005A04u, true},   // Windows ME
        {0x80000003u, false},  // top bit set, major 3: not the 95 family
        {0x80000000u, false},
        {0x05650004u, false},  // NT 4.0
        {0x08930005u, false},  // 2000
        {0x0A280105u, false},  // XP
        {0x1DB10106u, false},  // 7
        {0x23F00206u, false},  // 8 and later without a manifest
        {0x00000004u, false},
    };
    // std::hex prints a failing version in the form the table uses, so the row can be found by
    // searching for it.
    for (const Case &c : cases) EXPECT_EQ(isWindows95Family(c.version), c.family95) << std::hex << c.version;
}

// The folders are tried in a fixed order: the all-users folder, then the user's, then one built
// from the Windows directory. A null pointer and an empty string both count as absent, and the
// version only decides whether the first step is tried.
TEST(ShortcutPage, ProgramsFolderForEachFamilyAndFallback) {
    const char *common = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
    const char *user = "C:\\users\\me\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
    struct Case {
        uint32_t version;
        const char *common, *user, *windowsDir, *expected;
    } cases[] = {
        {0x1DB10106u, common, user, "C:\\windows", common},
        {0x1DB10106u, nullptr, user, "C:\\windows", user},
        {0x1DB10106u, "", user, "C:\\windows", user},
        {0x1DB10106u, nullptr, nullptr, "C:\\windows", "C:\\windows\\Start Menu\\Programs"},
        // The 95 family takes the user's folder from the shell and never an all-users one.
        {0xC0000A04u, common, user, "C:\\WINDOWS", user},
        {0xC0000A04u, common, nullptr, "C:\\WINDOWS", "C:\\WINDOWS\\Start Menu\\Programs"},
        {0xC0005A04u, nullptr, "", "C:\\WINDOWS", "C:\\WINDOWS\\Start Menu\\Programs"},
        // A Windows directory at a drive root doubles the backslash.
        {0xC0000004u, nullptr, nullptr, "C:\\", "C:\\\\Start Menu\\Programs"},
    };
    for (const Case &c : cases) {
        char folder[PATH_SIZE];
        EXPECT_TRUE(chooseProgramsFolder(folder, sizeof folder, c.version, c.common, c.user, c.windowsDir));
        EXPECT_STREQ(folder, c.expected);
    }
    // The fallback path C:\WINDOWS\Start Menu\Programs has 30 characters and needs 31 bytes, but
    // the buffer holds 20. The call must refuse and leave an empty string, not a cut path that
    // names some other folder. The old content shows that the buffer was really cleared.
    char small[20] = "previous";
    EXPECT_FALSE(chooseProgramsFolder(small, sizeof small, 0xC0000A04u, nullptr, nullptr, "C:\\WINDOWS"));
    EXPECT_STREQ(small, "");
}

TEST(ShortcutPage, TheBrowserClimbsNoHigherThanTheStartMenuFolder) {
    struct Case {
        const char *programsDir;
        // The number of leading characters the browser may not go above, without a closing
        // separator. C:\WINDOWS is 10 characters and \Start Menu 11, which gives 21. A path with
        // no backslash keeps its whole length, so "Programs" gives 8.
        int32_t length;
    } cases[] = {
        {"C:\\WINDOWS\\Start Menu\\Programs", 21},
        {"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs", 43},
        {"C:\\WINDOWS\\Profiles\\me\\Start Menu\\Programs", 33},
        {"C:\\\\Start Menu\\Programs", 14},
        {"Programs", 8},
        {"", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(startMenuFolderLength(c.programsDir), c.length) << c.programsDir;
}

TEST(ShortcutPage, TheWarningNamesEachMissingPiece) {
    const char *folder = "C:\\windows\\Start Menu\\Programs\\Quelt";
    // One buffer serves all the full-size calls. The exact comparisons therefore also prove that
    // each call starts the text anew and appends nothing to the previous warning.
    char text[2 * PATH_SIZE] = "previous";
    // The first three members are the registry entries made, whether the folder exists, and
    // whether each shortcut was made. With nothing missing the function returns false and empties
    // the text, so a caller can use the result to decide whether to show anything.
    FinishOutcome complete = {REGISTERED_ALL, true, {true, true, true}};
    EXPECT_FALSE(buildFinishWarning(text, sizeof text, complete, folder));
    EXPECT_STREQ(text, "");

    FinishOutcome noRegistry = {0, true, {true, true, true}};
    ASSERT_TRUE(buildFinishWarning(text, sizeof text, noRegistry, folder));
    EXPECT_STREQ(text,
                 "The program files are installed, but Setup could not create:"
                 "\n- the uninstall entry in the registry\n- the application path entry in the registry");

    // Only the uninstall entry succeeded, so the other registry entry is listed. The missing
    // folder gets a line of its own before the shortcuts, which share one line in the plural.
    FinishOutcome noFolder = {REGISTERED_UNINSTALL, false, {false, false, false}};
    ASSERT_TRUE(buildFinishWarning(text, sizeof text, noFolder, folder));
    EXPECT_STREQ(text,
                 "The program files are installed, but Setup could not create:"
                 "\n- the application path entry in the registry"
                 "\n- the shortcut folder C:\\windows\\Start Menu\\Programs\\Quelt"
                 "\n- the shortcuts " DESCRIBED_NAME ".lnk, Uninstall.lnk, Readme.lnk");

    // A single failure switches the wording to "the shortcut"; the two that succeeded are not
    // mentioned.
    FinishOutcome oneShortcut = {REGISTERED_ALL, true, {true, false, true}};
    ASSERT_TRUE(buildFinishWarning(text, sizeof text, oneShortcut, folder));
    EXPECT_STREQ(text, "The program files are installed, but Setup could not create:\n- the shortcut Uninstall.lnk");

    // A link at a name is named by its path, each on its line, apart from
    // the shortcuts that failed otherwise.
    FinishOutcome linked = {REGISTERED_ALL, true, {false, false, true}, false, {true, false, false}};
    ASSERT_TRUE(buildFinishWarning(text, sizeof text, linked, folder));
    EXPECT_STREQ(text, "The program files are installed, but Setup could not create:"
                       "\n- the shortcut C:\\windows\\Start Menu\\Programs\\Quelt\\" DESCRIBED_NAME
                       ".lnk, as a link stands at "
                       "that name (Setup does not write through it)\n- the shortcut Uninstall.lnk");

    // A folder that is a link holds none of the three; it is named once.
    FinishOutcome linkedFolder = {REGISTERED_ALL, true, {false, false, false}, true, {}};
    ASSERT_TRUE(buildFinishWarning(text, sizeof text, linkedFolder, folder));
    EXPECT_STREQ(text, "The program files are installed, but Setup could not create:"
                       "\n- the shortcuts in C:\\windows\\Start Menu\\Programs\\Quelt, which is a link (Setup does "
                       "not write through it)");

    // A long folder in a small buffer is cut, still terminated.
    char small[40];
    // Cutting the text does not turn the result into false: there is still something to warn
    // about. This differs from the programs folder, where a buffer that is too small is a failure.
    EXPECT_TRUE(buildFinishWarning(small, sizeof small, noFolder, folder));
    EXPECT_EQ(strlen(small), sizeof small - 1);
}

// Links of the three names that do not start this installation are named in one question.
TEST(ShortcutPage, TheQuestionNamesEveryForeignLinkOnce) {
    char question[512];
    // With no foreign link there is nothing to ask, so the result is false and the uninitialised
    // buffer must come back as an empty string.
    const bool none[SHORTCUT_COUNT] = {};
    EXPECT_FALSE(buildForeignLinksQuestion(question, sizeof question, "C:\\Menu\\Other", none));
    EXPECT_STREQ(question, "");
    // The flags follow the order of the shortcuts: the program, Uninstall, Readme. Two names are
    // joined by "and" alone, while three take a comma between the first two.
    const bool two[SHORTCUT_COUNT] = {false, true, true};
    ASSERT_TRUE(buildForeignLinksQuestion(question, sizeof question, "C:\\Menu\\Other", two));
    EXPECT_STREQ(question, "The shortcut folder C:\\Menu\\Other already holds Uninstall.lnk and Readme.lnk, which do "
                           "not start this installation of " DESCRIBED_NAME
                           ": they may belong to another program.\nReplace them?");
    const bool all[SHORTCUT_COUNT] = {true, true, true};
    ASSERT_TRUE(buildForeignLinksQuestion(question, sizeof question, "C:\\M", all));
    EXPECT_NE(std::string(question).find(" holds " DESCRIBED_NAME ".lnk, Uninstall.lnk and Readme.lnk, which do "),
              std::string::npos)
        << question;
    // One link changes the verb to "does" and the closing question to "Replace it?", so the count
    // affects both ends of the sentence.
    const bool one[SHORTCUT_COUNT] = {true, false, false};
    ASSERT_TRUE(buildForeignLinksQuestion(question, sizeof question, "C:\\M", one));
    EXPECT_NE(std::string(question).find(".lnk, which does not start"), std::string::npos) << question;
    EXPECT_NE(std::string(question).find("\nReplace it?"), std::string::npos) << question;
    char small[24];
    ASSERT_TRUE(buildForeignLinksQuestion(small, sizeof small, "C:\\M", one));
    EXPECT_EQ(std::string(small).size(), sizeof small - 1) << "cut, and terminated";

    // The two paths differ in the case of "Files", so the comparison must ignore case, as Windows
    // does for file names.
    EXPECT_TRUE(startsThisInstallation("C:\\Program Files\\Quelt\\quelt.exe", "C:\\Program files\\Quelt"));
    // The installation folder is a plain prefix of "Quelt 2", so the match must also end at a
    // separator. Without that check, a neighbouring installation's links would be taken for our
    // own and replaced without a question.
    EXPECT_FALSE(startsThisInstallation("C:\\Program Files\\Quelt 2\\quelt.exe", "C:\\Program files\\Quelt"));
    EXPECT_FALSE(startsThisInstallation("C:\\Program Files\\Other\\Readme.wri", "C:\\Program files\\Quelt"));
}
