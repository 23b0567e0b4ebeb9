// The uninstaller on the real platform, quietly and in place: an installation
// of the built product files with its uninstall entry, one check per test.
#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "install/manifest.h"
#include "install/registration.h"
#include "install/registration_details.h"
#include "install/run_journal.h"
#include "install/shortcut_table.h"
#include "install/shortcut_writer_win.h"
#include "uninstaller/uninstall_plan.h"
#include "state/constants.h"

namespace {

const std::string UNINSTALL_KEY = UNINSTALL_KEY_PATH;
const std::string APP_PATH_KEY = APP_PATH_KEY_PATH;
const std::string ORIGINALS = std::string("Z:") + QUELT_GEN_DIR + "\\originals";
constexpr uint32_t ALL_MADE = MADE_INSTALL_DIR | MADE_PAGES_FOLDER | MADE_AUDIO_FOLDER | MADE_SHORTCUT_DIR;

bool isFolderOnDisk(const std::string &path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void writeFile(const std::string &path, const char *text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, text, lstrlenA(text), &written, nullptr);
    CloseHandle(file);
}

std::string readFile(const std::string &path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string text(GetFileSize(file, nullptr), 0);
    DWORD got = 0;
    if (!text.empty()) ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &got, nullptr);
    CloseHandle(file);
    return text.substr(0, got);
}

void setText(const std::string &keyPath, const char *name, const std::string &text) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

bool keyExists(const std::string &keyPath) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool pendingDeletionOf(const std::string &path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    static char list[65536];
    DWORD size = sizeof list - 2, type = 0;
    const bool read = RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type,
                                       reinterpret_cast<BYTE *>(list), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!read) return false;
    list[size] = list[size + 1] = 0;
    // Pairs of source and destination; a deletion has an empty destination.
    for (const char *entry = list; entry < list + size && *entry;) {
        const char *destination = entry + lstrlenA(entry) + 1;
        if (!*destination && lstrcmpiA(entry + (entry[0] == '\\' ? 4 : 0), path.c_str()) == 0) return true;
        entry = destination + lstrlenA(destination) + 1;
    }
    return false;
}

