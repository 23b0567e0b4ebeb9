// The folder-name rules of "OK" and "Next": names that leave the folder,
// characters the file system refuses and the names of devices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/folder_name.h"
#include "state/lead_bytes.h"

TEST(FolderName, NamesThatLeaveTheFolderOrThatTheFileSystemRefuses) {
    struct Case {
        const char *name;
        bool valid;
    } cases[] = {
        {"Quelt", true},
        {"Quelt 2.0", true},
        {".cache", true},
        {"a.b", true},
        {"CONSOLE", true},
        {"COM10", true},
        {"COM", true},
        {"LPT1x", true},
        {"CONIN", true},
        {"CON$", true},
        {"CLOCK", true},
        {"xCON", true},
        {"Caf\xe9", true},
        {"", false},
        {".", false},
        {"..", false},
        {"...", false},
        {"..\\..\\windows", false},
        {"a\\b", false},
        {"a/b", false},
        {"C:", false},
        {"a*", false},
        {"a?", false},
        {"a\"b", false},
        {"<a>", false},
        {"a|b", false},
        {"a\tb", false},
        {" ", false},
        {"   ", false},
        {"Quelt ", false},
        {"Quelt.", false},
        {" Quelt", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isValidFolderName(c.name), c.valid) << "[" << c.name << "]";
        // A valid name is a valid path below a drive root, an invalid one is not.
        std::string path = std::string("C:\\Program files\\") + c.name;
        if (c.name[0] && !strchr(c.name, '\\')) {
            EXPECT_EQ(isValidFolderPath(path.c_str()), c.valid) << path;
        }
    }
}

TEST(FolderName, EveryComponentAfterTheDriveRootIsChecked) {
    struct Case {
        const char *path;
        bool valid;
    } cases[] = {
        {"C:\\Quelt", true},
        {"C:\\Program files\\Quelt", true},
        {"D:\\Tools\\Quelt Suite\\Quelt", true},
        {"Quelt", true},
        {"C:Quelt", true},
        {"C:\\", false},
        {"C:\\Program files\\..\\..\\windows\\Quelt", false},
        {"C:\\Program files\\.\\Quelt", false},
        {"C:\\Program files\\\\Quelt", false},
        {"C:\\Program files\\Quelt\\", false},
        {"C:\\NUL\\Quelt", false},
        {"C:\\a:b\\Quelt", false},
    };
    for (const Case &c : cases) EXPECT_EQ(isValidFolderPath(c.path), c.valid) << c.path;
}

TEST(FolderName, DoubleByteTrailBytesAreNoForbiddenCharacters) {
    static const unsigned char ranges[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    setLeadByteRanges(ranges, sizeof ranges);
    EXPECT_TRUE(isValidFolderName("\x95\x5C"));           // 表: trail byte "\"
    EXPECT_TRUE(isValidFolderName("\x83\x7C"));           // ポ: trail byte "|"
    EXPECT_TRUE(isValidFolderPath("C:\\\x95\x5C\\\x83\x5C\x83\x74\x83\x67"));
    EXPECT_FALSE(isValidFolderName("\x95\x5C."));
    EXPECT_FALSE(isValidFolderName("\x95\x5C\\.."));
    setLeadByteRanges(nullptr, 0);
    // In a single-byte code page the same bytes hold a real "\" and "|".
    EXPECT_FALSE(isValidFolderName("\x95\x5C"));
    EXPECT_FALSE(isValidFolderName("\x83\x7C"));
}

// Every device the platform finds by name in any folder, in every spelling
// the platform takes for it: a name that slips through here makes "Next"
// create a device instead of a folder.
TEST(FolderName, EveryDeviceNameIsRefusedAlsoWithAnExtension) {
    setLeadByteRanges(nullptr, 0);
    std::vector<std::string> devices = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
    for (const char *port : {"COM", "LPT"}) {
        for (char digit = '0'; digit <= '9'; ++digit) devices.push_back(std::string(port) + digit);
        for (const char *superscript : {"\xB9", "\xB2", "\xB3"}) devices.push_back(std::string(port) + superscript);
    }
    ASSERT_EQ(devices.size(), 33u);
    for (const std::string &device : devices) {
        std::string lower = device;
        for (char &c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        for (const std::string &name : {device, lower, device + ".txt", lower + ".tar.gz", device + " .x"}) {
            EXPECT_FALSE(isValidFolderName(name.c_str())) << "[" << name << "]";
            EXPECT_FALSE(isValidFolderPath(("C:\\" + name + "\\Quelt").c_str())) << name;
        }
    }
}

// The superscript digits are bytes 0xB9, 0xB2 and 0xB3 only in a single-byte
// code page: in code page 932 they are katakana, in 936 lead bytes.
TEST(FolderName, SuperscriptPortsAreDevicesOnlyInASingleByteCodePage) {
    static const unsigned char cp932[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    static const unsigned char cp936[] = {0x81, 0xFE, 0, 0};
    setLeadByteRanges(cp932, sizeof cp932);
    for (const char *name : {"COM\xB9", "LPT\xB2", "com\xB3.txt"}) EXPECT_TRUE(isValidFolderName(name)) << name;
    EXPECT_FALSE(isValidFolderName("COM5"));
    setLeadByteRanges(cp936, sizeof cp936);
    EXPECT_TRUE(isValidFolderName("LPT\xB2\xA1"));  // one double-byte character after LPT
    EXPECT_FALSE(isValidFolderName("LPT\xB2"));      // half a character
    setLeadByteRanges(nullptr, 0);
    EXPECT_FALSE(isValidFolderName("COM\xB9"));
}
