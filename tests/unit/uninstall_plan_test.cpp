// The uninstaller's rules: its command line and its temporary copy's names,
// the installation it may touch, the product's names in its folders, and the
// closing message.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "install/registration_details.h"
#include "uninstaller/temporary_copy.h"
#include "uninstaller/uninstall_plan.h"
#include "state/constants.h"
#include "state/lead_bytes.h"

// Checks the decisions the uninstaller takes from text alone: what its command line asks, which
// temporary copies and product files it recognises by name, which directory it may treat as an
// installation, and what its closing message says. The command built for the temporary copy is fed
// back to the parser, so both sides must agree on its form. Path comparisons depend on the shared
// lead-byte ranges, so the tests that need a certain code page set it first.
TEST(UninstallCommand, QuietAndFinishingWordsAnywhereInTheLine) {
    struct Case {
        const char *line;
        // wellFormed is the return value. Unknown words such as /Silent are passed over, but a /W:
        // without a whole, non-zero number makes the line malformed and leaves finishing false and
        // waitFor 0. The other words still count: /W:12x /S is malformed and quiet.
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
        // Each field starts out set, so one that the parser fails to reset shows up, even for an
        // empty or null line.
        UninstallOptions options = {true, true, 7};
        EXPECT_EQ(parseUninstallCommand(c.line, options), c.wellFormed) << (c.line ? c.line : "(null)");
        EXPECT_EQ(options.quiet, c.quiet) << (c.line ? c.line : "(null)");
        EXPECT_EQ(options.finishing, c.finishing) << (c.line ? c.line : "(null)");
        EXPECT_EQ(options.waitFor, c.waitFor) << (c.line ? c.line : "(null)");
    }
}

TEST(UninstallCommand, TheTemporaryCopyReadsBackWhatItWasGiven) {
    char path[PATH_SIZE];
    ASSERT_TRUE(buildTempCopyPath(path, sizeof path, "C:\\Temp\\removeapp.7.12", 7));
    EXPECT_STREQ(path, "C:\\Temp\\removeapp.7.12\\removeapp-7.exe");

    for (bool quiet : {false, true}) {
        // The extra 40 bytes are for quotes and switches, which take 19 at most: two quotes, a
        // blank with /W: and ten digits, and a blank with /S.
        char line[PATH_SIZE + 40];
        // The number is written in decimal, 0x1A4 as 420, and the path is quoted because it holds
        // blanks.
        ASSERT_TRUE(buildFinishCommand(line, sizeof line, "C:\\Documents and Settings\\removeapp-7.exe", 0x1A4, quiet));
        EXPECT_EQ(std::string(line), std::string("\"C:\\Documents and Settings\\removeapp-7.exe\" /W:420") +
                                         (quiet ? " /S" : ""));
        UninstallOptions options;
        // The program's own path still stands first in the line and must not be taken for a
        // switch.
        ASSERT_TRUE(parseUninstallCommand(line, options));
        EXPECT_TRUE(options.finishing);
        EXPECT_EQ(options.waitFor, 0x1A4u);
        EXPECT_EQ(options.quiet, quiet);
    }
    char small[20];
    EXPECT_FALSE(buildFinishCommand(small, sizeof small, "C:\\Temp\\removeapp-7.exe", 1, false));
    // The command needs more than 20 bytes for its path alone; a failed build leaves an empty
    // text, not a cut command that could name another file.
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(buildTempCopyPath(small, sizeof small, "C:\\a long temporary folder", 1));
}