void removeTree(const std::string &path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
        return;
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name != "." && name != "..") removeTree(path + "\\" + name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

// The inherited environment, without TMP and TEMP unless withTemp: without a
// temporary directory nothing can go through a copy.
std::string environmentFor(bool withTemp) {
    std::string environment;
    if (!withTemp)
        for (const char *name : {"TMP=C:\\no such folder", "TEMP=C:\\no such folder"})
            environment += name + std::string(1, 0);
    const char *inherited = GetEnvironmentStringsA();
    for (const char *entry = inherited; *entry; entry += lstrlenA(entry) + 1)
        if (withTemp || (_strnicmp(entry, "TMP=", 4) != 0 && _strnicmp(entry, "TEMP=", 5) != 0))
            environment += entry + std::string(1, 0);
    return environment + std::string(1, 0);
}

// Runs a command in folder and returns its exit code once it has ended.
DWORD runToItsEnd(std::string command, std::string environment, const std::string &folder) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, &environment[0], folder.c_str(), &startup,
                        &process)) {
        ADD_FAILURE() << "cannot start " << command;
        return 0xFFFFFFFF;
    }
    DWORD code = 0xFFFFFFFF;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &code);
    } else {
        ADD_FAILURE() << "the uninstaller did not end";
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

JournalEntry entryOf(uint8_t kind, const std::string &path, const std::string &other = "", PlacedBytes bytes = {}) {
    JournalEntry entry = {};
    entry.kind = kind;
    lstrcpynA(entry.path, path.c_str(), sizeof entry.path);
    lstrcpynA(entry.other, other.c_str(), sizeof entry.other);
    entry.size = bytes.size;
    entry.crc = bytes.crc32;
    return entry;
}

// The setup's record of paths for an installation: the folders the bits name
// (and parents folders above the installation), every row placed with the
// build's own bytes (the copied files are the build's) and the three links
// with their targets.
InstallRecord &recordOf(const std::string &installDir, const std::string &shortcutDir, uint32_t bits, int parents) {
    static InstallRecord record;
    record.count = 0;
    std::string above = installDir;
    for (int parent = 0; parent < parents; ++parent) {
        above = above.substr(0, above.rfind('\\'));
        mergeRecordEntry(record, entryOf(JOURNAL_FOLDER, above));
    }
    const struct {
        uint32_t bit;
        std::string folder;
    } folders[] = {{MADE_INSTALL_DIR, installDir},
                   {MADE_PAGES_FOLDER, installDir + "\\pages"},
                   {MADE_AUDIO_FOLDER, installDir + "\\audio"},
                   {MADE_SHORTCUT_DIR, shortcutDir}};
    for (const auto &folder : folders)
        if (bits & folder.bit) mergeRecordEntry(record, entryOf(JOURNAL_FOLDER, folder.folder));
    for (int row = 0; row < MANIFEST_ROWS; ++row)
        mergeRecordEntry(record, entryOf(JOURNAL_PLACED, installDir + destinationPath[row], "", placedBytes[row]));
    for (const ShortcutRow &row : shortcutRows)
        mergeRecordEntry(record, entryOf(JOURNAL_LINK, shortcutDir + row.linkName, installDir + row.target));
    return record;
}

// A fresh installation in the temporary directory: the built files of every
// row, real links in a shortcut folder, the uninstall and application-path
// entries with the record of the folders the setup made.
class Uninstaller : public ::testing::Test {
protected:
    std::string base, installDir, shortcutDir;
    HANDLE turn = nullptr;

    void SetUp() override {
        if (!QUELT_SAMPLE_PRODUCT)
            GTEST_SKIP() << "runs the sample product's uninstaller; this build installs a vendor's product folder";
        // The product's registry entries are the machine's one set: one test at a time.
        turn = CreateMutexA(nullptr, FALSE, "quelt-tests-product-entries");
        WaitForSingleObject(turn, INFINITE);
        CoInitialize(nullptr);
        char temp[MAX_PATH];
        ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
        base = std::string(temp) + "quelt uninstaller " + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        removeTree(base);
        installDir = base + "\\Quelt";
        shortcutDir = base + "\\Menu";
        placeInstallation();
        setText(UNINSTALL_KEY, "Progdir", installDir);
        setText(UNINSTALL_KEY, "Scdir", shortcutDir);
        setRecord(ALL_MADE, 0);
        setText(APP_PATH_KEY, "Path", installDir);
    }

    void TearDown() override {
        if (!turn) return;  // skipped before anything was made
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY.c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, APP_PATH_KEY.c_str());
        removeTree(base);
        CoUninitialize();
        ReleaseMutex(turn);
        CloseHandle(turn);
    }

    // The folders, every row's built file and the three links.
    void placeInstallation() {
        for (const std::string &folder : {base, installDir, shortcutDir})
            ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        for (const char *subfolder : installSubfolders) CreateDirectoryA((installDir + subfolder).c_str(), nullptr);
        for (const auto &path : destinationPath)
            ASSERT_TRUE(CopyFileA((ORIGINALS + path).c_str(), (installDir + path).c_str(), FALSE)) << ORIGINALS + path;
        for (const ShortcutRow &row : shortcutRows)
            ASSERT_TRUE(SUCCEEDED(writeShortcut((installDir + row.target).c_str(), (shortcutDir + row.linkName).c_str(),
                                                row.description)));
    }

    // The setup's record of paths (recordOf) in the uninstall entry, with more
    // entries when given; cut bytes off its end damage it.
    void setRecord(uint32_t bits, int parents, const std::vector<JournalEntry> &more = {}, size_t cut = 0) {
        InstallRecord &record = recordOf(installDir, shortcutDir, bits, parents);
        for (const JournalEntry &entry : more) ASSERT_TRUE(mergeRecordEntry(record, entry));
        static uint8_t bytes[RECORD_BYTE_LIMIT];
        const size_t length = encodeInstallRecord(record, bytes, sizeof bytes);
        ASSERT_GT(length, cut);
        HKEY key;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
        RegSetValueExA(key, RECORD_VALUE, 0, REG_BINARY, bytes, DWORD(length - cut));
        RegCloseKey(key);
    }

    // Runs an uninstaller quietly and returns its exit code. Its current
    // directory is the installation, as when started from there.
    DWORD runQuietly(const std::string &program, const std::string &words = "", bool withTemp = false) {
        return runToItsEnd("\"" + program + "\" /S" + words, environmentFor(withTemp), installDir);
    }
    DWORD runInstalled() { return runQuietly(installDir + UNINSTALLER_NAME); }

    // Runs a temporary copy of the built uninstaller in a folder of its own in
    // the temporary directory, told to wait for a process that ended. Its
    // current directory is the installation's, as the first process's may be.
    DWORD runCopy() {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        const std::string folder = std::string(temp) + "removeapp.77.0";
        removeTree(folder);
        const std::string copy = folder + "\\removeapp-77.exe";
        if (!CreateDirectoryA(folder.c_str(), nullptr) ||
            !CopyFileA((ORIGINALS + UNINSTALLER_NAME).c_str(), copy.c_str(), TRUE)) {
            ADD_FAILURE() << "cannot make " << copy;
            return 0xFFFFFFFF;
        }
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        HANDLE ended = CreateEventA(&inherited, TRUE, TRUE, nullptr);
        const DWORD code = runQuietly(copy, " /W:" + std::to_string(reinterpret_cast<uintptr_t>(ended)), true);
        CloseHandle(ended);
        EXPECT_TRUE(pendingDeletionOf(copy) && pendingDeletionOf(folder)) << "the copy and its folder go at the restart";
        removeTree(folder);
        return code;
    }

    std::vector<std::string> rowsLeft() {
        std::vector<std::string> left;
        for (const auto &path : destinationPath)
            if (exists(installDir + path)) left.push_back(path);
        return left;
    }
    bool untouched() { return rowsLeft().size() == MANIFEST_ROWS && exists(shortcutDir + "\\" DESCRIBED_NAME ".lnk"); }
};

