// The install manifest's rows and the rules that place them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install/manifest.h"
#include "state/constants.h"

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
        if (destination.rfind("\\pages\\", 0) == 0) ++pages;
        else if (destination.rfind("\\audio\\", 0) == 0) ++audio;
        else ++top;
        // every slot is zero-padded to its end
        for (size_t i = source.size(); i < MANIFEST_SLOT_SIZE; ++i) ASSERT_EQ(sourceName[row][i], 0);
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
    EXPECT_FALSE(manifestDestinationPath(path, sizeof path, longDir.c_str(), 12));
    EXPECT_STREQ(path, "kept");
}

TEST(Manifest, TemporaryNameLiesInTheRowsDestinationFolder) {
    struct Case {
        int row;
        const char *path;
    };
    const Case cases[] = {
        {0, "C:\\Quelt\\pages\\~qset00.tmp"},
        {12, "C:\\Quelt\\pages\\~qset12.tmp"},
        {16, "C:\\Quelt\\~qset16.tmp"},
        {22, "C:\\Quelt\\audio\\~qset22.tmp"},
    };
    for (const Case &c : cases) {
        char path[COPY_PATH_SIZE];
        ASSERT_TRUE(manifestTemporaryPath(path, sizeof path, "C:\\Quelt", c.row));
        EXPECT_STREQ(path, c.path);
    }
    char path[COPY_PATH_SIZE] = "kept";
    EXPECT_FALSE(manifestTemporaryPath(path, sizeof path, "C:\\Quelt", MANIFEST_ROWS));
    const std::string longDir(COPY_PATH_SIZE - 12, 'a');
    EXPECT_FALSE(manifestTemporaryPath(path, sizeof path, longDir.c_str(), 16));
    EXPECT_STREQ(path, "kept");
}
