// The copy step's texts built from paths: the failure report keeps its last
// line within its buffer, and the list of unremoved files ends cleanly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install/copy_step.h"
#include "install/payload_folder.h"
#include "state/constants.h"
#include "state/link_check.h"
#include "state/text.h"

namespace {

// A buffer with guard bytes after the part the helper is given.
struct Guarded {
    // The helpers are told only MESSAGE_TEXT_SIZE, so the 16 bytes behind it change only if one of
    // them writes past its limit.
    char bytes[MESSAGE_TEXT_SIZE + 16];
    // The fill leaves no terminator anywhere, so a test that appends must first copy a string in.
    Guarded() { std::memset(bytes, '#', sizeof bytes); }
    bool guardIntact() const {
        for (size_t i = MESSAGE_TEXT_SIZE; i < sizeof bytes; ++i)
            if (bytes[i] != '#') return false;
        return true;
    }
};

}  // namespace

TEST(CopyFailureReport, NamesBothPathsInTheFixedWording) {
    Guarded text;
    formatCopyFailure(text.bytes, MESSAGE_TEXT_SIZE, "C:\\setup\\text05.tx_", "C:\\Quelt\\pages\\text05.tx_");
    EXPECT_STREQ(text.bytes,
                 "Unable to copy a file:\nFrom=C:\\setup\\text05.tx_\nTo=C:\\Quelt\\pages\\text05.tx_\nProgram will exit");
    formatCopyFailure(text.bytes, MESSAGE_TEXT_SIZE, "D:\\FILE10", "");
    EXPECT_STREQ(text.bytes, "Unable to copy a file:\nFrom=D:\\FILE10\nTo=\nProgram will exit");
}

TEST(CopyFailureReport, LongPathsAreCutAndTheLastLineStays) {
    const std::string longest(COPY_PATH_SIZE - 1, 'f');  // the largest path buffer, full
    const std::string shortPath = "C:\\Quelt\\quelt.exe";
    struct Case {
        std::string from, to;
        size_t fromKept, toKept;
    };
    // What both paths may share once the terminator and the 50 characters of fixed wording are
    // taken off, so MESSAGE_TEXT_SIZE - 51.
    const size_t room = MESSAGE_TEXT_SIZE - 1 - std::strlen("Unable to copy a file:\nFrom=\nTo=\nProgram will exit");
    // A path that fits keeps its full length and the other gets the rest: the 18 characters of
    // shortPath leave room - 18. When both are too long each gets half, and an odd character goes
    // to the second, so 101 would split into 50 and 51.
    const Case cases[] = {
        {longest, shortPath, room - shortPath.size(), shortPath.size()},
        {shortPath, longest, shortPath.size(), room - shortPath.size()},
        {longest, longest, room / 2, room - room / 2},
        {std::string(room - 10, 'a'), std::string(10, 'b'), room - 10, 10},  // exactly full
    };
    for (const Case &c : cases) {
        Guarded text;
        formatCopyFailure(text.bytes, MESSAGE_TEXT_SIZE, c.from.c_str(), c.to.c_str());
        EXPECT_TRUE(text.guardIntact());
        // substr stops at the end of the string, so the long cases test a cut only while
        // COPY_PATH_SIZE - 1 exceeds the length kept.
        const std::string expected = "Unable to copy a file:\nFrom=" + c.from.substr(0, c.fromKept) +
                                     "\nTo=" + c.to.substr(0, c.toKept) + "\nProgram will exit";
        EXPECT_EQ(std::string(text.bytes), expected);
        EXPECT_LE(std::strlen(text.bytes), size_t(MESSAGE_TEXT_SIZE - 1));
    }
    // A buffer too small for even the wording is cut and terminated.
    char tiny[8];
    // Eight bytes hold seven characters of the wording and the terminator.
    formatCopyFailure(tiny, sizeof tiny, "a", "b");
    EXPECT_STREQ(tiny, "Unable ");
}

// Each entry costs its length plus one for the line break in front: 5 for the heading, then twice
// 11, makes 27. The 40-character path would need 68 where 63 fit, so the end marker takes its
// place. After that the list is closed, although "x" would still fit.
TEST(UnremovedFiles, EachPathOnItsOwnLineUntilTheBufferIsFull) {
    char list[64] = {};
    std::strcpy(list, "Left:");
    EXPECT_TRUE(listUnremovedFile(list, sizeof list, "C:\\Q\\a.dll"));
    EXPECT_TRUE(listUnremovedFile(list, sizeof list, "C:\\Q\\b.dll"));
    EXPECT_STREQ(list, "Left:\nC:\\Q\\a.dll\nC:\\Q\\b.dll");
    // 27 characters used; a 40-character path does not fit: the list ends.
    EXPECT_FALSE(listUnremovedFile(list, sizeof list, "C:\\Quelt\\a-name-that-is-far-too-long.dat"));
    EXPECT_STREQ(list, "Left:\nC:\\Q\\a.dll\nC:\\Q\\b.dll\n...");
    // A later short path is not appended after the end marker.
    EXPECT_FALSE(listUnremovedFile(list, sizeof list, "x"));
    EXPECT_STREQ(list, "Left:\nC:\\Q\\a.dll\nC:\\Q\\b.dll\n...");
}

