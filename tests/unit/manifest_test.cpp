// The install manifest's rows and the rules that place them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install/manifest.h"
#include "state/constants.h"

// Holds the manifest's tables to the rules the copy relies on, then checks the functions that turn
// a row number into a path or name. Rows run from 0 to MANIFEST_ROWS - 1, and the row decides the
// subfolder, the stored name and the spare name. The path builders join a caller's directory with
// the row's part and refuse what does not fit, leaving the buffer as it was. Spare names are also
// read back, so that writing and recognising them stay in step.
TEST(Manifest, RowsSplitIntoMediumPayloadCopyAndExpand) {
    int pages = 0, audio = 0, top = 0;
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        std::string destination = destinationPath[row];
        std::string source = sourceName[row];
        if (!rowIsExpanded(row)) {
            EXPECT_EQ(destination, "\\pages\\" + source) << "copied rows keep their stored name";
        } else {
            EXPECT_EQ(source.back(), '_');
            EXPECT_NE(destination.back(), '_');
        }
        // rfind with position 0 matches only at the start. A destination in some other subfolder
        // would be counted as top, so the totals below catch it.
        if (destination.rfind("\\pages\\", 0) == 0) ++pages;
        else if (destination.rfind("\\audio\\", 0) == 0) ++audio;
        else ++top;
        // every slot is zero-padded to its end
        for (size_t i = source.size(); i < MANIFEST_SLOT_SIZE; ++i) ASSERT_EQ(sourceName[row][i], 0);
        // Starts at the terminator, so stray bytes behind a shorter name are found too.
        for (size_t i = destination.size(); i < MANIFEST_SLOT_SIZE; ++i) ASSERT_EQ(destinationPath[row][i], 0);
    }
    EXPECT_EQ(pages, 13);
    EXPECT_EQ(audio, 2);
    EXPECT_EQ(top, 9);
}

TEST(Manifest, PathsOfARow) {
    char path[COPY_PATH_SIZE];
    ASSERT_TRUE(manifestSourcePath(path, sizeof path, "D:", 0));
    EXPECT_STREQ(path, "D:\\text01.tx_");
    // A directory that already ends in a separator gets no second one, while "D:" above is given
    // one.
    ASSERT_TRUE(manifestSourcePath(path, sizeof path, "D:\\SETUP\\", 19));
    EXPECT_STREQ(path, "D:\\SETUP\\remove~1.ex_");
    ASSERT_TRUE(manifestDestinationPath(path, sizeof path, "C:\\Program files\\Quelt", 21));
    EXPECT_STREQ(path, "C:\\Program files\\Quelt\\audio\\clips.dat");
    ASSERT_TRUE(manifestSubfolderPath(path, sizeof path, "C:\\Quelt", 1));
    EXPECT_STREQ(path, "C:\\Quelt\\audio");
    EXPECT_FALSE(manifestSubfolderPath(path, sizeof path, "C:\\Quelt", 2));
}

TEST(Manifest, ResourceNamesAndBounds) {
    char name[RESOURCE_NAME_SIZE];
    EXPECT_FALSE(manifestResourceName(name, sizeof name, 9));
    ASSERT_TRUE(manifestResourceName(name, sizeof name, 10));
    EXPECT_STREQ(name, "FILE10");
    ASSERT_TRUE(manifestResourceName(name, sizeof name, 23));
    EXPECT_STREQ(name, "FILE23");
    EXPECT_FALSE(manifestResourceName(name, sizeof name, 24));
    // A directory that leaves no room for the slot is refused, not cut.
    std::string longDir(COPY_PATH_SIZE - 5, 'a');
    char path[COPY_PATH_SIZE] = "kept";
    // Five bytes are left, terminator included, and row 12 already needs seven for "\pages\".
    EXPECT_FALSE(manifestDestinationPath(path, sizeof path, longDir.c_str(), 12));
    EXPECT_STREQ(path, "kept");
}

TEST(Manifest, SpareNamesLieInTheRowsDestinationFolderAndCarryTheRow) {
    struct Case {
        int row;
        uint32_t nonce;
        SpareKind kind;
        const char *path;
    };
    const Case cases[] = {
        {0, 0x1234567u, SPARE_TEMPORARY, "C:\\Quelt\\pages\\~qs00234567.tmp"},
        {12, 0xABCDEFu, SPARE_BACKUP, "C:\\Quelt\\pages\\~qs12abcdef.bak"},
        {16, 0u, SPARE_TEMPORARY, "C:\\Quelt\\~qs16000000.tmp"},
        {22, 0xFFFFFFFFu, SPARE_BACKUP, "C:\\Quelt\\audio\\~qs22ffffff.bak"},
    };
    for (const Case &c : cases) {
        char path[COPY_PATH_SIZE];
        // Only the low 24 bits of the nonce go into the name: 0x1234567 for row 0 becomes "00" and
        // "234567".
        ASSERT_TRUE(manifestSparePath(path, sizeof path, "C:\\Quelt", c.row, c.nonce, c.kind));
        EXPECT_STREQ(path, c.path);
        const char *name = strrchr(path, '\\') + 1;
        EXPECT_EQ(strlen(name), static_cast<size_t>(SPARE_NAME_LENGTH));
        // Starts as the opposite kind, so the check below fails unless spareNameRow really writes
        // its result.
        SpareKind kind = c.kind == SPARE_BACKUP ? SPARE_TEMPORARY : SPARE_BACKUP;
        EXPECT_EQ(spareNameRow(name, &kind), c.row) << name;
        EXPECT_EQ(kind, c.kind) << name;
        EXPECT_EQ(spareNameNonce(name), c.nonce & 0xFFFFFFu) << name;
        EXPECT_EQ(manifestRowFolder(c.row), c.row < 13 ? 0 : c.row == 21 || c.row == 22 ? 1 : -1) << c.row;
    }
    char path[COPY_PATH_SIZE] = "kept";
    EXPECT_FALSE(manifestSparePath(path, sizeof path, "C:\\Quelt", MANIFEST_ROWS, 1, SPARE_TEMPORARY));
    const std::string longDir(COPY_PATH_SIZE - 12, 'a');
    // Row 16 lies at the top, so it needs a separator, 15 characters and a terminator, 17 bytes
    // where 12 are left.
    EXPECT_FALSE(manifestSparePath(path, sizeof path, longDir.c_str(), 16, 1, SPARE_TEMPORARY));
    EXPECT_STREQ(path, "kept");
}

TEST(Manifest, OnlyTheSetupsOwnSpareNamesAreRecognised) {
    const char *theirs[] = {"~QS05A1B2C3.TMP", "~qs23ffffff.Bak"};
    for (const char *name : theirs) EXPECT_GE(spareNameRow(name, nullptr), 0) << name;
    const char *others[] = {
        "", "~qs", "~qset00.tmp", "~qs24000000.tmp", "~qs0000000g.tmp", "~qs00000000.tm",
        "~qs00000000.tmpx", "~qs00000000.txt", "qs000000000.tmp", "~qs0a000000.tmp", "~qs00000000_tmp",
    };
    // Near misses: row 24 is one past the end, "0a" is no decimal row, "g" is no hex digit, and
    // the others break the length, prefix or extension.
    for (const char *name : others) EXPECT_EQ(spareNameRow(name, nullptr), -1) << name;
}
