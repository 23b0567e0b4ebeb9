// The folder list's path rules in folder mode and Start Menu mode, and their
// bounds at the end of a 2000-byte path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

namespace {

// Gathered items over blocks of the given room, each item's key given as bytes.
struct Gathering {
    std::vector<unsigned char> bytes;
    std::vector<GatheredItem> items;
    GatheredItems gathered;
    Gathering(size_t byteRoom, size_t itemRoom) : bytes(byteRoom), items(itemRoom) {
        gathered = GatheredItems{bytes.data(), 0, bytes.size(), items.data(), 0, items.size()};
    }
    bool add(const std::string &text, const std::string &key, int image = 0) {
        return gatherItem(gathered, text.c_str(), reinterpret_cast<const unsigned char *>(key.data()), key.size(),
                          image);
    }
    std::vector<std::string> ordered() {
        std::vector<uint32_t> order(gathered.count), scratch(gathered.count);
        orderGatheredItems(gathered, order.data(), scratch.data());
        std::vector<std::string> texts;
        for (uint32_t index : order) texts.push_back(gatheredText(gathered, index));
        return texts;
    }
};

}  // namespace

TEST(FolderList, GatheredItemsComeInTheOrderOfTheirKeysTheLaterOfEqualOnesFirst) {
    Gathering g(4096, 16);
    // Keys compare as unsigned bytes, a key that starts another comes first,
    // and of equal keys the item gathered later comes first (the new-folder
    // item, always last, ahead of a folder of its name).
    ASSERT_TRUE(g.add("high", "\xF0\x01"));
    ASSERT_TRUE(g.add("parent", std::string("\x05\x00", 2), 7));
    ASSERT_TRUE(g.add("Quelt folder", "\x20\x30"));
    ASSERT_TRUE(g.add("low", "\x10"));
    ASSERT_TRUE(g.add("longer", "\x10\x01"));
    ASSERT_TRUE(g.add("Quelt new", "\x20\x30", 9));
    EXPECT_EQ(g.ordered(),
              (std::vector<std::string>{"parent", "low", "longer", "Quelt new", "Quelt folder", "high"}));
    EXPECT_EQ(g.gathered.items[1].image, 7);
    EXPECT_EQ(g.gathered.items[5].image, 9);
}

TEST(FolderList, OrderingMatchesAStableSortForEveryCountOfItems) {
    // Every count through several merge passes, odd and even, keys of one to
    // three bytes with many equal ones: the same order as a stable sort by key
    // that puts later equal items first.
    unsigned seed = 12345;
    for (size_t count = 0; count <= 70; ++count) {
        Gathering g(count * 16 + 16, count + 1);
        std::vector<std::string> keys;
        for (size_t index = 0; index < count; ++index) {
            std::string key;
            size_t length = 1 + (seed >> 16) % 3;
            for (size_t at = 0; at < length; ++at) {
                seed = seed * 1103515245 + 12345;
                key += static_cast<char>(0x7E + (seed >> 16) % 4);
            }
            keys.push_back(key);
            ASSERT_TRUE(g.add(std::to_string(index), key));
        }
        std::vector<size_t> expected(count);
        for (size_t index = 0; index < count; ++index) expected[index] = count - 1 - index;
        std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
            return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(), keys[b].end(),
                                                [](char x, char y) {
                                                    return static_cast<unsigned char>(x) <
                                                           static_cast<unsigned char>(y);
                                                });
        });
        std::vector<std::string> texts;
        for (size_t index : expected) texts.push_back(std::to_string(index));
        EXPECT_EQ(g.ordered(), texts) << count << " items";
    }
}

TEST(FolderList, AnItemWithoutRoomIsRefusedAndNothingChanges) {
    // Room for "ab" with its terminator and a key of 3 bytes: 6 bytes, then no more.
    Gathering g(6, 2);
    ASSERT_TRUE(g.add("ab", "xyz"));
    EXPECT_EQ(g.gathered.byteCount, 6u);
    EXPECT_FALSE(g.add("c", ""));  // 2 bytes, none left
    Gathering items(64, 1);
    ASSERT_TRUE(items.add("a", "k"));
    EXPECT_FALSE(items.add("b", "k"));  // no second item
    EXPECT_EQ(items.gathered.count, 1u);
    EXPECT_EQ(items.gathered.byteCount, 3u);
    EXPECT_STREQ(gatheredText(items.gathered, 0), "a");
    EXPECT_EQ(g.gathered.count, 1u);
    EXPECT_EQ(g.gathered.byteCount, 6u);
    EXPECT_STREQ(gatheredText(g.gathered, 0), "ab");
}
