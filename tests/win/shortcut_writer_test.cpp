// The shortcut writer on the real shell link object: files written into a
// temporary folder and read back through IShellLinkA.
#include <gtest/gtest.h>

#include <windows.h>

#include <objidl.h>
#include <shlobj.h>

#include <string>

#include "install/copy_step_win.h"
#include "install/run_journal_win.h"
#include "install/shortcut_table.h"
#include "install/shortcut_writer_win.h"

namespace {

struct LinkContents {
    bool loaded;
    std::string target, description;
};

LinkContents readLink(const std::string &linkPath) {
    LinkContents contents = {false, "", ""};
    CoInitialize(nullptr);
    IShellLinkA *link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void **>(&link)))) {
        IPersistFile *file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
            WCHAR wide[MAX_PATH];
            MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH);
            if (SUCCEEDED(file->Load(wide, STGM_READ))) {
                char text[MAX_PATH] = "";
                WIN32_FIND_DATAA found;
                link->GetPath(text, sizeof text, &found, SLGP_RAWPATH);
                contents.target = text;
                text[0] = 0;
                link->GetDescription(text, sizeof text);
                contents.description = text;
                contents.loaded = true;
            }
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return contents;
}

bool fileExists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// COM is uninitialised on this thread when a fresh initialisation is the first one.
bool comIsUninitialised() {
    HRESULT result = CoInitialize(nullptr);
    if (SUCCEEDED(result)) CoUninitialize();
    return result == S_OK;
}

class ShortcutWriter : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        folder = std::string(temp) + "quelt-links-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        removeJournal();  // this process's own key
    }
    void TearDown() override {
        removeJournal();
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::string path = folder + "\\" + found.cFileName;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    if (found.cFileName[0] != '.') RemoveDirectoryA(path.c_str());
                } else {
                    DeleteFileA(path.c_str());
                }
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(folder.c_str());
    }
};

}  // namespace

TEST_F(ShortcutWriter, ThreeCallsInARowEachLeaveOneLinkAndNoComState) {
    const struct {
        const char *link, *target, *description;
    } rows[] = {
        {"\\Quelt.lnk", "C:\\Program files\\Quelt\\quelt.exe", "Quelt"},
        {"\\Uninstall.lnk", "C:\\Program files\\Quelt\\removeapp.exe", "Uninstall"},
        {"\\Readme.lnk", "C:\\Program files\\Quelt\\Notes.wri", "Readme"},
    };
    ASSERT_TRUE(comIsUninitialised());
    for (const auto &row : rows) {
        std::string linkPath = folder + row.link;
        // The targets need not exist: the path is stored as given.
        EXPECT_EQ(writeShortcut(row.target, linkPath.c_str(), row.description), S_OK);
        EXPECT_TRUE(comIsUninitialised()) << "COM is released again after " << row.link;
        LinkContents contents = readLink(linkPath);
        ASSERT_TRUE(contents.loaded) << linkPath;
        EXPECT_EQ(contents.target, row.target);
        EXPECT_EQ(contents.description, row.description);
    }
}

TEST_F(ShortcutWriter, ALinkInAMissingFolderIsNotWrittenAndSaveFailureIsReturned) {
    std::string linkPath = folder + "\\missing\\Quelt.lnk";
    HRESULT status = writeShortcut("C:\\Quelt\\quelt.exe", linkPath.c_str(), "Quelt");
    EXPECT_TRUE(FAILED(status)) << std::hex << status;
    EXPECT_FALSE(fileExists(linkPath));
    EXPECT_TRUE(comIsUninitialised());
}

TEST_F(ShortcutWriter, LinkPathsOfMaxPathCharactersOrMoreAreRefused) {
    // A sub-folder of 200 characters, and link names that bring the whole
    // path to 259 characters (the longest that fits) and beyond.
    ASSERT_LT(folder.size(), 190u) << "the temporary folder is too deep for this test";
    std::string sub = folder + "\\" + std::string(199 - folder.size(), 's');
    ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    auto linkOfLength = [&](size_t length) { return sub + "\\" + std::string(length - sub.size() - 5, 'q') + ".lnk"; };
    std::string fits = linkOfLength(259);
    ASSERT_EQ(fits.size(), 259u);
    EXPECT_EQ(writeShortcut("C:\\Quelt\\quelt.exe", fits.c_str(), "Quelt"), S_OK);
    EXPECT_TRUE(readLink(fits).loaded);
    DeleteFileA(fits.c_str());

    for (size_t length : {260, 261, 700}) {
        std::string tooLong = linkOfLength(length);
        HRESULT status = writeShortcut("C:\\Quelt\\quelt.exe", tooLong.c_str(), "Quelt");
        EXPECT_EQ(status, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)) << length;
        EXPECT_TRUE(comIsUninitialised());
    }
    // Nothing was saved, under the long names or under cut ones.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((sub + "\\*.lnk").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    RemoveDirectoryA(sub.c_str());
}

