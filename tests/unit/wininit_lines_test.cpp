// Where the uninstaller inserts its restart lines into WININIT.INI: the
// [rename] header at a line start, in either case, never read past the bytes read.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "uninstaller/wininit_lines.h"

// Each text sits in a heap block of exactly its length, without a NUL: a
// comparison past its end is a fault the address sanitizer reports.
static ptrdiff_t bodyOf(const char *text) {
    const size_t length = strlen(text);
    std::unique_ptr<char[]> exact(new char[length ? length : 1]);
    memcpy(exact.get(), text, length);
    return renameSectionBody(exact.get(), length);
}

TEST(WininitLines, TheRenameSectionIsFoundAtALineStartWithinTheBytesRead) {
    struct Case {
        const char *content;
        ptrdiff_t body;
    } cases[] = {
        {"", -1},
        {"[rename]", 8},
        {"[rename]\r\nNUL=C:\\A\r\n", 10},
        {"[RENAME]\r\n", 10},
        {"[Rename]  ; kept\r\nX=Y\r\n", 18},
        {"[boot]\r\nA=B\r\n[rename]\r\n", 23},
        {"; [rename]\r\n", -1},       // not at a line start
        {"x[rename]\r\n", -1},
        {"[renam", -1},               // a header cut by the end of the file
        {"[boot]\r\n[ren", -1},       // a short last line: fewer than 8 bytes left
        {"[boot]\r\n\n", -1},
        {"[boot]\n[rename", -1},
        {"[renamed]\r\n", -1},
    };
    for (const Case &c : cases) EXPECT_EQ(bodyOf(c.content), c.body) << c.content;
    EXPECT_EQ(renameSectionBody(nullptr, 4), -1);
}

TEST(WininitLines, AFileThatFillsTheBufferIsNotReadPastItsEnd) {
    // The uninstaller reads at most 65,534 bytes; a last line of 3 bytes
    // was compared over 8 once.
    const size_t length = 65534;
    std::unique_ptr<char[]> content(new char[length]);
    memset(content.get(), 'a', length);
    content[length - 4] = '\n';
    memcpy(content.get() + length - 3, "[re", 3);
    EXPECT_EQ(renameSectionBody(content.get(), length), -1);
    memcpy(content.get() + length - 12, "\n[rename]\r\n", 11);
    EXPECT_EQ(renameSectionBody(content.get(), length), static_cast<ptrdiff_t>(length - 1));
}