TEST_F(Uninstaller, InPlaceItRemovesEverythingAndLeavesItsOwnFileAndFolderToTheRestart) {
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_REMOVED));
    EXPECT_EQ(rowsLeft(), std::vector<std::string>{UNINSTALLER_NAME});
    EXPECT_TRUE(pendingDeletionOf(installDir + UNINSTALLER_NAME));
    EXPECT_TRUE(pendingDeletionOf(installDir)) << "the folder that holds only the running uninstaller goes too";
    for (const char *subfolder : installSubfolders) EXPECT_FALSE(exists(installDir + subfolder)) << subfolder;
    EXPECT_FALSE(exists(shortcutDir));
    EXPECT_FALSE(keyExists(UNINSTALL_KEY));
    EXPECT_FALSE(keyExists(APP_PATH_KEY));
}

// The number of a process that has ended.
DWORD endedProcessId() {
    char command[] = "cmd.exe /c exit 0";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return 0;
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return process.dwProcessId;
}

// A copy's folder left by a removal that was ended: only one of exactly a
// copy's name, of a process that has ended, holding nothing but its copy, goes.
TEST_F(Uninstaller, AnEndedCopysFolderGoesAtTheNextRemovalAndNoOtherFolder) {
    const DWORD ended = endedProcessId(), running = GetCurrentProcessId();
    ASSERT_NE(ended, 0u);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string tempDir = temp;
    const std::string copyName = "\\removeapp-" + std::to_string(ended) + ".exe";
    struct Folder {
        std::string name;
        std::vector<std::string> files;
        bool goes;
    } folders[] = {
        {"removeapp." + std::to_string(ended) + ".0", {copyName}, true},
        {"removeapp." + std::to_string(ended) + ".1", {}, true},
        {"removeapp." + std::to_string(ended) + ".2", {copyName, "\\notes.txt"}, false},
        {"removeapp." + std::to_string(ended) + ".3", {"\\removeapp-1.exe"}, false},
        {"removeapp." + std::to_string(ended) + ".04", {copyName}, false},
        {"removeapp." + std::to_string(running) + ".0", {"\\removeapp-" + std::to_string(running) + ".exe"}, false},
    };
    for (const Folder &folder : folders) {
        removeTree(tempDir + folder.name);
        ASSERT_TRUE(CreateDirectoryA((tempDir + folder.name).c_str(), nullptr)) << folder.name;
        for (const std::string &file : folder.files) writeFile(tempDir + folder.name + file, "a copy");
    }
    EXPECT_EQ(runQuietly(installDir + UNINSTALLER_NAME, "", true), static_cast<DWORD>(EXIT_REMOVED));
    for (const Folder &folder : folders) {
        const std::string path = tempDir + folder.name;
        EXPECT_EQ(exists(path), !folder.goes) << folder.name;
        for (const std::string &file : folder.files) EXPECT_EQ(exists(path + file), !folder.goes) << path + file;
        removeTree(path);
    }
}

