// The one rule for an absolute directory: drive paths below their root,
// every component a valid folder name, short enough to be made.
#include <gtest/gtest.h>

#include <string>

#include "state/absolute_dir.h"
#include "state/lead_bytes.h"

TEST(AbsoluteDirectory, OnlyDrivePathsBelowTheRootWithValidNamesPass) {
    setLeadByteRanges(nullptr, 0);
    const std::string longest = "C:\\" + std::string(120, 'a') + "\\" + std::string(123, 'b');  // 247
    const std::string oneMore = longest + "b";
    const std::string value300 = "C:\\" + std::string(100, 'a') + "\\" + std::string(100, 'b') + "\\" +
                                 std::string(95, 'c');
    struct Case {
        const char *path;
        bool absolute;
    };
    const Case cases[] = {
        {"C:\\Program files\\Quelt", true},
        {"d:\\Quelt", true},
        {"C:\\Quelt\\...x", true},
        {longest.c_str(), true},
        {oneMore.c_str(), false},
        {value300.c_str(), false},
        // Roots, also in disguise.
        {"", false},
        {"C:\\", false},
        {"C:", false},
        {"C:\\.", false},
        {"C:\\Quelt\\..", false},
        {"C:\\Program files\\Quelt\\..\\..", false},
        {"C:\\Quelt\\.\\x", false},
        {"C:\\Quelt.", false},
        {"C:\\Quelt \\x", false},
        {"\\\\?\\C:\\", false},
        {"\\\\?\\C:\\Quelt", false},
        {"\\\\.\\C:", false},
        {"\\\\.\\C:\\Quelt", false},
        {"\\\\server", false},
        // Shares: the setup installs only on a drive.
        {"\\\\server\\share", false},
        {"\\\\server\\share\\Quelt", false},
        // Relative or malformed.
        {"C:Quelt", false},
        {"\\Quelt", false},
        {"Quelt", false},
        {"C:/Quelt", false},
        {"C:\\Quelt/x", false},
        {"C:\\Quelt\\", false},
        {"C:\\\\Quelt", false},
        {"1:\\Quelt", false},
        // Devices as components.
        {"C:\\Quelt\\NUL", false},
        {"C:\\CONIN$\\Quelt", false},
        {"C:\\com5.dir\\Quelt", false},
    };
    for (const Case &c : cases) EXPECT_EQ(isAbsoluteDirectory(c.path), c.absolute) << c.path;
    EXPECT_FALSE(isAbsoluteDirectory(nullptr));
}

// A double-byte character whose trail byte is "\" is no separator: a folder
// named with it is one name, and it counts once towards the length.
TEST(AbsoluteDirectory, DoubleByteNamesWithTrailByteBackslash) {
    static const unsigned char cp932[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    setLeadByteRanges(cp932, sizeof cp932);
    std::string wide = "C:\\";
    for (int i = 0; i < 244; ++i) wide += "\x95\x5C";  // 247 characters, 491 bytes
    EXPECT_TRUE(isAbsoluteDirectory("C:\\\x95\x5C"));
    EXPECT_TRUE(isAbsoluteDirectory("C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C"));
    EXPECT_TRUE(isAbsoluteDirectory(wide.c_str()));
    EXPECT_FALSE(isAbsoluteDirectory((wide + "\x95\x5C").c_str()));
    EXPECT_FALSE(isAbsoluteDirectory("C:\\\x95\x5C\\.."));
    EXPECT_FALSE(isAbsoluteDirectory("C:\\\x95"));  // half a character
    setLeadByteRanges(nullptr, 0);
    // In a single-byte code page the same bytes end in a separator.
    EXPECT_FALSE(isAbsoluteDirectory("C:\\\x95\x5C"));
}
