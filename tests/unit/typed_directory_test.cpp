// A typed directory: what its shape makes of it, its root, and the parents
// that are made with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/typed_directory.h"
#include "state/lead_bytes.h"

// Checks how a typed directory is read: slashes become separators, one closing separator goes, the
// rest is sorted into a shape, and its root and parent folders are worked out from the text. The
// editing functions change the caller's buffer in place, so cases are copied into local arrays
// first. What counts as a separator depends on the lead-byte ranges, which the tests share; the
// last test sets those of code page 932 and clears them again.
TEST(TypedDirectory, ShapeTellsWhatIsTypedFromWhatIsFaulty) {
    struct Case {
        std::string typed;
        TypedShape shape;
    };
    // A drive path needs the separator after the colon, so C:Quelt and C: are not absolute. A bare
    // share root counts as not absolute too, while a bare drive root has a shape of its own. The
    // last two rows mark the length limit: a name of 99 characters passes, one of 100 is too long.
    const Case cases[] = {
        {"C:\\Typed\\Quelt", TYPED_ON_DRIVE},
        {"d:\\Quelt", TYPED_ON_DRIVE},
        {"\\\\server\\share\\Quelt", TYPED_ON_SHARE},
        {"..", TYPED_NOT_ABSOLUTE},
        {"Quelt", TYPED_NOT_ABSOLUTE},
        {"C:Quelt", TYPED_NOT_ABSOLUTE},
        {"\\Quelt", TYPED_NOT_ABSOLUTE},
        {"C:\\", TYPED_DRIVE_ROOT},
        {"e:\\", TYPED_DRIVE_ROOT},
        {"C:", TYPED_NOT_ABSOLUTE},
        {"\\\\server\\share\\", TYPED_NOT_ABSOLUTE},
        {"", TYPED_NOT_ABSOLUTE},
        {"C:\\Quelt\\..", TYPED_BAD_NAME},
        {"C:\\Quelt\\\\x", TYPED_BAD_NAME},
        {"C:\\a*b", TYPED_BAD_NAME},
        {"C:\\Program files\\CON", TYPED_BAD_NAME},
        {"\\\\?\\C:\\Quelt", TYPED_BAD_NAME},
        {"C:\\" + std::string(99, 'n'), TYPED_ON_DRIVE},
        {"C:\\" + std::string(100, 'n'), TYPED_NAME_TOO_LONG},
    };
    for (const Case &c : cases) EXPECT_EQ(typedShape(c.typed.c_str()), c.shape) << c.typed;
    EXPECT_EQ(typedShape(nullptr), TYPED_NOT_ABSOLUTE);
}

TEST(TypedDirectory, OneClosingSeparatorGoesButARootKeepsItsOwn) {
    struct Case {
        const char *typed;
        const char *kept;
    };
    // One call drops one separator, so a doubled ending still keeps one. Roots, and the relative
    // ..\, are left as they stand.
    const Case cases[] = {
        {"C:\\Typed\\Quelt\\", "C:\\Typed\\Quelt"},
        {"C:\\Typed\\Quelt\\\\", "C:\\Typed\\Quelt\\"},
        {"C:\\", "C:\\"},
        {"\\\\server\\share\\", "\\\\server\\share\\"},
        {"\\\\server\\share\\Q\\", "\\\\server\\share\\Q"},
        {"..\\", "..\\"},
    };
    for (const Case &c : cases) {
        char path[64];
        snprintf(path, sizeof path, "%s", c.typed);
        dropClosingSeparator(path);
        EXPECT_STREQ(path, c.kept) << c.typed;
    }
}

