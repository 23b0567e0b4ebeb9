// The one rule for an absolute directory: drive paths and shares below their
// root, every component a valid folder name.
#include <gtest/gtest.h>

#include "state/absolute_dir.h"

TEST(AbsoluteDirectory, OnlyPathsBelowADriveRootOrAShareWithValidNamesPass) {
    struct Case {
        const char *path;
        bool absolute;
    };
    const Case cases[] = {
        {"C:\\Program files\\Quelt", true},
        {"d:\\Quelt", true},
        {"\\\\server\\share\\Quelt", true},
        {"", false},
        {"C:\\", false},
        {"C:", false},
        {"C:Quelt", false},
        {"\\Quelt", false},
        {"Quelt", false},
        {"C:\\.", false},
        {"C:\\Quelt\\..", false},
        {"C:\\Quelt\\.\\x", false},
        {"C:\\Quelt\\", false},
        {"C:\\\\Quelt", false},
        {"C:\\Quelt\\NUL", false},
        {"\\\\?\\C:\\Quelt", false},
        {"\\\\.\\C:\\Quelt", false},
        {"\\\\server", false},
        {"\\\\server\\share", false},
        {"\\\\server\\share\\", false},
        {"1:\\Quelt", false},
    };
    for (const Case &c : cases) EXPECT_EQ(isAbsoluteDirectory(c.path), c.absolute) << c.path;
    EXPECT_FALSE(isAbsoluteDirectory(nullptr));
}
