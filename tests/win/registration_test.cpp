// Registration on the real registry: the entries written under
// HKEY_LOCAL_MACHINE, read back, and removed again.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "install/registration.h"
#include "product_details.h"
#include "install/registration_details_win.h"
#include "install/registration_win.h"
#include "state/setup_state.h"
#include "state/text.h"

namespace {

// DESCRIBED_NAME is pasted onto the literal before it, so it has to be a string literal macro; a
// variable would not compile here.
const std::string UNINSTALL_KEY = std::string(REGISTRY_BASE_PATH) + "\\Uninstall\\" DESCRIBED_NAME;
const std::string APP_PATH_KEY = std::string(APP_PATHS_KEY) + "\\" DESCRIBED_NAME;

// The raw size is kept beside the text so that a test can check that the terminator was stored as
// well.
struct Value {
    bool found;
    DWORD type, size;
    std::string text;
};

// A missing key and a missing value both come back with found false. An empty name reads the key's
// default value, which is how the program path under APP_PATH_KEY is checked.
Value readValue(const std::string &keyPath, const char *name) {
    Value value = {false, 0, 0, ""};
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
    // The buffer is shared by all calls, so the text is copied out before returning. A value
    // larger than the buffer makes the query fail and counts as not found.
    static char data[4 * PATH_SIZE];
    DWORD size = sizeof data;
    if (RegQueryValueExA(key, name, nullptr, &value.type, reinterpret_cast<BYTE *>(data), &size) == ERROR_SUCCESS) {
        value.found = true;
        value.size = size;
        // The last byte is taken to be the terminator and dropped: "Quelt" stored in 6 bytes gives
        // 5 characters. The test for zero keeps the unsigned size from wrapping on an empty value.
        value.text.assign(data, size ? size - 1 : 0);
    }
    RegCloseKey(key);
    return value;
}

bool keyExists(const std::string &keyPath) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

class Registration : public ::testing::Test {
protected:
    // ctest runs the tests in parallel processes of one prefix; the product's
    // keys and folder are fixed, so their tests take turns.
    HANDLE turn = nullptr;
    void SetUp() override {
        // The mutex is created unowned and then waited for, because asking for ownership at
        // creation gives none when another process has already made it. The shortcut page tests
        // use the same name, so they take turns with these too.
        turn = CreateMutexA(nullptr, FALSE, "quelt-tests-product-entries");
        WaitForSingleObject(turn, INFINITE);
        // Entries left by a run that ended early are cleared once the turn is held, so a value
        // found later was written by this test.
        removeEntries();
    }
    void TearDown() override {
        // The entries go while the turn is still held; after the release this could delete what
        // the next process has just written.
        removeEntries();
        ReleaseMutex(turn);
        CloseHandle(turn);
    }
    // The results are ignored because the keys are usually absent before a test. RegDeleteKeyA
    // removes a key only when it has no subkeys.
    static void removeEntries() {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY.c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, APP_PATH_KEY.c_str());
    }
    static void expectEntries(const std::string &installDir, const std::string &uninstallCommand,
                              const std::string &shortcutDir) {
        // The key member is a reference to one of the two constants above, which outlive the
        // table; the text is a copy, since some rows build theirs on the spot.
        const struct {
            const std::string &key;
            const char *name;
            std::string text;
        } expected[] = {
            {UNINSTALL_KEY, "DisplayName", DESCRIBED_NAME},
            {UNINSTALL_KEY, "UninstallString", uninstallCommand},
            {UNINSTALL_KEY, "Scdir", shortcutDir},
            {UNINSTALL_KEY, "Progdir", installDir},
            {APP_PATH_KEY, "", installDir + "\\QUELT.EXE"},
            {APP_PATH_KEY, "Path", installDir},
        };
        for (const auto &row : expected) {
            Value value = readValue(row.key, row.name);
            // A failed ASSERT leaves this helper but not the test that called it: later rows go
            // unchecked while the test carries on.
            ASSERT_TRUE(value.found) << row.key << " " << row.name;
            EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ)) << row.name;
            EXPECT_EQ(value.size, row.text.size() + 1) << row.name << ": the size counts the NUL";
            EXPECT_EQ(value.text, row.text) << row.name;
        }
    }
};

}  // namespace

