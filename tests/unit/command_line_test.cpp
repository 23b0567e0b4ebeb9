// The argument string the programs' entry point hands to WinMain.
#include <gtest/gtest.h>

#include "state/command_line.h"

TEST(CommandLine, TheTailFollowsTheProgramNameAndItsBlanks) {
    struct Case {
        const char *line, *tail;
    } cases[] = {
        {"\"D:\\SETUP.EXE\" D:\\", "D:\\"},
        {"\"C:\\Program files\\Quelt\\removeapp.exe\" /W:44 /S", "/W:44 /S"},
        {"SETUP.EXE   \"D:\\my setup\" ", "\"D:\\my setup\" "},  // quotes and trailing blanks stay
        {"D:\\SETUP.EXE", ""},
        {"\"D:\\SETUP.EXE\"", ""},
        {"\"D:\\SETUP.EXE\"x y", "y"},                   // the name runs to a blank outside quotes
        {"C:\\a\"b c\"d.exe arg", "arg"},                 // quotes inside the name
        {"C:\\Gr\xFC\xDF\x65\\SETUP.EXE D:\\", "D:\\"},   // bytes from 0x80 on belong to the name
        {"\"C:\\\x83\x5C\\SETUP.EXE\" \t D:\\", "D:\\"},  // a double-byte name, tabs among the blanks
        {"\"C:\\unclosed arg", ""},
        {"", ""},
    };
    for (const Case &c : cases) EXPECT_STREQ(commandTail(c.line), c.tail) << c.line;
    EXPECT_STREQ(commandTail(nullptr), "");
}
