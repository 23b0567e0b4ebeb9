// The uninstaller on the real platform when it cannot hand the removal to a
// copy of itself (no temporary directory): it removes in place, its own file
// is left to the next restart, and a file it did not install keeps its folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "install/manifest.h"
#include "install/registration.h"
#include "pages/shortcut_page.h"

namespace {

const std::string UNINSTALL_KEY = std::string(REGISTRY_BASE_PATH) + "\\" + UNINSTALL_SUBKEY;
const std::string APP_PATH_KEY = std::string(APP_PATHS_KEY) + "\\" + APP_PATH_SUBKEY;

bool exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void writeFile(const std::string &path, const char *text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, text, lstrlenA(text), &written, nullptr);
    CloseHandle(file);
}

void setText(HKEY key, const char *name, const std::string &text) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
}

bool pendingDeletionOf(const std::string &path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    static char list[32768];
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

}  // namespace

TEST(UninstallerOnThePlatform, WithoutATemporaryDirectoryItRemovesInPlace) {
    if (!QUELT_SAMPLE_PRODUCT)
        GTEST_SKIP() << "runs the sample product's uninstaller; this build installs a vendor's product folder";
    HANDLE turn = CreateMutexA(nullptr, FALSE, "quelt-tests-product-entries");
    WaitForSingleObject(turn, INFINITE);
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    const std::string installDir = std::string(temp) + "quelt uninstall test";
    const std::string shortcutDir = installDir + " menu";
    CreateDirectoryA(installDir.c_str(), nullptr);
    CreateDirectoryA(shortcutDir.c_str(), nullptr);
    for (const char *subfolder : installSubfolders) CreateDirectoryA((installDir + subfolder).c_str(), nullptr);
    const std::string self = installDir + UNINSTALLER_NAME;
    const std::string built = std::string("Z:") + QUELT_GEN_DIR + "\\originals\\removeapp.exe";
    ASSERT_TRUE(CopyFileA(built.c_str(), self.c_str(), FALSE)) << built;
    for (const auto &path : destinationPath)
        if (!exists(installDir + path)) writeFile(installDir + path, "installed");
    for (const ShortcutRow &row : shortcutRows) writeFile(shortcutDir + row.linkName, "link");
    writeFile(installDir + "\\pages\\mine.txt", "the user's own");

    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    setText(key, "Progdir", installDir);
    setText(key, "Scdir", shortcutDir);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, APP_PATH_KEY.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // The temporary directory the child sees does not exist, so no copy can be
    // made; it is told quietly, so the one message cannot be read here, but a
    // folder that stays must not be left to the restart either.
    std::string environment;
    for (const char *name : {"TMP=C:\\no such folder", "TEMP=C:\\no such folder"}) environment += name + std::string(1, 0);
    const char *inherited = GetEnvironmentStringsA();
    for (const char *entry = inherited; *entry; entry += lstrlenA(entry) + 1)
        if (_strnicmp(entry, "TMP=", 4) != 0 && _strnicmp(entry, "TEMP=", 5) != 0) environment += entry + std::string(1, 0);
    environment += std::string(1, 0);
    std::string command = "\"" + self + "\" /S";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, &environment[0], temp, &startup,
                               &process));
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    for (const auto &path : destinationPath) {
        if (lstrcmpA(path, UNINSTALLER_NAME) != 0) {
            EXPECT_FALSE(exists(installDir + path)) << path;
        }
    }
    EXPECT_TRUE(!exists(self) || pendingDeletionOf(self)) << "the running program's own file goes at the next restart";
    EXPECT_TRUE(exists(installDir + "\\pages\\mine.txt"));
    EXPECT_FALSE(pendingDeletionOf(installDir)) << "a folder with the user's file is not left to the restart";
    EXPECT_FALSE(exists(installDir + "\\audio"));
    EXPECT_FALSE(exists(shortcutDir));
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, APP_PATH_KEY.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);

    DeleteFileA(self.c_str());
    DeleteFileA((installDir + "\\pages\\mine.txt").c_str());
    RemoveDirectoryA((installDir + "\\pages").c_str());
    RemoveDirectoryA(installDir.c_str());
    ReleaseMutex(turn);
    CloseHandle(turn);
}