TEST_F(Uninstaller, ChangedFilesAndTheUsersOwnStayAndAreNamedByTheExitCode) {
    writeFile(installDir + "\\quelt.cfg", "edited by the user");
    writeFile(installDir + "\\pages\\mine.txt", "the user's own");
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_PARTS_LEFT));
    EXPECT_EQ(readFile(installDir + "\\quelt.cfg"), "edited by the user");
    EXPECT_TRUE(exists(installDir + "\\pages\\mine.txt"));
    EXPECT_EQ(rowsLeft(), (std::vector<std::string>{"\\quelt.cfg", UNINSTALLER_NAME}));
    EXPECT_FALSE(pendingDeletionOf(installDir)) << "a folder with kept files is not left to the restart";
    EXPECT_FALSE(pendingDeletionOf(installDir + UNINSTALLER_NAME));
    EXPECT_FALSE(exists(installDir + "\\audio"));
    // A file the record names stays: so do the entry and the uninstaller, so
    // that the removal can be run again once the user has seen to it.
    EXPECT_TRUE(keyExists(UNINSTALL_KEY));
    EXPECT_TRUE(keyExists(APP_PATH_KEY));
    DeleteFileA((installDir + "\\quelt.cfg").c_str());
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_PARTS_LEFT));  // the user's own file in pages stays
    EXPECT_EQ(rowsLeft(), std::vector<std::string>{UNINSTALLER_NAME});
    EXPECT_FALSE(keyExists(UNINSTALL_KEY));
}

// The record is what makes a file the product's: with a record that is cut
// or damaged (as without one) every file stays, and so does the entry.
TEST_F(Uninstaller, WithoutAWholeRecordNothingIsRemovedAndTheEntryStays) {
    for (size_t cut : {size_t(1), size_t(4), size_t(100)}) {
        setRecord(ALL_MADE, 0, {}, cut);
        EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_PARTS_LEFT)) << cut;
        EXPECT_TRUE(untouched()) << cut;
        EXPECT_TRUE(keyExists(UNINSTALL_KEY)) << cut;
        EXPECT_TRUE(keyExists(APP_PATH_KEY)) << cut;
    }
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    RegDeleteValueA(key, RECORD_VALUE);
    RegCloseKey(key);
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_PARTS_LEFT));
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(keyExists(UNINSTALL_KEY));
}

// Every recorded folder passes the rule the installation directory passed:
// twenty made parents go, a system folder a tampered record names stays and
// is not left to the restart either.
TEST_F(Uninstaller, RecordedFoldersGoOnlyWhereTheFolderRuleAllows) {
    std::vector<JournalEntry> more;
    std::string chain = base + "\\typed";
    CreateDirectoryA(chain.c_str(), nullptr);
    more.push_back(entryOf(JOURNAL_FOLDER, chain));
    for (int level = 1; level <= 20; ++level) {
        chain += "\\p" + std::to_string(level);
        ASSERT_TRUE(CreateDirectoryA(chain.c_str(), nullptr));
        more.push_back(entryOf(JOURNAL_FOLDER, chain));
    }
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    more.push_back(entryOf(JOURNAL_FOLDER, "C:\\Program Files"));
    more.push_back(entryOf(JOURNAL_FOLDER, windows));
    setRecord(ALL_MADE, 0, more);
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_PARTS_LEFT));  // the two system folders are named
    EXPECT_FALSE(exists(base + "\\typed"));
    EXPECT_TRUE(isFolderOnDisk("C:\\Program Files"));
    EXPECT_FALSE(pendingDeletionOf("C:\\Program Files"));
    EXPECT_FALSE(pendingDeletionOf(windows));
}

