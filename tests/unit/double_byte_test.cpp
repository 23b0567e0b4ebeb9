// The text rules in a double-byte code page (932) and, unchanged, in a
// single-byte one: every rule steps over double-byte characters.
#include <gtest/gtest.h>

#include <string>

#include "install/copy_step.h"
#include "pages/earlier_install.h"
#include "pages/folder_list.h"
#include "pages/shortcut_page.h"
#include "shell/startup.h"
#include "state/lead_bytes.h"
#include "state/path_join.h"
#include "state/text.h"

// Code page 932 strings. Trail bytes 0x5C ("\") and lower-case letters:
#define HYO "\x95\x5C"             // 表
#define SOFUTO "\x83\x5C\x83\x74\x83\x67"  // ソフト: trail bytes \, t, g
#define DEETA "\x83\x66\x81\x5B\x83\x5E"   // データ: trail byte f
#define PO "\x83\x7C"              // ポ: trail byte |

class CodePage932 : public ::testing::Test {
  protected:
    void SetUp() override {
        // GetCPInfo's lead-byte ranges for code page 932.
        static const unsigned char ranges[12] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
        setLeadByteRanges(ranges, sizeof ranges);
    }
    void TearDown() override { setLeadByteRanges(nullptr, 0); }
};

TEST_F(CodePage932, TableHoldsTheRangesAndCharactersAreStepped) {
    EXPECT_TRUE(isLeadByte(0x81));
    EXPECT_TRUE(isLeadByte(0x9F));
    EXPECT_TRUE(isLeadByte(0xE0));
    EXPECT_TRUE(isLeadByte(0xFC));
    EXPECT_FALSE(isLeadByte(0x80));
    EXPECT_FALSE(isLeadByte(0xA0));  // half-width katakana are single bytes
    EXPECT_FALSE(isLeadByte('\\'));
    EXPECT_EQ(characterCount("C:\\" HYO SOFUTO), 7u);
    EXPECT_EQ(characterSize("\x95"), 1u);  // a lead byte before the terminator stands alone
    EXPECT_EQ(characterCount("a\x95"), 2u);
}

TEST_F(CodePage932, UpperCasingLeavesTrailBytes) {
    char text[] = "d:\\" SOFUTO "\\" DEETA "\\abc";
    upperCaseAscii(text);
    EXPECT_STREQ(text, "D:\\" SOFUTO "\\" DEETA "\\ABC");
}

TEST_F(CodePage932, TrailBackslashIsNoSeparator) {
    struct Case {
        const char *text;
        int lastAt;  // -1: none
        bool endsWithOne;
    } cases[] = {
        {"D:\\" HYO, 2, false},
        {HYO, -1, false},
        {"D:\\" HYO "\\", 5, true},
        {"C:\\Program files\\" SOFUTO, 16, false},
        {"\x95", -1, false},
    };
    for (const Case &c : cases) {
        const char *last = lastSeparator(c.text);
        EXPECT_EQ(last ? static_cast<int>(last - c.text) : -1, c.lastAt) << c.text;
        EXPECT_EQ(endsWithSeparator(c.text), c.endsWithOne) << c.text;
    }
    char out[64];
    ASSERT_TRUE(joinByLastChar(out, "D:\\" HYO, "text01.tx_"));
    EXPECT_STREQ(out, "D:\\" HYO "\\text01.tx_");
    ASSERT_TRUE(joinByLastChar(out, "C:\\Start Menu\\" SOFUTO, "Quelt"));
    EXPECT_STREQ(out, "C:\\Start Menu\\" SOFUTO "\\Quelt");
    EXPECT_EQ(startMenuFolderLength("C:\\" HYO "\\" SOFUTO), 5);
}

TEST_F(CodePage932, GoingUpCutsAtARealSeparator) {
    struct Case {
        int mode;
        const char *path, *expected;
    } cases[] = {
        {FOLDER_MODE, "C:\\Program files\\" SOFUTO, "C:\\Program files"},
        {FOLDER_MODE, "C:\\" SOFUTO, "C:\\"},
        {FOLDER_MODE, "C:\\" HYO "\\" SOFUTO, "C:\\" HYO},
        {START_MENU_MODE, "C:\\Start Menu\\Programs\\" HYO, "C:\\Start Menu\\Programs"},
    };
    for (const Case &c : cases) {
        char path[64];
        copyText(path, c.path);
        goUp(path, folderRulesFor(c.mode, 0));
        EXPECT_STREQ(path, c.expected) << c.path;
    }
    // Up and back in gives the same path again.
    char path[64] = "C:\\Program files\\" SOFUTO;
    FolderRules rules = folderRulesFor(FOLDER_MODE, 0);
    goUp(path, rules);
    ASSERT_TRUE(descendInto(path, sizeof path, 2000, rules, SOFUTO, "Quelt"));
    EXPECT_STREQ(path, "C:\\Program files\\" SOFUTO);
}