TEST_F(ShortcutWriter, AThreadInitialisedForAnotherApartmentKeepsItsInitialisation) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    std::string linkPath = folder + "\\Quelt.lnk";
    writeShortcut("C:\\Quelt\\quelt.exe", linkPath.c_str(), "Quelt");
    // Still initialised as before: a further initialisation only counts up.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_TRUE(comIsUninitialised());
}

namespace {
uint32_t nextSpareNonce;
uint32_t countingSpareNonce() { return nextSpareNonce++; }

std::string readAll(const std::string &path) {
    std::string bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(none)";
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void writeAll(const std::string &path, const std::string &bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}
}  // namespace

// Each link goes in under a spare name of its folder and is renamed into
// place: whatever stands at a spare name the writer tries (another file, a
// folder) stays as it was and the next name is tried; a file at the link's
// own name is replaced whole; no spare file is left.
TEST_F(ShortcutWriter, ALinkIsPlacedUnderASpareNameThatNothingStoodAtAndRenamedIntoPlace) {
    uint32_t (*const platformNonce)() = spareNonceSource;
    spareNonceSource = countingSpareNonce;
    nextSpareNonce = 0x200;
    const std::string quelt = folder + shortcutRows[0].linkName;
    const std::string takenFile = folder + "\\~qs16000200.tmp", takenFolder = folder + "\\~qs16000201.tmp";
    writeAll(takenFile, "another program's file");
    ASSERT_TRUE(CreateDirectoryA(takenFolder.c_str(), nullptr));
    writeAll(quelt, "an earlier file at the link's name");

    EXPECT_EQ(placeShortcut(0, folder.c_str(), "C:\\Quelt\\quelt.exe"), SHORTCUT_PLACED);
    EXPECT_EQ(readAll(takenFile), "another program's file");
    EXPECT_TRUE(GetFileAttributesA(takenFolder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    LinkContents contents = readLink(quelt);
    ASSERT_TRUE(contents.loaded);
    EXPECT_EQ(contents.target, "C:\\Quelt\\quelt.exe");
    EXPECT_EQ(contents.description, shortcutRows[0].description);
    EXPECT_FALSE(fileExists(folder + "\\~qs16000202.tmp")) << "the spare name it took is gone with the rename";
    EXPECT_EQ(nextSpareNonce, 0x203u) << "two names were passed over";
    // The journal names the spare file it made, and neither name it passed over, so that a run
    // ended before the rename leaves no file the next run does not remove.
    ASSERT_EQ(journalLength(), 1);
    EXPECT_EQ(int(journalEntryAt(0).kind), int(JOURNAL_TEMPORARY));
    EXPECT_STRCASEEQ(journalEntryAt(0).path, (folder + "\\~qs16000202.tmp").c_str());

    // The other two, into a folder that is not there: failed, nothing left.
    for (int link = 1; link < SHORTCUT_COUNT; ++link)
        EXPECT_EQ(placeShortcut(link, (folder + "\\missing").c_str(), "C:\\Quelt\\x"), SHORTCUT_FAILED);
    EXPECT_EQ(placeShortcut(SHORTCUT_COUNT, folder.c_str(), "C:\\Quelt\\x"), SHORTCUT_FAILED);
    RemoveDirectoryA(takenFolder.c_str());
    spareNonceSource = platformNonce;
}

TEST(ShortcutWriterStatus, AFailedConversionIsAFailureEvenWithoutAnErrorCode) {
    const struct {
        DWORD lastError;
        HRESULT status;
    } cases[] = {
        {ERROR_SUCCESS, E_FAIL},
        {ERROR_INSUFFICIENT_BUFFER, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)},
        {ERROR_NO_UNICODE_TRANSLATION, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)},
    };
    for (const auto &c : cases) {
        HRESULT status = failedCallStatus(c.lastError);
        EXPECT_TRUE(FAILED(status)) << c.lastError;
        EXPECT_EQ(status, c.status) << c.lastError;
    }
}