TEST_F(Registration, WritesTheSixValuesWhereTheShellReadsThem) {
    // registerProduct takes no arguments and works from the global setup, so both folders have to
    // be in place before the call.
    copyText(setup.installDir, "C:\\Program files\\Quelt");
    copyText(setup.shortcutDir, "C:\\WINDOWS\\Start Menu\\Programs\\Quelt");
    EXPECT_EQ(registerProduct(), REGISTERED_ALL);
    // The folder contains a blank, so the uninstall command is expected in quotes; without them
    // the command line could be split after "C:\Program".
    expectEntries("C:\\Program files\\Quelt", "\"C:\\Program files\\Quelt\\removeapp.exe\"",
                  "C:\\WINDOWS\\Start Menu\\Programs\\Quelt");
    // sizeof on the literal counts its terminator, which matches the byte count the registry
    // reports.
    EXPECT_EQ(readValue(UNINSTALL_KEY, "DisplayName").size, sizeof DESCRIBED_NAME);
    // The path in targetPath stays without quotes; they belong to the registry value alone.
    EXPECT_STREQ(setup.targetPath, "C:\\Program files\\Quelt\\removeapp.exe");
}

TEST_F(Registration, ASecondRunOverwritesAndLongValuesAreWrittenWhole) {
    copyText(setup.installDir, "C:\\Program files\\Quelt");
    copyText(setup.shortcutDir, "C:\\WINDOWS\\Start Menu\\Programs\\Quelt");
    // This must succeed, or the second call would create the entries instead of overwriting them.
    ASSERT_EQ(registerProduct(), REGISTERED_ALL);

    // Far beyond 99 characters, without a blank: the command stays unquoted.
    std::string installDir = "D:\\" + std::string(300, 'i');
    // The install folder has 303 characters and this one 409. With "\removeapp.exe" the command
    // comes to 317 characters, stored as 318 bytes.
    std::string shortcutDir = "C:\\Start\\" + std::string(400, 's');
    copyText(setup.installDir, installDir.c_str());
    copyText(setup.shortcutDir, shortcutDir.c_str());
    EXPECT_EQ(registerProduct(), REGISTERED_ALL);
    expectEntries(installDir, installDir + "\\removeapp.exe", shortcutDir);
}

TEST_F(Registration, TheUninstallKeyIsNamedWithoutALeadingBackslash) {
    // The platform refuses the name with a leading "\" (this is why the key
    // name has none); the name used is accepted and lists the product.
    HKEY base, key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, REGISTRY_BASE_PATH, 0, KEY_READ | KEY_WRITE, &base), ERROR_SUCCESS);
    // The class parameter of RegCreateKeyExA is a pointer to non-const characters, so a literal
    // cannot be passed directly.
    char noClass[] = "";
    LONG refused = RegCreateKeyExA(base, "\\Uninstall\\" DESCRIBED_NAME, 0, noClass, REG_OPTION_NON_VOLATILE,
                                   KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // The handle is set only on success, so it is closed only if the platform did accept the name.
    if (refused == ERROR_SUCCESS) RegCloseKey(key);
    RegCloseKey(base);
    EXPECT_EQ(refused, ERROR_BAD_PATHNAME);

    copyText(setup.installDir, "C:\\Quelt");
    copyText(setup.shortcutDir, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quelt");
    EXPECT_EQ(registerProduct(), REGISTERED_ALL);
    EXPECT_TRUE(keyExists(UNINSTALL_KEY));
    EXPECT_EQ(readValue(UNINSTALL_KEY, "UninstallString").text, "C:\\Quelt\\removeapp.exe");
}

namespace {

// An installation directory with two of the manifest's files in it and one
// that is not the product's, and its details written under a base key of the
// test's own (no other test meets an uninstall entry naming this short-lived
// directory). Both names carry the process id: ctest runs tests side by side.
class RegistrationDetails : public ::testing::Test {
protected:
    // If an ASSERT fails in here, googletest skips the test body but still runs TearDown, which is
    // why both key handles start as null and are checked there.
    void SetUp() override {
        testBase = "Software\\Quelt tests\\details " + std::to_string(GetCurrentProcessId());
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, testBase.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &base,
                                  nullptr),
                  ERROR_SUCCESS);
        HKEY made;
        // The entry is created empty and its handle closed, so the details are written into an
        // entry that already exists.
        ASSERT_EQ(RegCreateKeyExA(base, UNINSTALL_SUBKEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(made);

        char temp[MAX_PATH];
        ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
        // GetTempPathA returns a path ending in a backslash, so the folder name is appended
        // directly.
        installDir = std::string(temp) + "quelt details " + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(installDir.c_str(), nullptr));
        for (const auto &file : files) {
            HANDLE handle = CreateFileA((installDir + file.name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        0, nullptr);
            ASSERT_NE(handle, INVALID_HANDLE_VALUE);
            // Moving the pointer and setting the end there gives the file its length without
            // writing any data.
            SetFilePointer(handle, static_cast<LONG>(file.size), nullptr, FILE_BEGIN);
            SetEndOfFile(handle);
            CloseHandle(handle);
        }
        // The files have to exist by now, because the estimated size depends on what is in the
        // folder.
        ASSERT_TRUE(writeUninstallDetails(base, installDir.c_str()));
        const std::string keyPath = testBase + "\\" + UNINSTALL_SUBKEY;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &entry), ERROR_SUCCESS);
    }

    void TearDown() override {
        if (entry) RegCloseKey(entry);
        // RemoveDirectoryA refuses a folder that is not empty, so the files go first.
        for (const auto &file : files) DeleteFileA((installDir + file.name).c_str());
        RemoveDirectoryA(installDir.c_str());
        if (base) {
            // Keys are deleted from the deepest upwards, since RegDeleteKeyA refuses a key that
            // still has subkeys.
            RegDeleteKeyA(base, UNINSTALL_SUBKEY);
            RegDeleteKeyA(base, "Uninstall");
            RegCloseKey(base);
        }
        RegDeleteKeyA(HKEY_CURRENT_USER, testBase.c_str());
    }

    struct File {
        const char *name;
        DWORD size;
    };
    // The names start with a backslash so that they can be appended to installDir as they are.
    static constexpr File files[] = {{"\\quelt.exe", 5000}, {"\\notes.wri", 3000}, {"\\not-installed.txt", 90000}};
    std::string testBase, installDir;
    HKEY base = nullptr, entry = nullptr;
};