// An ended copy's folder is taken up only by exactly the name a copy is given,
// and its one file only by the name of that process's copy.
TEST(UninstallCommand, AnEndedCopysFolderIsKnownOnlyByTheExactNameACopyIsGiven) {
    struct Case {
        const char *name;
        // A copy's folder is removeapp, a process number and a second number, joined by dots, in
        // either case. Both numbers must be plain decimal without a leading zero, though 0 itself
        // passes, and nothing may follow the second.
        bool copyFolder;
        uint32_t pid;
    } cases[] = {
        {"removeapp.314.0", true, 314},
        {"REMOVEAPP.7.12", true, 7},
        {"removeapp.4294967295.99", true, 4294967295u},
        {"removeapp.4294967296.0", false, 0},  // more than a process number holds
        {"removeapp.0.0", true, 0},
        {"removeapp.07.0", false, 0},          // a copy writes no leading zero
        {"removeapp.7.01", false, 0},
        {"removeapp.7", false, 0},
        {"removeapp.7.", false, 0},
        {"removeapp..0", false, 0},
        {"removeapp.7.0x", false, 0},
        {"removeapp.7.0.1", false, 0},
        {"removeapp.-7.0", false, 0},
        {"removeapp-7.exe", false, 0},
        {DESCRIBED_NAME "Setup.7.0", false, 0},
        {"", false, 0},
    };
    for (const Case &c : cases) {
        uint32_t pid = 0;
        EXPECT_EQ(temporaryCopyFolderProcess(c.name, &pid), c.copyFolder) << c.name;
        // The number is compared only for an accepted name; for a refused one nothing is asked of
        // it.
        if (c.copyFolder) {
            EXPECT_EQ(pid, c.pid) << c.name;
        }
    }
    uint32_t pid = 0;
    EXPECT_FALSE(temporaryCopyFolderProcess(nullptr, &pid));

    EXPECT_TRUE(isTemporaryCopyName("removeapp-1234.exe", 1234));
    EXPECT_TRUE(isTemporaryCopyName("REMOVEAPP-1234.EXE", 1234));
    EXPECT_FALSE(isTemporaryCopyName("removeapp-123.exe", 1234)) << "another process's copy";
    EXPECT_FALSE(isTemporaryCopyName("removeapp-1234.exe.lnk", 1234));
    EXPECT_FALSE(isTemporaryCopyName("removeapp-1234.ex", 1234));
    EXPECT_FALSE(isTemporaryCopyName("notes.txt", 1234));
    EXPECT_FALSE(isTemporaryCopyName(nullptr, 1234));
}

// The system folders of a typical machine, as the uninstaller collects them.
const SystemFolderList &typicalSystemFolders() {
    static SystemFolderList list;
    // The list is static and refilled on each call; without this reset the calls in a loop would
    // pile up entries.
    list.count = 0;
    const char *const folders[] = {"C:\\windows", "C:\\windows\\system32", "C:\\Program Files",
                                   "C:\\Program Files\\Common Files", "C:\\users\\me", "C:\\ProgramData"};
    for (const char *folder : folders) addSystemFolder(list, SYSTEM_WINDOWS, folder, "");
    return list;
}