// The short name of a folder, its other name.
std::string shortName(const char *path) {
    char text[MAX_PATH] = "";
    GetShortPathNameA(path, text, sizeof text);
    return text;
}

TEST_F(Uninstaller, AFolderOfAnInstallationThatCannotBeProvedIsRefusedAndNothingIsTouched) {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    const std::string programFiles = shortName("C:\\Program Files");
    ASSERT_NE(programFiles, "C:\\Program Files") << "the folder has a short name";
    const std::string disguised[] = {
        programFiles,
        shortName((std::string(windows) + "\\..\\users").c_str()),
        "",
        "Quelt",
        "C:\\.",
        "C:\\Quelt\\..",
        "\\\\?\\C:\\",
        "\\\\.\\C:",
        "\\\\server",
        "C:\\windows",
        "C:\\Program Files",
        installDir + "\\",
        installDir + "\\pages\\..",
        base + "\\.\\Quelt",
    };
    // The first process and the temporary copy judge the entry each: the copy
    // does not run from the installation, so only the folder rule guards it.
    for (const std::string &value : disguised) {
        setText(UNINSTALL_KEY, "Progdir", value);
        EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_REFUSED)) << value;
        EXPECT_EQ(runCopy(), static_cast<DWORD>(EXIT_REFUSED)) << value;
        EXPECT_TRUE(untouched()) << value;
        EXPECT_TRUE(keyExists(UNINSTALL_KEY)) << value;
    }
}

TEST_F(Uninstaller, TheTemporaryCopyRemovesTheUninstallerItStartedFromAndTheFolderItStartedIn) {
    EXPECT_EQ(runCopy(), static_cast<DWORD>(EXIT_REMOVED));
    EXPECT_FALSE(exists(installDir));
    EXPECT_FALSE(pendingDeletionOf(installDir + UNINSTALLER_NAME));
    EXPECT_FALSE(keyExists(UNINSTALL_KEY));
}

TEST_F(Uninstaller, AnUninstallerThatDiffersFromTheCopyStaysAndKeepsTheEntry) {
    writeFile(installDir + UNINSTALLER_NAME, "another program");
    EXPECT_EQ(runCopy(), static_cast<DWORD>(EXIT_PARTS_LEFT));
    EXPECT_EQ(rowsLeft(), std::vector<std::string>{UNINSTALLER_NAME});
}

TEST_F(Uninstaller, ACopyOutsideTheTemporaryDirectoryIsNoTemporaryCopy) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE ended = CreateEventA(&inherited, TRUE, TRUE, nullptr);
    EXPECT_EQ(runQuietly(installDir + UNINSTALLER_NAME, " /W:" + std::to_string(reinterpret_cast<uintptr_t>(ended)), true),
              static_cast<DWORD>(EXIT_REFUSED));
    CloseHandle(ended);
    EXPECT_TRUE(untouched());
    EXPECT_FALSE(pendingDeletionOf(installDir + UNINSTALLER_NAME));
}

TEST_F(Uninstaller, AShortcutFolderThatCannotBeProvedKeepsItsLinksAndSaysSo) {
    // The links are found by the record, never by "Scdir", which is only named.
    setText(UNINSTALL_KEY, "Scdir", shortcutDir + "\\..\\Menu");
    const std::string disguised = shortcutDir + "\\..\\Menu";
    ASSERT_TRUE(SUCCEEDED(writeShortcut((installDir + "\\notes.wri").c_str(), (shortcutDir + "\\Extra.lnk").c_str(),
                                        "Extra")));
    setRecord(ALL_MADE & ~MADE_SHORTCUT_DIR, 0,
              {entryOf(JOURNAL_LINK, disguised + "\\Extra.lnk", installDir + "\\notes.wri"),
               entryOf(JOURNAL_FOLDER, disguised)});
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_PARTS_LEFT));
    EXPECT_TRUE(exists(shortcutDir + "\\Extra.lnk")) << "a link recorded by a disguised path is not followed";
    EXPECT_FALSE(exists(shortcutDir + "\\" DESCRIBED_NAME ".lnk"));  // recorded by its own path
    EXPECT_TRUE(isFolderOnDisk(shortcutDir));
    EXPECT_EQ(rowsLeft(), std::vector<std::string>{UNINSTALLER_NAME});
}

