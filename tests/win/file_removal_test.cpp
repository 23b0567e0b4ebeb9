// A file measured and deleted through one handle: a file in use is never
// removed unmeasured, a file that changed while it was held stays, and only
// the recorded bytes go. Both ways: through the handle (NT) and the 95
// family's rename to an unforeseeable name.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "install/crc32.h"
#include "install/file_removal_win.h"
#include "test_files.h"

namespace {

using test_files::exists;
using test_files::readFile;
using test_files::writeFile;

uint32_t crcOf(const std::string &bytes) { return crc32Update(CRC32_START, bytes.data(), bytes.size()); }

// The files of the folder besides "." and "..".
int entriesIn(const std::string &folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
        const std::string name = found.cFileName;
        count += name != "." && name != "..";
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

class MeasuredRemoval : public ::testing::TestWithParam<bool> {
protected:
    std::string folder, path;
    const std::string placed = "the bytes the setup placed";

    void SetUp() override {
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        folder = std::string(temp) + "quelt-removal-" + std::to_string(GetCurrentProcessId()) + (GetParam() ? "-95" : "-nt");
        CreateDirectoryA(folder.c_str(), nullptr);
        path = folder + "\\quelt.cfg";
        writeFile(path, placed);
    }
    void TearDown() override {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
        RemoveDirectoryA(folder.c_str());
    }
    FileRemoval remove(const std::string &bytes) {
        return removeMeasuredFile(path.c_str(), uint32_t(bytes.size()), crcOf(bytes), GetParam());
    }
};

}  // namespace

TEST_P(MeasuredRemoval, OnlyTheRecordedBytesGo) {
    EXPECT_EQ(remove("other bytes"), FILE_CHANGED);
    EXPECT_EQ(readFile(path), placed);
    EXPECT_EQ(remove(placed.substr(0, placed.size() - 1)), FILE_CHANGED);
    EXPECT_EQ(readFile(path), placed);
    EXPECT_EQ(entriesIn(folder), 1) << "nothing is left under another name";
    EXPECT_EQ(remove(placed), FILE_REMOVED);
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(remove(placed), FILE_REMOVED) << "a file gone already counts as removed";
    EXPECT_EQ(entriesIn(folder), 0);
}

TEST_P(MeasuredRemoval, AReadOnlyFileGoesAndOneThatStaysKeepsTheAttribute) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(remove("other bytes"), FILE_CHANGED);
    EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(remove(placed), FILE_REMOVED);
    EXPECT_FALSE(exists(path));
}

// A holder (an indexer, a scanner, the user's editor) has the file open while
// the uninstaller looks: it is not removed, unmeasured or otherwise. It then
// writes the user's change and lets go before the next try (the Retry): the
// changed file is measured through the deleting handle and stays.
TEST_P(MeasuredRemoval, AHolderThatLetsGoAfterAChangeKeepsTheChangedFile) {
    for (DWORD sharing : {DWORD(0), DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)}) {
        SCOPED_TRACE(sharing ? "holder shares everything" : "holder shares nothing");
        writeFile(path, placed);
        HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        EXPECT_EQ(remove(placed), FILE_NOT_REMOVED);
        EXPECT_TRUE(exists(path));
        const std::string edited = "edited by the user";
        DWORD written = 0;
        SetFilePointer(holder, 0, nullptr, FILE_BEGIN);
        ASSERT_TRUE(WriteFile(holder, edited.data(), DWORD(edited.size()), &written, nullptr));
        SetEndOfFile(holder);
        CloseHandle(holder);
        EXPECT_EQ(remove(placed), FILE_CHANGED);
        EXPECT_EQ(readFile(path), edited);
        EXPECT_EQ(entriesIn(folder), 1);
    }
}

// Bytes of the recorded size that are not the recorded ones (an edit in
// place, a patch) are the CRC-32's to tell apart: the file stays unchanged.
TEST_P(MeasuredRemoval, OtherBytesOfTheRecordedSizeStay) {
    for (size_t at : {size_t(0), placed.size() / 2, placed.size() - 1}) {
        std::string edited = placed;
        edited[at] = char(edited[at] ^ 0x20);
        writeFile(path, edited);
        EXPECT_EQ(remove(placed), FILE_CHANGED) << "byte " << at;
        EXPECT_EQ(readFile(path), edited) << "byte " << at;
        EXPECT_EQ(entriesIn(folder), 1) << "nothing is left under another name";
    }
}

INSTANTIATE_TEST_SUITE_P(ThroughTheHandleAndOnThe95Family, MeasuredRemoval, ::testing::Values(false, true));