TEST_F(CodePage932, CutsNeverHalveACharacter) {
    EXPECT_EQ(characterBoundary("ab" HYO, 3), 2u);
    EXPECT_EQ(characterBoundary("ab" HYO, 4), 4u);
    EXPECT_EQ(characterBoundary("ab" HYO, 9), 4u);
    char small[4];
    EXPECT_FALSE(formatText(small, "a%s", HYO HYO));  // "a" and a lead byte would fit
    EXPECT_STREQ(small, "a" HYO);
    char tiny[3];
    EXPECT_FALSE(formatText(tiny, "a%s", HYO));
    EXPECT_STREQ(tiny, "a");

    // The copy failure report cuts both paths on character boundaries.
    std::string from = "D:\\";
    for (int i = 0; i < 40; ++i) from += HYO;
    std::string to = "C:\\";
    for (int i = 0; i < 40; ++i) to += SOFUTO;
    for (size_t size = 60; size < 100; ++size) {
        char report[100];
        formatCopyFailure(report, size, from.c_str(), to.c_str());
        std::string text(report);
        size_t fromAt = text.find("From=") + 5, fromEnd = text.find("\nTo=");
        size_t toAt = fromEnd + 4, toEnd = text.find("\nProgram will exit");
        ASSERT_NE(toEnd, std::string::npos) << size;
        EXPECT_EQ((fromEnd - fromAt - 3) % 2, 0u) << size;  // after D:\ only whole characters
        EXPECT_EQ((toEnd - toAt - 3) % 2, 0u) << size;
    }
}

TEST_F(CodePage932, SourceDirAndFolderOfTheProgram) {
    char dir[64];
    ASSERT_TRUE(takeSourceDir(dir, sizeof dir, "\"D:\\" HYO "\"  "));
    EXPECT_STREQ(dir, "D:\\" HYO);
    copyText(dir, "D:\\" HYO "\\SETUP.EXE");
    cutToFolder(dir);
    EXPECT_STREQ(dir, "D:\\" HYO);
    copyText(dir, "D:\\" HYO);
    cutToFolder(dir);
    EXPECT_STREQ(dir, "D:\\");
}

// With no lead bytes, the bytes 0x80 to 0xFF are characters of their own
// (accented letters in code page 1252) and every rule works byte by byte.
TEST(SingleByteCodePage, EveryByteIsACharacter) {
    setLeadByteRanges(nullptr, 0);
    EXPECT_EQ(characterCount("C:\\\x95\\"), 5u);
    EXPECT_TRUE(endsWithSeparator("C:\\\x95\\"));
    char path[32] = "C:\\Caf\xe9\\\x95\\";
    path[textLength(path) - 1] = 0;
    goUp(path, folderRulesFor(FOLDER_MODE, 0));
    EXPECT_STREQ(path, "C:\\Caf\xe9");
    char upper[] = "c:\\caf\xe9";
    upperCaseAscii(upper);
    EXPECT_STREQ(upper, "C:\\CAF\xe9");
    char small[4];
    EXPECT_FALSE(formatText(small, "a%s", "\x95\x5C\x95"));
    EXPECT_STREQ(small, "a\x95\\");
}

TEST_F(CodePage932, AnEarlierInstallationIsSplitAtItsLastSeparator) {
    char base[PATH_SIZE] = "", folder[FOLDER_NAME_SIZE] = "";
    ASSERT_TRUE(splitInstallDir("C:\\" SOFUTO "\\" HYO, base, sizeof base, folder, sizeof folder));
    EXPECT_STREQ(base, "C:\\" SOFUTO);
    EXPECT_STREQ(folder, HYO);
    // A closing separator after a trail byte "\" is dropped, the trail byte kept.
    ASSERT_TRUE(splitInstallDir("C:\\" HYO "\\", base, sizeof base, folder, sizeof folder));
    EXPECT_STREQ(base, "C:\\");
    EXPECT_STREQ(folder, HYO);
    // Without the table the same bytes are a folder "\x95" and a closing separator.
    setLeadByteRanges(nullptr, 0);
    ASSERT_TRUE(splitInstallDir("C:\\" HYO, base, sizeof base, folder, sizeof folder));
    EXPECT_STREQ(folder, "\x95");
}