// Two installations into one directory with two Start Menu folders, the
// second the user's own folder that existed: the record names the first
// folder and both folders' links, never the user's folder, which stays.
TEST_F(Uninstaller, LinksOfEveryRecordedStartMenuFolderGoAndAUsersFolderStays) {
    const std::string users = base + "\\Users menu";
    ASSERT_TRUE(CreateDirectoryA(users.c_str(), nullptr));
    std::vector<JournalEntry> more;
    for (const ShortcutRow &row : shortcutRows) {
        ASSERT_TRUE(SUCCEEDED(writeShortcut((installDir + row.target).c_str(), (users + row.linkName).c_str(),
                                            row.description)));
        more.push_back(entryOf(JOURNAL_LINK, users + row.linkName, installDir + row.target));
    }
    setRecord(ALL_MADE, 0, more);
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_REMOVED));
    EXPECT_FALSE(exists(shortcutDir));
    EXPECT_TRUE(isFolderOnDisk(users));
    for (const ShortcutRow &row : shortcutRows) EXPECT_FALSE(exists(users + row.linkName)) << row.linkName;
    EXPECT_FALSE(keyExists(UNINSTALL_KEY));
}

// The setup never puts its links into StartUp (the owned-folder rule): a
// "Scdir" there is refused by the same rule, and its links stay.
TEST_F(Uninstaller, AShortcutFolderInStartUpIsRefusedByTheSetupsRule) {
    char startUp[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, startUp, CSIDL_COMMON_STARTUP, FALSE));
    const std::string folder = std::string(startUp) + "\\Quelt uninstaller test";
    removeTree(folder);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    for (const ShortcutRow &row : shortcutRows)
        ASSERT_TRUE(SUCCEEDED(writeShortcut((installDir + row.target).c_str(), (folder + row.linkName).c_str(),
                                            row.description)));
    setText(UNINSTALL_KEY, "Scdir", folder);
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_PARTS_LEFT));
    for (const ShortcutRow &row : shortcutRows) EXPECT_TRUE(exists(folder + row.linkName)) << row.linkName;
    EXPECT_EQ(rowsLeft(), std::vector<std::string>{UNINSTALLER_NAME});
    removeTree(folder);
}

TEST_F(Uninstaller, StartedByItsShortNameItKnowsItsInstallation) {
    const std::string shortPath = shortName((installDir + UNINSTALLER_NAME).c_str());
    ASSERT_NE(shortPath, "");
    ASSERT_NE(shortPath, installDir + UNINSTALLER_NAME);
    EXPECT_EQ(runQuietly(shortPath), static_cast<DWORD>(EXIT_REMOVED));
    EXPECT_EQ(rowsLeft(), std::vector<std::string>{UNINSTALLER_NAME});
}

TEST_F(Uninstaller, StartedFromAnotherFolderItRemovesNothing) {
    const std::string other = base + "\\removeapp.exe";
    ASSERT_TRUE(CopyFileA((installDir + UNINSTALLER_NAME).c_str(), other.c_str(), FALSE));
    EXPECT_EQ(runQuietly(other), static_cast<DWORD>(EXIT_REFUSED));
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(keyExists(UNINSTALL_KEY));
}

TEST_F(Uninstaller, AnInstallationFolderThatIsGoneOnlyLosesItsEntry) {
    setText(UNINSTALL_KEY, "Progdir", base + "\\Gone");
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_NOT_INSTALLED));
    EXPECT_FALSE(keyExists(UNINSTALL_KEY));
    EXPECT_TRUE(untouched());
}