TEST(UnremovedFiles, FillsTheMessageBufferWithoutPassingIt) {
    Guarded text;
    std::strcpy(text.bytes, UNREMOVED_FILES_HEADING);
    const std::string path = "C:\\" + std::string(190, 'p');
    // Counts the calls that returned true, that is, the paths really added.
    int listed = 0;
    // Each row takes 194 characters, 193 of path and a line break. The 24 rows must overflow the
    // buffer, or no end marker is written and the check of the last four characters fails; a much
    // larger MESSAGE_TEXT_SIZE needs more rows.
    for (int row = 0; row < 24; ++row) listed += listUnremovedFile(text.bytes, MESSAGE_TEXT_SIZE, path.c_str());
    EXPECT_TRUE(text.guardIntact());
    const size_t heading = std::strlen(UNREMOVED_FILES_HEADING);
    // The 4 is the room for the end marker, which has to stay free after every path added.
    EXPECT_EQ(listed, int((MESSAGE_TEXT_SIZE - 1 - 4 - heading) / (path.size() + 1)));
    const std::string whole = text.bytes;
    EXPECT_EQ(whole.substr(whole.size() - 4), "\n...");
    EXPECT_LT(whole.size(), size_t(MESSAGE_TEXT_SIZE));
}

// Both numbers must be plain decimals without leading zeros, the prefix must match in letter case,
// and nothing may follow. Only the first number is handed back, and it must fit 32 bits, so
// 4294967295 is the last one accepted.
TEST(PayloadFolderName, OnlyTheSetupsExactFormNamesAProcess) {
    struct Case {
        const char *name;
        bool ours;
        uint32_t pid;
    };
    const Case cases[] = {
        {"QueltSetup.1234.0", true, 1234},
        {"QueltSetup.4294967295.17", true, 4294967295u},
        {"QueltSetup.4294967296.0", false, 0},  // no process id of that size
        {"QueltSetup.12.", false, 0},
        {"QueltSetup..0", false, 0},
        {"QueltSetup.12", false, 0},
        {"QueltSetup.012.0", false, 0},
        {"QueltSetup.12.00", false, 0},
        {"QueltSetup.12.0.old", false, 0},
        {"QueltSetup.12.0 ", false, 0},
        {"queltsetup.12.0", false, 0},
        {"QueltSetup.-1.0", false, 0},
        {"Other.12.0", false, 0},
    };
    for (const Case &c : cases) {
        uint32_t pid = 0;
        EXPECT_EQ(payloadFolderProcess(c.name, &pid), c.ours) << c.name;
        // For a refused name only the return value is checked, so callers should not rely on pid
        // then.
        if (c.ours) {
            EXPECT_EQ(pid, c.pid) << c.name;
        }
    }
}

TEST(ResolvedPath, AnEntryResolvedAnywhereButItsOwnPlaceIsALink) {
    struct Case {
        const char *resolved, *folder, *name;
        bool inPlace;
    };
    const Case cases[] = {
        {"\\\\?\\C:\\Quelt\\quelt.exe", "\\\\?\\C:\\Quelt", "quelt.exe", true},
        {"\\\\?\\C:\\Quelt\\QUELT.EXE", "\\\\?\\C:\\Quelt", "quelt.exe", true},  // the case of its letters
        {"C:\\Quelt\\pages", "\\\\?\\C:\\Quelt", "pages", true},
        {"\\\\?\\C:\\quelt.exe", "\\\\?\\C:\\", "quelt.exe", true},  // a folder that is a drive root
        {"\\\\?\\UNC\\server\\share\\Quelt\\quelt.cfg", "\\\\?\\UNC\\server\\share\\Quelt", "quelt.cfg", true},
        // a link to a file elsewhere, beside it, or to a folder outside
        {"\\\\?\\C:\\windows\\system32\\victim.dll", "\\\\?\\C:\\Quelt", "runlib0.dll", false},
        {"\\\\?\\C:\\Quelt\\quelt.cfg", "\\\\?\\C:\\Quelt", "quelt.exe", false},
        {"\\\\?\\C:\\Users\\me\\Documents", "\\\\?\\C:\\Quelt", "pages", false},
        {"\\\\?\\C:\\Quelt\\pages\\text01.tx_", "\\\\?\\C:\\Quelt", "pages", false},
        {"\\\\?\\C:\\Quelt2\\quelt.exe", "\\\\?\\C:\\Quelt", "quelt.exe", false},
        {"\\\\?\\UNC\\C:\\Quelt\\quelt.exe", "\\\\?\\C:\\Quelt", "quelt.exe", false},
        {"\\\\?\\C:\\Quelt\\quelt.exe", "", "quelt.exe", false},
    };
    // The message prints only the resolved path, which the first and last rows have in common.
    for (const Case &c : cases) EXPECT_EQ(resolvesInPlace(c.resolved, c.folder, c.name), c.inPlace) << c.resolved;
}
