// Registration when the registry refuses one of the two entries. For this
// process only, HKEY_LOCAL_MACHINE is redirected to a private key laid out
// like it, in which one part is missing or cannot take the entry.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "install/registration.h"
#include "pages/shortcut_page.h"
#include "install/registration_win.h"
#include "state/setup_state.h"
#include "state/text.h"

namespace {

// The one test runs registerProduct against two differently damaged machine keys and checks the
// returned flags, the values written and the warning built from those flags. layOut builds the
// private tree and redirects HKEY_LOCAL_MACHINE as its last step, so valueOf and keyExists, which
// open that same predefined key, see what the registration wrote. restore lifts the redirection
// before it deletes the tree, and it runs at the end of a case and again from TearDown.
const std::string UNINSTALL_KEY = std::string(REGISTRY_BASE_PATH) + "\\Uninstall\\" DESCRIBED_NAME;
const std::string APP_PATH_KEY = std::string(APP_PATHS_KEY) + "\\" DESCRIBED_NAME;

// Works from the deepest key upwards, because RegDeleteKeyA refuses a key that still has subkeys.
// A path that cannot be opened is passed over silently.
void deleteTree(HKEY parent, const std::string &path) {
    HKEY key;
    if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    char name[256];
    DWORD length = sizeof name;
    // The index stays 0: each deletion moves the next subkey to the front, and counting up would
    // skip some.
    while (RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        deleteTree(key, name);
        // The call replaced the buffer size with the length of the name. After "App Paths" that is
        // 9, too little for "Uninstall" and its terminator, and the loop would end early.
        length = sizeof name;
    }
    RegCloseKey(key);
    RegDeleteKeyA(parent, path.c_str());
}

std::string valueOf(const std::string &keyPath, const char *name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "(no key)";
    char data[PATH_SIZE] = "";
    // One byte is held back so that the zeroed array still ends the text if the stored value has
    // no terminator. A value too long for the buffer is reported as "(no value)".
    DWORD size = sizeof data - 1;
    const LONG status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(data), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::string(data) : "(no value)";
}

bool keyExists(const std::string &keyPath) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

enum Refusal { NO_APP_PATHS_KEY, VOLATILE_UNINSTALL_LIST };

class RegistrationRefused : public ::testing::Test {
protected:
    // The process id keeps test programs running at the same time out of each other's keys.
    std::string rootPath = "Software\\QueltTests\\machine-" + std::to_string(GetCurrentProcessId());
    HKEY root = nullptr;

    // The machine key as the setup finds it, with the one refusal.
    void layOut(Refusal refusal) {
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, rootPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &root, nullptr),
                  ERROR_SUCCESS);
        HKEY base, list;
        ASSERT_EQ(RegCreateKeyExA(root, REGISTRY_BASE_PATH, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &base, nullptr),
                  ERROR_SUCCESS);
        // A volatile key takes no lasting key below it: the uninstall entry cannot be created.
        const DWORD listOption = refusal == VOLATILE_UNINSTALL_LIST ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE;
        ASSERT_EQ(RegCreateKeyExA(base, "Uninstall", 0, nullptr, listOption, KEY_ALL_ACCESS, nullptr, &list, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(list);
        // Leaving the parent key out is the refusal itself: that case expects the registration to
        // report the application path as not made.
        if (refusal != NO_APP_PATHS_KEY) {
            ASSERT_EQ(RegCreateKeyExA(base, "App Paths", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                      &list, nullptr),
                      ERROR_SUCCESS);
            RegCloseKey(list);
        }
        RegCloseKey(base);
        ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, root), ERROR_SUCCESS);
    }
    // Can run twice in a row: the second time root is null, so nothing is closed again, and
    // deleteTree finds no key.
    void restore() {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        if (root) RegCloseKey(root);
        root = nullptr;
        deleteTree(HKEY_CURRENT_USER, rootPath);
    }
    void TearDown() override { restore(); }
};

}  // namespace

TEST_F(RegistrationRefused, TheOtherEntryIsWrittenAndTheWarningNamesTheMissingOne) {
    const struct {
        const char *name;
        Refusal refusal;
        unsigned registered;
        const char *missing;
    } cases[] = {
        {"no App Paths key", NO_APP_PATHS_KEY, REGISTERED_UNINSTALL, "the application path entry in the registry"},
        {"uninstall key refused", VOLATILE_UNINSTALL_LIST, REGISTERED_APP_PATH, "the uninstall entry in the registry"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        layOut(c.refusal);
        copyText(setup.installDir, "C:\\Quelt");
        copyText(setup.shortcutDir, "C:\\Start Menu\\Programs\\Quelt");
        const unsigned registered = registerProduct();
        EXPECT_EQ(registered, c.registered);
        if (c.registered & REGISTERED_UNINSTALL) {
            EXPECT_EQ(valueOf(UNINSTALL_KEY, "DisplayName"), DESCRIBED_NAME);
            EXPECT_EQ(valueOf(UNINSTALL_KEY, "UninstallString"), "C:\\Quelt\\removeapp.exe");
            EXPECT_EQ(valueOf(UNINSTALL_KEY, "Scdir"), "C:\\Start Menu\\Programs\\Quelt");
            EXPECT_EQ(valueOf(UNINSTALL_KEY, "Progdir"), "C:\\Quelt");
        } else {
            // A refused entry must leave no key at all, not even an empty one.
            EXPECT_FALSE(keyExists(UNINSTALL_KEY));
        }
        if (c.registered & REGISTERED_APP_PATH) {
            EXPECT_EQ(valueOf(APP_PATH_KEY, ""), "C:\\Quelt\\QUELT.EXE");
            EXPECT_EQ(valueOf(APP_PATH_KEY, "Path"), "C:\\Quelt");
        } else {
            EXPECT_FALSE(keyExists(APP_PATH_KEY));
        }
        // What the last page then tells the user, everything else made.
        FinishOutcome outcome = {registered, true, {true, true, true}};
        char warning[MESSAGE_TEXT_SIZE];
        ASSERT_TRUE(buildFinishWarning(warning, sizeof warning, outcome, setup.shortcutDir));
        // The whole text is compared, so naming the entry that was written as well would fail.
        EXPECT_EQ(std::string(warning),
                  std::string("The program files are installed, but Setup could not create:\n- ") + c.missing);
        // The next layOut must start from nothing. RegCreateKeyExA opens a key that already exists
        // and ignores the volatile option then, so a leftover "Uninstall" from the first case
        // would accept the entry the second expects to be refused.
        restore();
    }
}