TEST_F(Uninstaller, AFileInUseRemovesNothingUntilItIsFree) {
    HANDLE held = CreateFileA((installDir + "\\quelt.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_CANCELLED));
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(exists(installDir + "\\audio"));
    EXPECT_TRUE(keyExists(UNINSTALL_KEY));
    CloseHandle(held);
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_REMOVED));
    EXPECT_EQ(rowsLeft(), std::vector<std::string>{UNINSTALLER_NAME});
}

TEST_F(Uninstaller, AFolderAlreadyGoneIsNotNamedAndSpareNamedFilesAreNotTheProducts) {
    for (const auto &path : destinationPath)
        if (std::string(path).rfind("\\audio\\", 0) == 0) DeleteFileA((installDir + path).c_str());
    ASSERT_TRUE(RemoveDirectoryA((installDir + "\\audio").c_str()));
    // Files of the setup's spare names that no journal names: a stray older
    // copy, or one planted by whoever can create files in the folder. The
    // setup removes its own; these are nobody's to remove, so their folders stay.
    writeFile(installDir + "\\~qs16a1b2c3.tmp", "part of quelt.exe");
    writeFile(installDir + "\\pages\\~qs03000001.bak", "an earlier text04");
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_PARTS_LEFT));
    EXPECT_EQ(readFile(installDir + "\\~qs16a1b2c3.tmp"), "part of quelt.exe");
    EXPECT_EQ(readFile(installDir + "\\pages\\~qs03000001.bak"), "an earlier text04");
    EXPECT_EQ(rowsLeft(), std::vector<std::string>{UNINSTALLER_NAME});
}

// While a setup of the product runs (it holds the run mutex), the uninstaller
// touches nothing and says what to close; afterwards it removes.
TEST_F(Uninstaller, NothingIsRemovedWhileASetupRuns) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, RUN_MUTEX_NAME);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_CANCELLED));
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(keyExists(UNINSTALL_KEY));
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_REMOVED));
}

// A setup ended from outside left its journal: what it changed is not in the
// record, and the uninstaller leaves everything to the next setup.
TEST_F(Uninstaller, NothingIsRemovedWhileAnEndedSetupsJournalIsThere) {
    HKEY journal = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, JOURNAL_KEY_PATH, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &journal,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(journal);
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_CANCELLED));
    EXPECT_TRUE(untouched());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, JOURNAL_KEY_PATH);
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_REMOVED));
}

TEST_F(Uninstaller, OnlyTheFoldersTheSetupMadeGoAndOnlyTheProductsLinks) {
    setRecord(MADE_PAGES_FOLDER | MADE_AUDIO_FOLDER, 0);
    // Another product's link of one of the product's names, and the user's own file.
    const std::string other = base + "\\other.exe";
    writeFile(other, "another program");
    DeleteFileA((shortcutDir + "\\Readme.lnk").c_str());
    ASSERT_TRUE(SUCCEEDED(writeShortcut(other.c_str(), (shortcutDir + "\\Readme.lnk").c_str(), "Readme")));
    writeFile(shortcutDir + "\\Uninstall.lnk.txt", "mine");
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_REMOVED));
    EXPECT_FALSE(exists(shortcutDir + "\\" DESCRIBED_NAME ".lnk"));
    EXPECT_FALSE(exists(shortcutDir + "\\Uninstall.lnk"));
    EXPECT_TRUE(exists(shortcutDir + "\\Readme.lnk"));
    EXPECT_TRUE(exists(shortcutDir + "\\Uninstall.lnk.txt"));
    EXPECT_FALSE(exists(installDir + "\\pages"));
    EXPECT_FALSE(pendingDeletionOf(installDir)) << "a directory that was there before stays";
    EXPECT_TRUE(exists(installDir));
}

