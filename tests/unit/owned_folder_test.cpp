// The one rule for a folder the product may own, over the folders of a
// typical machine: each system folder, a folder above one, inside one, short
// names, the StartUp folder, and double-byte names whose trail byte is "\".
#include <gtest/gtest.h>

#include <string>

#include "state/lead_bytes.h"
#include "state/owned_folder.h"

namespace {

const unsigned char CP932[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};

// A 64-bit machine as a 32-bit program sees it, with short names where the platform has them.
const SystemFolderList &machine() {
    static SystemFolderList list;
    list = SystemFolderList{};
    struct Row {
        SystemFolderKind kind;
        const char *path, *shortPath;
    } rows[] = {
        {SYSTEM_WINDOWS, "C:\\windows", ""},
        {SYSTEM_SYSTEM, "C:\\windows\\system32", ""},
        {SYSTEM_SYSTEM, "C:\\windows\\SysWOW64", ""},
        {SYSTEM_PROGRAM_FILES, "C:\\Program Files (x86)", "C:\\PROGRA~2"},
        {SYSTEM_PROGRAM_FILES, "C:\\Program Files", "C:\\PROGRA~1"},
        {SYSTEM_COMMON_FILES, "C:\\Program Files (x86)\\Common Files", "C:\\PROGRA~2\\COMMON~1"},
        {SYSTEM_PROFILE, "C:\\Documents and Settings\\me", "C:\\DOCUME~1\\me"},
        {SYSTEM_ALL_USERS, "C:\\ProgramData", "C:\\PROGRA~3"},
        {SYSTEM_STARTUP, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp", ""},
        {SYSTEM_STARTUP, "C:\\Documents and Settings\\me\\Start Menu\\Programs\\Startup",
         "C:\\DOCUME~1\\me\\STARTM~1\\Programs\\Startup"},
    };
    for (const Row &row : rows) EXPECT_TRUE(addSystemFolder(list, row.kind, row.path, row.shortPath)) << row.path;
    return list;
}

OwnedJudgement judge(const std::string &canonical, const std::string &shortForm, const SystemFolderList &list) {
    const char *const spellings[] = {canonical.c_str(), shortForm.c_str()};
    return judgeOwnedFolder(spellings, 2, list);
}

struct Case {
    std::string canonical, shortForm;  // as the platform spells the folder
    OwnedVerdict verdict;
    const char *named;  // the system folder at fault, or null
};

void expectCases(const Case *cases, size_t count, const SystemFolderList &list) {
    for (size_t i = 0; i < count; ++i) {
        const Case &c = cases[i];
        const OwnedJudgement judged = judge(c.canonical, c.shortForm, list);
        EXPECT_EQ(judged.verdict, c.verdict) << c.canonical << " | " << c.shortForm;
        const std::string named = judged.folder >= 0 ? list.folders[judged.folder].path : "";
        EXPECT_EQ(named, c.named ? c.named : "") << c.canonical << " | " << c.shortForm;
    }
}

}  // namespace

TEST(OwnedFolder, EverySystemFolderAndEveryFolderAboveOneIsRefusedAndInsideOneIsFine) {
    setLeadByteRanges(nullptr, 0);
    const SystemFolderList &list = machine();
    const Case cases[] = {
        // Each system folder itself, in any case of letters.
        {"C:\\windows", "", OWNED_SYSTEM_FOLDER, "C:\\windows"},
        {"C:\\WINDOWS", "", OWNED_SYSTEM_FOLDER, "C:\\windows"},
        {"c:\\windows\\System32", "", OWNED_SYSTEM_FOLDER, "C:\\windows\\system32"},
        {"C:\\windows\\SysWOW64", "", OWNED_SYSTEM_FOLDER, "C:\\windows\\SysWOW64"},
        {"C:\\Program files", "C:\\PROGRA~1", OWNED_SYSTEM_FOLDER, "C:\\Program Files"},
        {"C:\\Program Files (x86)", "C:\\PROGRA~2", OWNED_SYSTEM_FOLDER, "C:\\Program Files (x86)"},
        {"C:\\Program Files (x86)\\Common Files", "", OWNED_SYSTEM_FOLDER, "C:\\Program Files (x86)\\Common Files"},
        {"C:\\Documents and Settings\\me", "", OWNED_SYSTEM_FOLDER, "C:\\Documents and Settings\\me"},
        {"C:\\ProgramData", "", OWNED_SYSTEM_FOLDER, "C:\\ProgramData"},
        // Above one: what holds a system folder would lose it with an uninstallation.
        {"C:\\Documents and Settings", "C:\\DOCUME~1", OWNED_ABOVE_SYSTEM, "C:\\Documents and Settings\\me"},
        // Above StartUp is the Start Menu, where shortcut folders belong.
        {"C:\\ProgramData\\Microsoft", "", OWNED_OK, nullptr},
        // Inside one is where installations live; a name that only begins like one is another folder.
        {"C:\\Program Files\\Quelt", "C:\\PROGRA~1\\Quelt", OWNED_OK, nullptr},
        {"C:\\Program Files (x86)\\Quelt", "", OWNED_OK, nullptr},
        {"C:\\windows\\Quelt", "", OWNED_OK, nullptr},
        {"C:\\Documents and Settings\\me\\Quelt", "", OWNED_OK, nullptr},
        {"C:\\windowsQuelt", "", OWNED_OK, nullptr},
        {"C:\\Program Files2", "", OWNED_OK, nullptr},
        {"D:\\Quelt", "", OWNED_OK, nullptr},
        // A drive root, and what is no folder on a drive.
        {"C:\\", "", OWNED_DRIVE_ROOT, nullptr},
        {"e:\\", "", OWNED_DRIVE_ROOT, nullptr},
        {"C:", "", OWNED_NOT_ON_DRIVE, nullptr},
        {"\\\\server\\share\\Quelt", "", OWNED_NOT_ON_DRIVE, nullptr},
        {"\\\\?\\C:\\windows", "", OWNED_NOT_ON_DRIVE, nullptr},
        {"Quelt", "", OWNED_NOT_ON_DRIVE, nullptr},
        {"", "", OWNED_NOT_ON_DRIVE, nullptr},
    };
    expectCases(cases, sizeof cases / sizeof cases[0], list);
}

// A short name is another name of the same folder: whichever spelling shows
// a system folder refuses it, and the warning names the folder's long form.
TEST(OwnedFolder, ShortNamesAreComparedWithShortNames) {
    setLeadByteRanges(nullptr, 0);
    const SystemFolderList &list = machine();
    const Case cases[] = {
        // Typed short: the platform's full path keeps the short name.
        {"C:\\PROGRA~1", "C:\\PROGRA~1", OWNED_SYSTEM_FOLDER, "C:\\Program Files"},
        {"C:\\progra~2\\common~1", "", OWNED_SYSTEM_FOLDER, "C:\\Program Files (x86)\\Common Files"},
        {"C:\\DOCUME~1", "", OWNED_ABOVE_SYSTEM, "C:\\Documents and Settings\\me"},
        // Only the short spelling gives it away.
        {"C:\\Progs", "C:\\PROGRA~3", OWNED_SYSTEM_FOLDER, "C:\\ProgramData"},
        {"C:\\DOCUME~1\\me\\STARTM~1\\Programs\\Startup\\Quelt", "", OWNED_IN_STARTUP,
         "C:\\Documents and Settings\\me\\Start Menu\\Programs\\Startup"},
        {"C:\\PROGRA~1\\Quelt", "", OWNED_OK, nullptr},
        {"C:\\PROGRA~12", "", OWNED_OK, nullptr},
    };
    expectCases(cases, sizeof cases / sizeof cases[0], list);
}

// StartUp: everything in it starts at log-on, so neither it nor a folder in
// it; the Start Menu and the Programs folder above it stay allowed.
TEST(OwnedFolder, NeitherTheStartUpFolderNorAFolderInIt) {
    setLeadByteRanges(nullptr, 0);
    const SystemFolderList &list = machine();
    const char *const common = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp";
    const char *const user = "C:\\Documents and Settings\\me\\Start Menu\\Programs\\Startup";
    const Case cases[] = {
        {common, "", OWNED_SYSTEM_FOLDER, common},
        {std::string(common) + "\\Quelt", "", OWNED_IN_STARTUP, common},
        {std::string(user) + "\\Quelt\\deeper", "", OWNED_IN_STARTUP, user},
        {"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUpQuelt", "", OWNED_OK, nullptr},
        {"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs", "", OWNED_OK, nullptr},
        {"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quelt", "", OWNED_OK, nullptr},
        {"C:\\Documents and Settings\\me\\Start Menu", "", OWNED_OK, nullptr},
        {"C:\\Documents and Settings\\me\\Desktop", "", OWNED_OK, nullptr},
    };
    expectCases(cases, sizeof cases / sizeof cases[0], list);
}

// Code page 932: a name whose trail byte is "\" is one name, and a trail
// byte that looks like a letter is compared as it is.
TEST(OwnedFolder, DoubleByteTrailBytesAreNeitherSeparatorsNorLetters) {
    setLeadByteRanges(CP932, sizeof CP932);
    SystemFolderList list = {};
    ASSERT_TRUE(addSystemFolder(list, SYSTEM_PROFILE, "C:\\users\\\x83\x5C\\me", ""));
    ASSERT_TRUE(addSystemFolder(list, SYSTEM_WINDOWS, "C:\\\x83\x61", ""));
    ASSERT_TRUE(addSystemFolder(list, SYSTEM_STARTUP, "C:\\\x95\x5C\\StartUp", ""));
    ASSERT_EQ(list.count, 3);
    const Case cases[] = {
        {"C:\\users\\\x83\x5C", "", OWNED_ABOVE_SYSTEM, "C:\\users\\\x83\x5C\\me"},
        {"C:\\users\\\x83\x5C\\me", "", OWNED_SYSTEM_FOLDER, "C:\\users\\\x83\x5C\\me"},
        {"C:\\users\\\x83\x5C\\me\\Quelt", "", OWNED_OK, nullptr},
        // 0x83 0x5C is one character: C:\users\<83> is half of one, no folder name at all.
        {"C:\\users\\\x83", "", OWNED_NOT_ON_DRIVE, nullptr},
        {"C:\\\x83\x61", "", OWNED_SYSTEM_FOLDER, "C:\\\x83\x61"},
        {"C:\\\x83\x41", "", OWNED_OK, nullptr},
        {"C:\\\x95\x5C\\StartUp\\Quelt", "", OWNED_IN_STARTUP, "C:\\\x95\x5C\\StartUp"},
        {"C:\\\x95\x5C", "", OWNED_OK, nullptr},
    };
    expectCases(cases, sizeof cases / sizeof cases[0], list);
    setLeadByteRanges(nullptr, 0);
    // In a single-byte code page the same bytes end in a separator: "C:\<95>\" is no folder.
    EXPECT_EQ(judge("C:\\\x95\x5C", "", list).verdict, OWNED_NOT_ON_DRIVE);
}

TEST(OwnedFolder, TheListTakesEachFolderOnceInItsCanonicalForm) {
    setLeadByteRanges(nullptr, 0);
    SystemFolderList list = {};
    EXPECT_TRUE(addSystemFolder(list, SYSTEM_WINDOWS, "C:\\windows\\", "C:\\windows"));
    EXPECT_TRUE(addSystemFolder(list, SYSTEM_SYSTEM, "c:\\WINDOWS", ""));  // the same folder again
    EXPECT_TRUE(addSystemFolder(list, SYSTEM_PROFILE, "C:\\", ""));         // a root is no system folder
    EXPECT_TRUE(addSystemFolder(list, SYSTEM_PROFILE, "\\\\server\\home\\me", ""));
    EXPECT_TRUE(addSystemFolder(list, SYSTEM_PROFILE, nullptr, nullptr));
    ASSERT_EQ(list.count, 1);
    EXPECT_STREQ(list.folders[0].path, "C:\\windows");
    EXPECT_STREQ(list.folders[0].shortPath, "") << "a short form that is the long one adds nothing";
    EXPECT_EQ(list.folders[0].kind, SYSTEM_WINDOWS);
    for (int i = 1; i < MAX_SYSTEM_FOLDERS; ++i)
        EXPECT_TRUE(addSystemFolder(list, SYSTEM_PROFILE, ("C:\\users\\u" + std::to_string(i)).c_str(), ""));
    EXPECT_FALSE(addSystemFolder(list, SYSTEM_PROFILE, "C:\\users\\one more", "")) << "the list is full";
    EXPECT_EQ(judge("C:\\users\\u31", "", list).verdict, OWNED_SYSTEM_FOLDER);
    for (int kind = 0; kind < SYSTEM_FOLDER_KINDS; ++kind)
        EXPECT_STRNE(systemFolderKindName(static_cast<SystemFolderKind>(kind)), "");
}