TEST(UninstallPlan, OnlyAnInstallationDirectoryThatIsItsOwnCanonicalFormAndNoSystemFolderIsProvable) {
    setLeadByteRanges(nullptr, 0);
    const std::string deep = "C:\\" + [] {
        std::string components;
        for (int i = 0; i < 30; ++i) components += (i ? "\\" : "") + std::string("folder") + char('a' + i % 26) + "xx";
        return components;
    }();
    ASSERT_GT(deep.size(), 300u);
    struct Case {
        std::string registered, canonical;  // canonical: what GetFullPathNameA answers
        bool provable;
    } cases[] = {
        {"C:\\Program Files\\Quelt", "C:\\Program Files\\Quelt", true},
        {"c:\\program files\\quelt", "c:\\program files\\quelt", true},
        {"D:\\Quelt", "D:\\Quelt", true},
        // A share is no directory the setup installs into (its free space cannot
        // be judged), and no directory it accepts is longer than 247 characters.
        {"\\\\server\\share\\Quelt", "\\\\server\\share\\Quelt", false},
        {deep, deep, false},
        // Disguised roots and prefixes.
        {"", "", false},
        {"Quelt", "C:\\windows\\system32\\Quelt", false},
        {"C:\\.", "C:\\", false},
        {"C:\\Quelt\\..", "C:\\", false},
        {"C:\\", "C:\\", false},
        {"\\\\?\\C:\\", "\\\\?\\C:\\", false},
        {"\\\\.\\C:", "\\\\.\\C:", false},
        {"\\\\server", "\\\\server", false},
        {"\\\\server\\share", "\\\\server\\share", false},
        {"C:\\Quelt\\.\\x", "C:\\Quelt\\x", false},
        {"C:\\Quelt\\", "C:\\Quelt", false},
        {"C:\\Quelt ", "C:\\Quelt", false},
        {"C:\\windows.", "C:\\windows", false},
        {"C:\\Program Files.\\Quelt", "C:\\Program Files\\Quelt", false},
        {deep + "\\..", deep.substr(0, deep.rfind('\\')), false},
        // The system's own folders, and folders above them.
        {"C:\\windows", "C:\\windows", false},
        {"C:\\WINDOWS", "C:\\WINDOWS", false},
        {"C:\\Program files\\Quelt\\..\\..\\windows", "C:\\windows", false},
        {"C:\\Program files", "C:\\Program files", false},
        {"C:\\windows\\System32", "C:\\windows\\System32", false},
        {"C:\\users", "C:\\users", false},
        {"C:\\users\\me", "C:\\users\\me", false},
        // Below a system folder is where installations live.
        {"C:\\users\\me\\Quelt", "C:\\users\\me\\Quelt", true},
        {"C:\\windows\\Quelt", "C:\\windows\\Quelt", true},
        {"C:\\windowsQuelt", "C:\\windowsQuelt", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isProvableInstallDir(c.registered.c_str(), c.canonical.c_str(), "", typicalSystemFolders()),
                  c.provable)
            << c.registered;
    EXPECT_FALSE(isProvableInstallDir(nullptr, "C:\\Quelt", "", typicalSystemFolders()));
    EXPECT_FALSE(isProvableInstallDir("C:\\Quelt", nullptr, "", typicalSystemFolders()));
    // A short name is another name of the same folder: it must pass as well.
    SystemFolderList withShortNames = {};
    addSystemFolder(withShortNames, SYSTEM_PROGRAM_FILES, "C:\\Program Files", "C:\\PROGRA~1");
    // The long names differ, but both sides have the short name C:\PROGRA~1, so C:\Progs is taken
    // for the system folder itself. With C:\PROGS as its short name it passes.
    EXPECT_FALSE(isProvableInstallDir("C:\\Progs", "C:\\Progs", "C:\\PROGRA~1", withShortNames));
    EXPECT_TRUE(isProvableInstallDir("C:\\Progs", "C:\\Progs", "C:\\PROGS", withShortNames));
}

TEST(UninstallPlan, FoldersCompareCaseBlindOnlyOutsideDoubleByteCharacters) {
    // Code page 932: 0x83 leads a character whose trail byte may be 0x5C ("\\") or a letter.
    const unsigned char ranges[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    setLeadByteRanges(ranges, sizeof ranges);
    EXPECT_TRUE(sameFolder("C:\\Quelt\\\x83\x5C", "c:\\QUELT\\\x83\x5C"));
    // Folding case byte by byte would turn 0x61 into 0x41 and make two different characters equal.
    EXPECT_FALSE(sameFolder("C:\\\x83\x61", "C:\\\x83\x41")) << "a trail byte is no letter";
    // C:\<83 5C>x does not lie below C:\<83>: its 0x5C is a trail byte, not a separator.
    EXPECT_FALSE(liesBelow("C:\\\x83\x5Cx", "C:\\\x83"));
    // Here a real separator follows the double-byte character, so x does lie below.
    EXPECT_TRUE(liesBelow("C:\\\x83\x5C\\x", "C:\\\x83\x5C"));
    SystemFolderList profile = {};
    addSystemFolder(profile, SYSTEM_PROFILE, "C:\\users\\\x83\x5C\\me", "");
    EXPECT_FALSE(isProvableInstallDir("C:\\users\\\x83\x5C", "C:\\users\\\x83\x5C", "", profile))
        << "a folder above the profile";
    EXPECT_FALSE(isProvableInstallDir("C:\\users\\\x83", "C:\\users\\\x83", "", profile))
        << "a name that ends in half a character is no folder name";
    setLeadByteRanges(nullptr, 0);
    EXPECT_TRUE(liesBelow("C:\\\x83\\x", "C:\\\x83")) << "in a single-byte code page 0x5C separates";
    // A folder does not lie below itself, and a shared beginning counts only if a separator
    // follows it, which keeps Quelt2 apart from Quelt.
    EXPECT_FALSE(liesBelow("C:\\Quelt", "C:\\Quelt"));
    EXPECT_FALSE(liesBelow("C:\\Quelt2\\x", "C:\\Quelt"));
    EXPECT_TRUE(liesBelow("c:\\quelt\\quelt.exe", "C:\\Quelt"));
}

TEST(UninstallPlan, ProductNamesAreRowsSubfoldersAndSpareNamesOfTheirOwnRowsFolder) {
    struct Case {
        // A spare name is ~qs, two digits for the row, six hex digits and .tmp or .bak, in either
        // case. It belongs to the product only in its row's folder: row 21 lies in audio, so
        // ~qs21abcdef.bak counts in slot 1 and not in slot 0. Row 99 does not exist. Final file
        // names follow the same folder rule.
        const char *name;
        int slot;  // -1 the installation directory, 0 pages, 1 audio
        bool product;
    } cases[] = {
        {"~qs00a1b2c3.tmp", 0, true},   // row 0 lies in \\pages
        {"~QS12FFFFFF.BAK", 0, true},
        {"~qs00a1b2c3.tmp", -1, false},
        {"~qs16000000.tmp", -1, true},  // quelt.exe's row
        {"~qs21abcdef.bak", 1, true},   // \\audio\\clips.dat
        {"~qs21abcdef.bak", 0, false},
        {"~qs99abcdef.tmp", -1, false},
        {"~qset16.tmp", -1, false},
        {"quelt.exe", -1, true},
        {"QUELT.CFG", -1, true},
        {"pages", -1, true},
        {"text01.tx_", 0, true},
        {"text01.tx_", -1, false},
        {"my notes.txt", -1, false},
    };
    for (const Case &c : cases) EXPECT_EQ(isProductName(c.name, c.slot), c.product) << c.name << " " << c.slot;
}

TEST(UninstallReport, RemovedUnlessSomethingIsNamedAndAlwaysWithinItsBuffer) {
    // The 8 bytes past the size passed on are a guard; their # marks must survive to the end of
    // the test.
    char text[MESSAGE_TEXT_SIZE + 8];
    memset(text, '#', sizeof text);
    startRemovalReport(text, MESSAGE_TEXT_SIZE);
    EXPECT_STREQ(text, DESCRIBED_NAME " was removed.");
    EXPECT_TRUE(reportIsClean(text));

    // The first part named replaces the sentence about removal with a heading; later ones are
    // added below, each on its own line with its note.
    addNotRemoved(text, MESSAGE_TEXT_SIZE, "C:\\Quelt\\quelt.cfg", CHANGED_NOTE);
    addNotRemoved(text, MESSAGE_TEXT_SIZE, "C:\\Quelt", KEPT_FOLDER_NOTE);
    EXPECT_STREQ(text, "These parts of " DESCRIBED_NAME " could not be removed:\nC:\\Quelt\\quelt.cfg (kept: changed "
                       "since it was installed)\nC:\\Quelt (it holds files that " DESCRIBED_NAME " did not install)");
    EXPECT_FALSE(reportIsClean(text));

    const std::string longPath = "C:\\" + std::string(900, 'q');
    // Each line is over 903 characters long, so five of them overrun the message. What no longer
    // fits is given up for a closing line of three dots, within the size and still terminated.
    for (int i = 0; i < 5; ++i) addNotRemoved(text, MESSAGE_TEXT_SIZE, longPath.c_str(), LINK_NOTE);
    const std::string shown = text;
    EXPECT_LT(shown.size(), static_cast<size_t>(MESSAGE_TEXT_SIZE));
    EXPECT_EQ(shown.substr(shown.size() - 4), "\n...");
    for (size_t i = MESSAGE_TEXT_SIZE; i < sizeof text; ++i) EXPECT_EQ(text[i], '#') << i;
}