TEST_F(Uninstaller, OnThe95FamilyTheRestartRemovalGoesThroughWininit) {
    const char *version = "Software\\Wine\\AppDefaults\\removeapp.exe";
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, version, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE *>("win95"), 6);
    RegCloseKey(key);
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    const std::string wininit = std::string(windows) + "\\WININIT.INI";
    writeFile(wininit, "[rename]\r\nC:\\KEEP.TXT=C:\\KEEP.NEW\r\n");
    const DWORD code = runInstalled();
    const std::string lines = readFile(wininit);
    DeleteFileA(wininit.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, version);
    EXPECT_EQ(code, static_cast<DWORD>(EXIT_REMOVED));
    char ownShort[MAX_PATH], dirShort[MAX_PATH];
    ASSERT_GT(GetShortPathNameA((installDir + UNINSTALLER_NAME).c_str(), ownShort, sizeof ownShort), 0u);
    ASSERT_GT(GetShortPathNameA(installDir.c_str(), dirShort, sizeof dirShort), 0u);
    EXPECT_EQ(lines, std::string("[rename]\r\nNUL=") + ownShort + "\r\nNUL=" + dirShort +
                         "\r\nC:\\KEEP.TXT=C:\\KEEP.NEW\r\n");
    EXPECT_FALSE(pendingDeletionOf(installDir + UNINSTALLER_NAME));
    EXPECT_EQ(rowsLeft(), std::vector<std::string>{UNINSTALLER_NAME});
}

}  // namespace

namespace {

// Changes one byte of a file in place, as an editor that keeps the length or
// a patch does: its size stays, its bytes differ.
bool changeByteInPlace(const std::string &path, LONG offset) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    unsigned char byte = 0;
    DWORD moved = 0;
    bool changed = SetFilePointer(file, offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
                   ReadFile(file, &byte, 1, &moved, nullptr) && moved == 1;
    byte = static_cast<unsigned char>(~byte);
    changed = changed && SetFilePointer(file, offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
              WriteFile(file, &byte, 1, &moved, nullptr) && moved == 1;
    CloseHandle(file);
    return changed;
}

}  // namespace

// A file the user changed without changing its size (notes edited in place,
// a patched program) is not the bytes placed: it stays as it is, and so do the
// entry and the uninstaller, with the exit code that parts stay.
TEST_F(Uninstaller, AFileChangedWithoutChangingItsSizeStays) {
    const std::string notes = installDir + "\\notes.wri", program = installDir + "\\quelt.exe";
    const std::string notesBefore = readFile(notes), programBefore = readFile(program);
    ASSERT_GT(notesBefore.size(), 100u);
    ASSERT_GT(programBefore.size(), 100u);
    ASSERT_TRUE(changeByteInPlace(notes, LONG(notesBefore.size() / 2)));
    ASSERT_TRUE(changeByteInPlace(program, LONG(programBefore.size() - 20)));
    const std::string notesEdited = readFile(notes), programPatched = readFile(program);
    ASSERT_EQ(notesEdited.size(), notesBefore.size());
    ASSERT_NE(notesEdited, notesBefore);
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_PARTS_LEFT));
    EXPECT_TRUE(readFile(notes) == notesEdited) << notes << " does not hold the user's edit";
    EXPECT_TRUE(readFile(program) == programPatched) << program << " does not hold the patch";
    std::vector<std::string> left = rowsLeft();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"\\notes.wri", "\\quelt.exe", UNINSTALLER_NAME}));
    EXPECT_TRUE(keyExists(UNINSTALL_KEY));
    EXPECT_FALSE(pendingDeletionOf(notes));
    EXPECT_FALSE(pendingDeletionOf(program));
}

// A placed file the user made read-only after the installation is still the
// bytes placed: it goes with the rest, at once, and so does the entry.
TEST_F(Uninstaller, AFileMadeReadOnlyAfterTheInstallationGoesAtOnce) {
    const std::string config = installDir + "\\quelt.cfg", page = installDir + "\\pages\\text05.tx_";
    for (const std::string &path : {config, page}) ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(runInstalled(), static_cast<DWORD>(EXIT_REMOVED));
    EXPECT_EQ(rowsLeft(), std::vector<std::string>{UNINSTALLER_NAME});
    for (const std::string &path : {config, page}) EXPECT_FALSE(pendingDeletionOf(path)) << path;
    EXPECT_FALSE(exists(installDir + "\\pages"));
    EXPECT_FALSE(keyExists(UNINSTALL_KEY));
}
