// The folder list's path rules in folder mode and Start Menu mode, and their
// bounds at the end of a 2000-byte path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pages/folder_list.h"
#include "state/constants.h"

namespace {

const FolderRules FOLDER = folderRulesFor(FOLDER_MODE, 0);
const FolderRules START_MENU = folderRulesFor(START_MENU_MODE, 0);

// A path buffer of the program's size with a guard behind it.
struct PathBuffer {
    char path[PATH_SIZE];
    char guard[8];
    explicit PathBuffer(const std::string &text) {
        memset(this, 'x', sizeof *this);
        memcpy(path, text.c_str(), text.size() + 1);
    }
    bool guardIntact() const { return std::string(guard, sizeof guard) == std::string(8, 'x'); }
};

std::string fillPattern(const FolderRules &rules, const char *path) {
    char buffer[64];
    strcpy(buffer, path);
    size_t appended = 0;
    if (!appendSearchPattern(buffer, sizeof buffer, rules, &appended)) return "refused";
    std::string pattern = buffer;
    removeSearchPattern(buffer, appended);
    EXPECT_STREQ(buffer, path) << "the pattern is removed again";
    return pattern;
}

std::string pathLine(const FolderRules &rules, const char *path, const char *folderName) {
    char line[MESSAGE_TEXT_SIZE];
    if (!formatPathLine(line, sizeof line, rules, path, folderName)) return "refused";
    return line;
}

}  // namespace

TEST(FolderList, ParentItemPatternAndPathLineInBothModes) {
    struct Case {
        const FolderRules *rules;
        const char *path;
        bool parent;
        const char *pattern, *line;
    } cases[] = {
        {&FOLDER, "C:\\", false, "C:\\*.*", "C:\\Quelt"},
        {&FOLDER, "C:\\Program files", true, "C:\\Program files\\*.*", "C:\\Program files\\Quelt"},
        {&FOLDER, "", false, "*.*", "Quelt"},
        {&FOLDER, "C:\\a", true, "C:\\a\\*.*", "C:\\a\\Quelt"},
        {&START_MENU, "C:\\WINDOWS\\Start Menu\\Programs", true, "C:\\WINDOWS\\Start Menu\\Programs\\*.*",
         "C:\\WINDOWS\\Start Menu\\Programs\\Quelt"},
        {&START_MENU, "C:\\WINDOWS\\Start Menu", false, "C:\\WINDOWS\\Start Menu\\*.*",
         "C:\\WINDOWS\\Start Menu\\Quelt"},
        {&START_MENU, "C:\\WINDOWS\\Start Menu\\", true, "C:\\WINDOWS\\Start Menu\\\\*.*",
         "C:\\WINDOWS\\Start Menu\\\\Quelt"},
        {&START_MENU, "C:\\", false, "C:\\\\*.*", "C:\\\\Quelt"},  // Start Menu mode always separates
    };
    for (const Case &c : cases) {
        EXPECT_EQ(showsParentItem(*c.rules, c.path), c.parent) << c.path;
        EXPECT_EQ(fillPattern(*c.rules, c.path), c.pattern);
        EXPECT_EQ(pathLine(*c.rules, c.path, "Quelt"), c.line);
    }
    // An empty folder name leaves the path line ending in the joining "\".
    EXPECT_EQ(pathLine(FOLDER, "C:\\Program files", ""), "C:\\Program files\\");
}

TEST(FolderList, StartMenuThresholdIsTheMeasuredStartMenuFolder) {
    // The per-user Start Menu folder is far longer than 21 characters: the
    // browser must stop at it, not above it.
    const char *startMenu = "C:\\users\\quelt\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu";
    int limit = static_cast<int>(strlen(startMenu));
    FolderRules rules = folderRulesFor(START_MENU_MODE, limit);
    std::string programs = std::string(startMenu) + "\\Programs";
    EXPECT_TRUE(showsParentItem(rules, programs.c_str()));
    EXPECT_FALSE(showsParentItem(rules, startMenu));
    EXPECT_TRUE(showsParentItem(START_MENU, startMenu));  // with the fixed 21 it would climb on

    PathBuffer buffer(programs);
    goUp(buffer.path, rules);
    EXPECT_STREQ(buffer.path, startMenu);
    EXPECT_FALSE(showsParentItem(rules, buffer.path));

    EXPECT_EQ(folderRulesFor(START_MENU_MODE, -5).parentLimit, START_MENU_PARENT_LIMIT);
    EXPECT_EQ(folderRulesFor(FOLDER_MODE, limit).parentLimit, FOLDER_PARENT_LIMIT);  // folder mode ignores it
}

TEST(FolderList, GoingUpKeepsTheDriveRootBackslash) {
    struct Case {
        const FolderRules *rules;
        const char *from, *to;
    } cases[] = {
        {&FOLDER, "C:\\Program files", "C:\\"},
        {&FOLDER, "C:\\Program files\\Plus", "C:\\Program files"},
        {&FOLDER, "C:\\Program files\\", "C:\\Program files"},  // after descending into an empty name
        {&FOLDER, "Quelt", "Quelt"},                             // no "\": unchanged
        {&FOLDER, "\\\\host\\share", "\\\\host"},
        {&FOLDER, "C:\\\\x", "C:\\\\"},     // a "\" at index 3 still counts as the root's
        {&FOLDER, "C:\\a\\b", "C:\\a"},
        {&START_MENU, "C:\\WINDOWS\\Start Menu\\Programs", "C:\\WINDOWS\\Start Menu"},
        {&START_MENU, "C:\\WINDOWS", "C:"},
        {&START_MENU, "Programs", "Programs"},
    };
    for (const Case &c : cases) {
        PathBuffer buffer(c.from);
        goUp(buffer.path, *c.rules);
        EXPECT_STREQ(buffer.path, c.to) << c.from;
    }
}