// The file functions take "/" for "\\": a typed C:/Typed/Quelt is a whole path.
TEST(TypedDirectory, ForwardSlashesAreReadAsSeparators) {
    struct Case {
        const char *typed, *read;
        TypedShape shape;
    };
    const Case cases[] = {
        {"C:/Typed/Quelt", "C:\\Typed\\Quelt", TYPED_ON_DRIVE},
        {"C:\\Typed/Quelt/", "C:\\Typed\\Quelt\\", TYPED_ON_DRIVE},
        {"C:/", "C:\\", TYPED_DRIVE_ROOT},
        {"//server/share/Quelt", "\\\\server\\share\\Quelt", TYPED_ON_SHARE},
        {"Typed/Quelt", "Typed\\Quelt", TYPED_NOT_ABSOLUTE},
    };
    for (const Case &c : cases) {
        char path[64];
        snprintf(path, sizeof path, "%s", c.typed);
        readSlashesAsSeparators(path);
        EXPECT_STREQ(path, c.read) << c.typed;
        dropClosingSeparator(path);
        EXPECT_EQ(typedShape(path), c.shape) << c.typed;
        // The pages read a typed directory in one call that takes both steps.
        char read[64];
        snprintf(read, sizeof read, "%s", c.typed);
        EXPECT_EQ(readTypedShape(read), c.shape) << c.typed;
        EXPECT_STREQ(read, path) << c.typed;
    }
    readSlashesAsSeparators(nullptr);
}

TEST(TypedDirectory, RootAndParentsBelowIt) {
    struct Case {
        const char *dir;
        const char *root;
        std::vector<size_t> parents;
    };
    // parents holds the offset of the separator that ends each parent: in C:\a\b\c those at 4 and
    // 6 end C:\a and C:\a\b. The root and the directory itself are not listed.
    const Case cases[] = {
        {"C:\\Quelt", "C:\\", {}},
        {"C:\\Typed\\Quelt", "C:\\", {8}},
        {"C:\\a\\b\\c", "C:\\", {4, 6}},
        {"\\\\srv\\share\\a\\Quelt", "\\\\srv\\share\\", {13}},
        {"Quelt", "", {}},
        {"\\\\srv", "", {}},
    };
    for (const Case &c : cases) {
        // The x shows that a failed call empties the buffer.
        char root[32] = "x";
        EXPECT_EQ(directoryRoot(c.dir, root, sizeof root), c.root[0] != 0) << c.dir;
        EXPECT_STREQ(root, c.root) << c.dir;
        size_t ends[8] = {};
        const int count = parentFolderEnds(c.dir, ends, 8);
        EXPECT_EQ(std::vector<size_t>(ends, ends + count), c.parents) << c.dir;
    }
    char small[3];
    EXPECT_FALSE(directoryRoot("C:\\Quelt", small, sizeof small));
    size_t one[1];
    // Two parents exist, but the count stops at the room given.
    EXPECT_EQ(parentFolderEnds("C:\\a\\b\\c", one, 1), 1);
}

TEST(TypedDirectory, ATrailByteIsNoSeparatorInCodePage932) {
    static const unsigned char ranges[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    setLeadByteRanges(ranges, sizeof ranges);
    // "\x95\x5C" is one character whose trail byte is "\".
    const char dir[] = "C:\\a\x95\x5C\\Quelt";
    size_t ends[4] = {};
    ASSERT_EQ(parentFolderEnds(dir, ends, 4), 1);
    // Offsets 4 and 5 hold the double-byte character, so the separator after it is at 6; a
    // byte-wise search would stop at 5.
    EXPECT_EQ(ends[0], 6u);
    EXPECT_EQ(typedShape(dir), TYPED_ON_DRIVE);
    char closing[] = "C:\\a\x95\x5C";
    dropClosingSeparator(closing);
    EXPECT_STREQ(closing, "C:\\a\x95\x5C") << "the trail byte stays";
    char slashes[] = "C:/\x95/";
    readSlashesAsSeparators(slashes);
    EXPECT_STREQ(slashes, "C:\\\x95/") << "a trail byte is never read as a separator";
    setLeadByteRanges(nullptr, 0);
}