TEST_F(RegistrationDetails, TextsNameTheInstallationAndQuoteTheQuietCommand) {
    const struct {
        const char *name;
        std::string text;
    } texts[] = {
        {"DisplayIcon", installDir + "\\quelt.exe"},
        {"DisplayVersion", DESCRIBED_VERSION},  // the product's description
        {"Publisher", DESCRIBED_PUBLISHER},
        {"InstallLocation", installDir},
        {"QuietUninstallString", "\"" + installDir + "\\removeapp.exe\" /S"},
    };
    for (const auto &row : texts) {
        // The buffer starts empty, so after a failed read the comparison below sees an empty text
        // and not stray bytes.
        char text[4 * PATH_SIZE] = "";
        DWORD type = 0, size = sizeof text;
        EXPECT_EQ(RegQueryValueExA(entry, row.name, nullptr, &type, reinterpret_cast<BYTE *>(text), &size),
                  ERROR_SUCCESS) << row.name;
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << row.name;
        EXPECT_EQ(size, row.text.size() + 1) << row.name << ": the size counts the NUL";
        EXPECT_EQ(std::string(text), row.text) << row.name;
    }
}

// 5000 + 3000 bytes of the manifest's files are 8 kilobytes rounded up; the
// file that is not the product's is not counted.
TEST_F(RegistrationDetails, NumbersAreDwordsAndTheSizeCountsOnlyTheInstalledFiles) {
    const struct {
        const char *name;
        // 8000 / 1024 is 7.8, rounded up to 8. Had the 90000 bytes been counted as well, the
        // result would be 96.
        DWORD number;
    } numbers[] = {{"EstimatedSize", 8}, {"NoModify", 1}, {"NoRepair", 1}};
    for (const auto &row : numbers) {
        // On input the size tells the registry how much room there is, so a value wider than four
        // bytes is refused instead of overrunning the number.
        DWORD type = 0, number = 0, size = sizeof number;
        EXPECT_EQ(RegQueryValueExA(entry, row.name, nullptr, &type, reinterpret_cast<BYTE *>(&number), &size),
                  ERROR_SUCCESS) << row.name;
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << row.name;
        EXPECT_EQ(number, row.number) << row.name;
    }
}

}  // namespace
