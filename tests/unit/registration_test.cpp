// The registry value texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install/registration.h"

namespace {

// Registry texts are built from an installation folder and a shortcut folder and compared with
// what the uninstall and application path entries should hold. The helper gives the builder a
// full-sized buffer and returns the text as a string, so a refused build fails the calling test
// without stopping it. Where a refusal is expected, the builders are called directly with small
// buffers.
std::string registryText(RegistryData data, const char *installDir, const char *shortcutDir) {
    char text[REGISTRY_TEXT_SIZE];
    EXPECT_TRUE(buildRegistryText(text, sizeof text, data, installDir, shortcutDir));
    return text;
}

}  // namespace

TEST(Registration, ValueTableWithABlankInTheInstallationDirectory) {
    const char *installDir = "C:\\Program files\\Quelt";
    const char *shortcutDir = "C:\\WINDOWS\\Start Menu\\Programs\\Quelt";
    struct Expected {
        RegistryKey key;
        const char *name;
        const char *text;
    } expected[] = {
        {UNINSTALL_ENTRY, "DisplayName", DESCRIBED_NAME},
        {UNINSTALL_ENTRY, "UninstallString", "\"C:\\Program files\\Quelt\\removeapp.exe\""},
        {UNINSTALL_ENTRY, "Scdir", "C:\\WINDOWS\\Start Menu\\Programs\\Quelt"},
        {UNINSTALL_ENTRY, "Progdir", "C:\\Program files\\Quelt"},
        {APP_PATH_ENTRY, "", "C:\\Program files\\Quelt\\QUELT.EXE"},
        {APP_PATH_ENTRY, "Path", "C:\\Program files\\Quelt"},
    };
    // Rows are compared by position and expected has six of them, so a different count must stop
    // the test before the loop reads past the end.
    ASSERT_EQ(REGISTRY_VALUE_COUNT, 6);
    for (int i = 0; i < REGISTRY_VALUE_COUNT; ++i) {
        const RegistryValue &row = registryValues[i];
        EXPECT_EQ(row.key, expected[i].key) << i;
        EXPECT_STREQ(row.name, expected[i].name) << i;
        EXPECT_EQ(registryText(row.data, installDir, shortcutDir), expected[i].text) << row.name;
    }
}

// Quotes keep a command line from being split at a blank. A folder or program path stored as a
// value of its own is not split, so it stays bare.
TEST(Registration, OnlyTheUninstallCommandIsQuotedAndOnlyForABlank) {
    struct Case {
        const char *installDir, *command;
    } cases[] = {
        {"C:\\Quelt", "C:\\Quelt\\removeapp.exe"},
        {"D:\\Apps\\Quelt-2", "D:\\Apps\\Quelt-2\\removeapp.exe"},
        {"C:\\Program files\\Quelt", "\"C:\\Program files\\Quelt\\removeapp.exe\""},
        {"C:\\My Apps\\Big Quelt", "\"C:\\My Apps\\Big Quelt\\removeapp.exe\""},
        {"", "\\removeapp.exe"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(registryText(DATA_UNINSTALL_COMMAND, c.installDir, ""), c.command);
        // The folders keep their blanks unquoted.
        EXPECT_EQ(registryText(DATA_INSTALL_DIR, c.installDir, ""), c.installDir);
        EXPECT_EQ(registryText(DATA_MAIN_PROGRAM, c.installDir, ""), std::string(c.installDir) + "\\QUELT.EXE");
    }
}

TEST(Registration, ValueTextsOfTheLongestPathsAreWholeAndTooSmallBuffersRefuse) {
    // The longest directory a 2000-byte field holds, blanks and all.
    std::string longest(PATH_SIZE - 1, 'a');
    // The blank at index 500 forces the quotes, which gives the command its longest form.
    longest[0] = 'C', longest[1] = ':', longest[2] = '\\', longest[500] = ' ';
    for (const RegistryValue &row : registryValues) {
        // The product's name is the one text that contains neither folder, so the search below
        // would fail for it.
        if (row.data == DATA_PRODUCT_NAME) continue;
        std::string text = registryText(row.data, longest.c_str(), longest.c_str());
        EXPECT_NE(text.find(longest), std::string::npos) << row.name;
    }
    // 1999 characters of folder, 14 of \removeapp.exe and two quotes make 2015, which the
    // full-sized buffer must take along with the NUL.
    EXPECT_EQ(registryText(DATA_UNINSTALL_COMMAND, longest.c_str(), ""), "\"" + longest + "\\removeapp.exe\"");

    char small[24] = "previous";
    // The quoted command needs 38 characters. The buffer must come back empty, with neither its
    // previous text nor half a command in it.
    EXPECT_FALSE(buildUninstallCommand(small, sizeof small, "C:\\Program files\\Quelt"));
    EXPECT_STREQ(small, "");
    // Exactly full: 8 + 14 characters and the NUL.
    EXPECT_TRUE(buildUninstallCommand(small, 23, "C:\\Quelt"));
    EXPECT_STREQ(small, "C:\\Quelt\\removeapp.exe");
    EXPECT_FALSE(buildRegistryText(small, 10, DATA_INSTALL_DIR, "C:\\Program files", ""));
    EXPECT_STREQ(small, "");
}