TEST(FolderList, DescendingSeparatesByMode) {
    struct Case {
        const FolderRules *rules;
        const char *from, *name, *to;
    } cases[] = {
        {&FOLDER, "C:\\", "Windows", "C:\\Windows"},
        {&FOLDER, "C:\\Program files", "Quelt", "C:\\Program files\\Quelt"},
        {&FOLDER, "C:\\Program files\\Quelt", "Quelt", "C:\\Program files\\Quelt\\Quelt"},
        {&FOLDER, "", "Quelt", "Quelt"},
        {&FOLDER, "C:\\Program files", "", "C:\\Program files\\"},
        {&START_MENU, "C:\\WINDOWS\\Start Menu", "Programs", "C:\\WINDOWS\\Start Menu\\Programs"},
        {&START_MENU, "C:\\", "Windows", "C:\\\\Windows"},
    };
    for (const Case &c : cases) {
        PathBuffer buffer(c.from);
        ASSERT_TRUE(descendInto(buffer.path, PATH_SIZE, MESSAGE_TEXT_SIZE, *c.rules, c.name, "Quelt")) << c.from;
        EXPECT_STREQ(buffer.path, c.to);
    }
}

TEST(FolderList, PathsThatWouldNotFitAreRefusedAndKept) {
    // The longest path the list still shows: room for "\*.*" and the terminator.
    const size_t longest = PATH_SIZE - 1 - SEARCH_PATTERN_LENGTH;
    for (const FolderRules *rules : {&FOLDER, &START_MENU}) {
        // Descending to exactly the longest path is taken, one more is refused.
        std::string base = "C:\\" + std::string(longest - 3 - 1 - 10, 'p');
        PathBuffer fits(base);
        ASSERT_TRUE(descendInto(fits.path, PATH_SIZE, MESSAGE_TEXT_SIZE, *rules, "0123456789", ""));
        EXPECT_EQ(strlen(fits.path), longest);
        PathBuffer refused(base);
        EXPECT_FALSE(descendInto(refused.path, PATH_SIZE, MESSAGE_TEXT_SIZE, *rules, "0123456789A", ""));
        EXPECT_EQ(std::string(refused.path), base);
        EXPECT_TRUE(refused.guardIntact());

        // A full item text (255 characters) onto a long path.
        PathBuffer item(std::string(1900, 'q'));
        EXPECT_FALSE(descendInto(item.path, PATH_SIZE, MESSAGE_TEXT_SIZE, *rules, std::string(255, 'n').c_str(), ""));
        EXPECT_EQ(strlen(item.path), 1900u);
        EXPECT_TRUE(item.guardIntact());

        // The path line must also fit: a 99-character folder name after the new path.
        std::string name(99, 'n');
        PathBuffer lineBound(std::string(1898, 'r'));
        EXPECT_FALSE(descendInto(lineBound.path, PATH_SIZE, MESSAGE_TEXT_SIZE, *rules, "x", name.c_str()));
        EXPECT_EQ(strlen(lineBound.path), 1898u);
        EXPECT_TRUE(descendInto(lineBound.path, PATH_SIZE, MESSAGE_TEXT_SIZE, *rules, "x", "Quelt"));
    }
}

TEST(FolderList, RepeatedDescentsIntoTheNewFolderStopAtTheBuffer) {
    PathBuffer buffer("C:\\Program files");
    int taken = 0;
    while (descendInto(buffer.path, PATH_SIZE, MESSAGE_TEXT_SIZE, FOLDER, "Quelt", "Quelt")) ++taken;
    EXPECT_GT(taken, 300);
    size_t length = strlen(buffer.path);
    EXPECT_LT(length + SEARCH_PATTERN_LENGTH, static_cast<size_t>(PATH_SIZE));
    EXPECT_TRUE(buffer.guardIntact());
    // And the path can still be filled and shown.
    size_t appended = 0;
    EXPECT_TRUE(appendSearchPattern(buffer.path, PATH_SIZE, FOLDER, &appended));
    removeSearchPattern(buffer.path, appended);
    EXPECT_EQ(strlen(buffer.path), length);
    EXPECT_NE(pathLine(FOLDER, buffer.path, "Quelt"), "refused");
}

TEST(FolderList, PatternAndLineRefuseAtTheirBuffers) {
    // A path already at the end of its buffer (set by another route) is not
    // extended: the fill reads nothing and the path is kept.
    PathBuffer full(std::string(PATH_SIZE - 3, 'f'));
    size_t appended = 99;
    EXPECT_FALSE(appendSearchPattern(full.path, PATH_SIZE, FOLDER, &appended));
    EXPECT_EQ(appended, 99u);
    EXPECT_EQ(strlen(full.path), static_cast<size_t>(PATH_SIZE - 3));
    EXPECT_TRUE(full.guardIntact());

    char line[17];
    EXPECT_TRUE(formatPathLine(line, sizeof line, FOLDER, "C:\\Program", "Quelt"));  // 16 characters
    EXPECT_STREQ(line, "C:\\Program\\Quelt");
    strcpy(line, "before");
    EXPECT_FALSE(formatPathLine(line, sizeof line, FOLDER, "C:\\Programs", "Quelt"));
    EXPECT_STREQ(line, "before");
}

TEST(FolderList, OnlyDirectoriesNotStartingWithADotAreListed) {
    struct Case {
        const char *name;
        bool directory, listed;
    } cases[] = {
        {"Windows", true, true}, {".cache", true, false}, {".", true, false}, {"..", true, false},
        {"notes.txt", false, false}, {"a.b", true, true}, {"", true, false},
    };
    for (const Case &c : cases) EXPECT_EQ(listsEntry(c.name, c.directory), c.listed) << c.name;
}
