// The owned-folder rule on the real platform: the system's folders it
// gathers, from the shell and from the environment, and the spellings it
// compares, a short name included.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <string>

#include "state/owned_folder_win.h"

namespace {

// FALSE asks the shell not to create a missing folder. A failed lookup gives an empty string,
// which callers check before they rely on the path.
std::string shellFolder(int csidl) {
    char path[MAX_PATH] = "";
    return SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE) ? path : "";
}

// The kind the list gives path, or -1 when it does not hold it.
int kindOf(const SystemFolderList &list, const std::string &path) {
    // The first entry that matches decides, so a folder listed twice gives the kind of its earlier
    // entry.
    for (int i = 0; i < list.count; ++i)
        if (sameFolder(list.folders[i].path, path.c_str())) return list.folders[i].kind;
    return -1;
}

// An environment value set for one test and put back after it.
class EnvironmentValue {
  public:
    // Only the pointer to the name is kept, so the name must outlive this object; the tests pass
    // literals.
    EnvironmentValue(const char *name, const char *value) : name_(name) {
        char old[MAX_PATH];
        const DWORD length = GetEnvironmentVariableA(name, old, sizeof old);
        // A missing variable gives length 0. On success the length leaves out the closing null, so
        // it is below the buffer's size; a larger result means the buffer was not filled.
        had_ = length && length < sizeof old;
        if (had_) old_ = old;
        SetEnvironmentVariableA(name, value);
    }
    // A null value deletes the variable, so one that was missing before the test is missing again
    // after it.
    ~EnvironmentValue() { SetEnvironmentVariableA(name_, had_ ? old_.c_str() : nullptr); }

  private:
    const char *name_;
    bool had_;
    std::string old_;
};

}  // namespace

TEST(OwnedFolderHere, TheSystemsFoldersAreGatheredWithTheirKinds) {
    static SystemFolderList list;
    gatherSystemFolders(list);
    char windows[MAX_PATH], system[MAX_PATH];
    ASSERT_TRUE(GetWindowsDirectoryA(windows, sizeof windows));
    ASSERT_TRUE(GetSystemDirectoryA(system, sizeof system));
    const struct {
        std::string path;
        SystemFolderKind kind;
    } expected[] = {
        {windows, SYSTEM_WINDOWS},
        {system, SYSTEM_SYSTEM},
        {shellFolder(CSIDL_PROGRAM_FILES), SYSTEM_PROGRAM_FILES},
        {shellFolder(CSIDL_PROGRAM_FILES_COMMON), SYSTEM_COMMON_FILES},
        {shellFolder(CSIDL_PROFILE), SYSTEM_PROFILE},
        {shellFolder(CSIDL_COMMON_APPDATA), SYSTEM_ALL_USERS},
        {shellFolder(CSIDL_STARTUP), SYSTEM_STARTUP},
        {shellFolder(CSIDL_COMMON_STARTUP), SYSTEM_STARTUP},
    };
    for (const auto &folder : expected) {
        // Stops at a folder the shell could not name, since an empty path would say nothing about
        // the list.
        ASSERT_FALSE(folder.path.empty()) << "the shell names kind " << folder.kind;
        EXPECT_EQ(kindOf(list, folder.path), folder.kind) << folder.path;
    }
}

// A 32-bit program on 64-bit Windows: the 64-bit Program Files is named by
// ProgramW6432 (and the registry's 64-bit view), never by ProgramFiles.
TEST(OwnedFolderHere, TheSixtyFourBitProgramFilesIsAmongThem) {
    const std::string programs64 = "C:\\Program Files 64 for the rule";
    // The result is not checked, so a folder left by an earlier run does not stop the test.
    CreateDirectoryA(programs64.c_str(), nullptr);
    static SystemFolderList list;
    {
        // Windows sets this variable for a 32-bit program on a 64-bit system, so the test looks
        // like one wherever it runs. Both values must be in place while the list is gathered; the
        // checks after the block need only the list.
        EnvironmentValue wow("PROCESSOR_ARCHITEW6432", "AMD64");
        EnvironmentValue value("ProgramW6432", programs64.c_str());
        gatherSystemFolders(list);
    }
    EXPECT_EQ(kindOf(list, programs64), SYSTEM_PROGRAM_FILES);
    const char *const spellings[] = {programs64.c_str()};
    EXPECT_EQ(judgeOwnedFolder(spellings, 1, list).verdict, OWNED_SYSTEM_FOLDER);
    RemoveDirectoryA(programs64.c_str());
}

TEST(OwnedFolderHere, AFolderIsJudgedInItsShortSpellingToo) {
    const std::string programFiles = shellFolder(CSIDL_PROGRAM_FILES);
    ASSERT_FALSE(programFiles.empty());
    char shortName[MAX_PATH];
    ASSERT_TRUE(GetShortPathNameA(programFiles.c_str(), shortName, sizeof shortName));
    // If both spellings were the same, judging the short one would prove nothing about matching it
    // to the long one.
    ASSERT_STRNE(shortName, programFiles.c_str()) << "the platform gives Program Files a short name";
    FolderSpellings spellings;
    // The separator is added here so that the canonical form can be seen to drop it.
    ASSERT_TRUE(spellFolder((programFiles + "\\").c_str(), spellings));
    EXPECT_EQ(std::string(spellings.canonical), programFiles) << "no closing separator";
    EXPECT_STREQ(spellings.shortForm, shortName);

    const OwnedJudgement judged = judgeFolderHere(shortName);
    EXPECT_EQ(judged.verdict, OWNED_SYSTEM_FOLDER) << shortName;
    // Program Files itself is refused but a folder inside it is accepted, in either spelling. A
    // startup folder differs: a folder one level below it is still refused.
    EXPECT_EQ(judgeFolderHere((std::string(shortName) + "\\Quelt").c_str()).verdict, OWNED_OK);
    EXPECT_EQ(judgeFolderHere((programFiles + "\\Quelt").c_str()).verdict, OWNED_OK);
    EXPECT_EQ(judgeFolderHere("C:\\").verdict, OWNED_DRIVE_ROOT);
    EXPECT_EQ(judgeFolderHere((shellFolder(CSIDL_COMMON_STARTUP) + "\\Quelt").c_str()).verdict, OWNED_IN_STARTUP);

    // Spelling succeeds for a folder that does not exist. The same struct held a short name from
    // the call above, so this also shows that the old one is cleared.
    ASSERT_TRUE(spellFolder("C:\\no such folder\\Quelt", spellings));
    EXPECT_STREQ(spellings.shortForm, "") << "a folder that does not exist has no short form";
}
