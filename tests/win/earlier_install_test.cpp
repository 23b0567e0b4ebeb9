// The destination page's proposal of an earlier installation, on the real
// registry and disk: an existing directory is proposed, a missing one or one
// in disguise is not.
// The product's own key is read the same way (the end-to-end scenarios).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "pages/drive_table_win.h"
#include "pages/earlier_install_win.h"
#include "state/setup_state.h"
#include "state/text.h"

namespace {

// A key of this test's own: the destination page tests, which run beside it,
// must not meet an uninstall entry that names this test's directory.
const char TEST_KEY[] = "Software\\Quelt tests\\earlier installation";

class EarlierInstallationOnThePlatform : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteKeyA(HKEY_CURRENT_USER, TEST_KEY);
        buildDriveTable();
        copyText(setup.folderName, "Quelt");
    }
    void TearDown() override {
        RegDeleteKeyA(HKEY_CURRENT_USER, TEST_KEY);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Quelt tests");
    }
    static void propose() { proposeInstallationOf(HKEY_CURRENT_USER, TEST_KEY); }
    static void registerDirectory(const std::string &dir) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, TEST_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "Progdir", 0, REG_SZ, reinterpret_cast<const BYTE *>(dir.c_str()),
                       static_cast<DWORD>(dir.size() + 1));
        RegCloseKey(key);
    }
};

}  // namespace

TEST_F(EarlierInstallationOnThePlatform, AnExistingDirectoryIsProposedAndAMissingOneIsNot) {
    const std::string base = setup.browsePath;
    propose();
    EXPECT_EQ(std::string(setup.browsePath), base) << "no uninstall entry: the default stays";
    EXPECT_STREQ(setup.folderName, "Quelt");

    registerDirectory("C:\\quelt earlier test\\missing");
    propose();
    EXPECT_EQ(std::string(setup.browsePath), base) << "a directory that is gone is not proposed";
    EXPECT_STREQ(setup.folderName, "Quelt");

    CreateDirectoryA("C:\\quelt earlier test", nullptr);
    ASSERT_TRUE(CreateDirectoryA("C:\\quelt earlier test\\Quelt 2", nullptr));
    registerDirectory("C:\\quelt earlier test\\Quelt 2");
    propose();
    EXPECT_STREQ(setup.browsePath, "C:\\quelt earlier test");
    EXPECT_STREQ(setup.folderName, "Quelt 2");
    EXPECT_STREQ(setup.driveRoots[setup.selectedDrive], "C:\\");

    // Directories the platform finds but the one rule for an absolute
    // directory refuses are not proposed: "Next" and the uninstaller would
    // refuse them too.
    const char *disguised[] = {"C:\\quelt earlier test\\Quelt 2\\..", "C:\\quelt earlier test\\.",
                               "\\\\?\\C:\\quelt earlier test\\Quelt 2", "C:\\quelt earlier test\\\\Quelt 2"};
    for (const char *dir : disguised) {
        const DWORD attributes = GetFileAttributesA(dir);
        ASSERT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            << dir << ": the platform finds it";
        copyText(setup.browsePath, base.c_str());
        copyText(setup.folderName, "Quelt");
        registerDirectory(dir);
        propose();
        EXPECT_EQ(std::string(setup.browsePath), base) << dir;
        EXPECT_STREQ(setup.folderName, "Quelt") << dir;
    }
    RemoveDirectoryA("C:\\quelt earlier test\\Quelt 2");
    RemoveDirectoryA("C:\\quelt earlier test");
}

