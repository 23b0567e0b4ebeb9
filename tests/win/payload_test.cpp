// The payload resources and the sample product on the real platform: every
// FILE resource expands with the LZ functions to its original, and the
// product's libraries, picture and programs work as what they claim to be.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "install/crc32.h"
#include "install/manifest.h"

// The sample's own files and programs: a vendor's product folder brings its own.
#define SKIP_UNLESS_SAMPLE_PRODUCT()                                                              \
    if (!QUELT_SAMPLE_PRODUCT) GTEST_SKIP() << "checks the sample product's own files; this build " \
                                               "installs a vendor's product folder"

namespace {

using Bytes = std::vector<uint8_t>;

// A file of the Windows build's generated folder, through Wine's Z: drive.
std::string genPath(const std::string &relative) {
    std::string path = std::string("Z:") + QUELT_GEN_DIR + "/" + relative;
    for (char &c : path)
        if (c == '/') c = '\\';
    return path;
}

Bytes readFile(const std::string &path) {
    Bytes bytes;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

bool writeFile(const std::string &path, const void *data, size_t size) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool whole = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && whole;
}

std::string tempFile() {
    char dir[MAX_PATH], path[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    GetTempFileNameA(dir, "qpl", 0, path);
    return path;
}

// What a row's packed form expands to: the plain page for the two pages that
// are installed packed, else the file as installed.
std::string originalOf(int row) {
    if (!rowIsExpanded(row)) {
        std::string name = sourceName[row];
        name.back() = 't';
        return genPath("plain/" + name);
    }
    return genPath(std::string("originals") + destinationPath[row]);
}

// An exported function under its real type (FARPROC is a different one).
template <typename Function> Function exported(HMODULE module, const char *name) {
    return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

uint32_t read32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

TEST(PayloadResources, EveryRowExpandsWithTheLzFunctionsToItsOriginal) {
    for (int row = FIRST_PAYLOAD_ROW; row < MANIFEST_ROWS; ++row) {
        SCOPED_TRACE(sourceName[row]);
        char name[RESOURCE_NAME_SIZE];
        ASSERT_TRUE(manifestResourceName(name, sizeof name, row));
        HRSRC found = FindResourceA(nullptr, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
        ASSERT_NE(found, nullptr);
        const DWORD size = SizeofResource(nullptr, found);
        const uint8_t *data = static_cast<const uint8_t *>(LockResource(LoadResource(nullptr, found)));
        ASSERT_NE(data, nullptr);

        const Bytes packed = readFile(genPath(std::string("payload/") + sourceName[row]));
        ASSERT_EQ(size, packed.size());
        EXPECT_TRUE(std::equal(packed.begin(), packed.end(), data));

        const Bytes original = readFile(originalOf(row));
        ASSERT_FALSE(original.empty());
        ASSERT_GE(size, 14u);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(data), 8), std::string("SZDD\x88\xF0\x27\x33", 8));
        EXPECT_EQ(data[8], 'A');
        const std::string installed = destinationPath[row];
        EXPECT_EQ(data[9], rowIsExpanded(row) ? installed.back() : 't');
        EXPECT_EQ(read32(data + 10), original.size());

        const std::string from = tempFile(), to = tempFile();
        ASSERT_TRUE(writeFile(from, data, size));
        OFSTRUCT fromInfo = {}, toInfo = {};
        const INT source = LZOpenFileA(const_cast<char *>(from.c_str()), &fromInfo, OF_READ);
        const INT dest = LZOpenFileA(const_cast<char *>(to.c_str()), &toInfo, OF_CREATE);
        ASSERT_GE(source, 0);
        ASSERT_GE(dest, 0);
        EXPECT_EQ(LZCopy(source, dest), static_cast<LONG>(original.size()));
        LZClose(source);
        LZClose(dest);
        EXPECT_TRUE(readFile(to) == original);
        DeleteFileA(from.c_str());
        DeleteFileA(to.c_str());
    }
}

// The CRC-32 of the setup's check, computed bit by bit: apart from the
// table-driven function the setup and the build's generator share.
uint32_t bitwiseCrc32(const Bytes &bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// The table compiled into the setup describes the product's files as built:
// this catches a stale build or a table that the shared function got wrong;
// that an installation places exactly these bytes, the copy step's tests show.
TEST(PlacedBytes, TheCompiledTableDescribesTheBuiltFiles) {
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        SCOPED_TRACE(destinationPath[row]);
        const Bytes file = readFile(genPath(std::string("originals") + destinationPath[row]));
        ASSERT_EQ(file.size(), placedBytes[row].size);
        EXPECT_EQ(bitwiseCrc32(file), placedBytes[row].crc32);
    }
}

TEST(SampleProduct, LibrariesLoadAndAnswerThroughTheirExports) {
    SKIP_UNLESS_SAMPLE_PRODUCT();
    HMODULE runlib = LoadLibraryA(genPath("originals/runlib0.dll").c_str());
    ASSERT_NE(runlib, nullptr);
    auto version = exported<int (*)()>(runlib, "runlibVersion");
    auto finger = exported<int (*)(int)>(runlib, "runlibFingerOfKey");
    ASSERT_NE(version, nullptr);
    ASSERT_NE(finger, nullptr);
    EXPECT_EQ(version(), 0x0100);
    EXPECT_EQ(finger('f'), 3);
    EXPECT_EQ(finger('J'), 5);
    EXPECT_EQ(finger('\t'), -1);
    FreeLibrary(runlib);

    // The player's frame reader walks the theme music from frame to frame to its exact end.
    HMODULE player = LoadLibraryA(genPath("originals/playmp3.dll").c_str());
    ASSERT_NE(player, nullptr);
    auto frameSize = exported<int (*)(const unsigned char *)>(player, "playMp3FrameSize");
    ASSERT_NE(frameSize, nullptr);
    ASSERT_NE(GetProcAddress(player, "playMp3Version"), nullptr);
    const Bytes music = readFile(genPath("originals/audio/theme.mp3"));
    ASSERT_EQ(music.size(), 168584u);
    size_t at = 0;
    int frames = 0;
    while (at + 4 <= music.size()) {
        const int size = frameSize(&music[at]);
        ASSERT_TRUE(size == 417 || size == 418) << "at " << at;
        at += size;
        ++frames;
    }
    EXPECT_EQ(at, music.size());
    EXPECT_EQ(frames, 404);
    FreeLibrary(player);
}

TEST(SampleProduct, KeyboardMapLoadsAsABitmapFile) {
    SKIP_UNLESS_SAMPLE_PRODUCT();
    HANDLE image = LoadImageA(nullptr, genPath("originals/quelt.kbm").c_str(), IMAGE_BITMAP, 0, 0,
                              LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(image, nullptr);
    DIBSECTION section = {};
    ASSERT_EQ(GetObjectA(image, sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmWidth, 620);
    EXPECT_EQ(section.dsBm.bmHeight, 300);
    EXPECT_EQ(section.dsBmih.biBitCount, 8);
    DeleteObject(image);
}

TEST(SampleProduct, ProgramsArePe32GuiProgramsAndLibrariesAreDlls) {
    SKIP_UNLESS_SAMPLE_PRODUCT();
    struct Case {
        int row;
        bool library;
    };
    const Case cases[] = {{16, false}, {19, false}, {15, true}, {23, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(destinationPath[c.row]);
        const Bytes file = readFile(genPath(std::string("originals") + destinationPath[c.row]));
        ASSERT_EQ(file.size(), placedBytes[c.row].size);
        const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(file.data());
        ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
        ASSERT_LT(static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS32), file.size());
        const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS32 *>(file.data() + dos->e_lfanew);
        EXPECT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
        EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
        EXPECT_EQ(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
        if (!c.library) {
            EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
        }
        EXPECT_EQ((nt->FileHeader.Characteristics & IMAGE_FILE_DLL) != 0, c.library);
    }
}

struct WindowSearch {
    DWORD processId;
    const char *className;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM param) {
    auto *search = reinterpret_cast<WindowSearch *>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    if (owner == search->processId && lstrcmpA(className, search->className) == 0 && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Polls for a visible top-level window of the process with that class.
HWND waitForWindow(DWORD processId, const char *className) {
    for (int i = 0; i < 200; ++i) {
        WindowSearch search = {processId, className, nullptr};
        EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(50);
    }
    return nullptr;
}

// Starts one of the product's programs, finds its window, checks its text,
// closes it with `closeMessage` and expects a clean exit.
void runProgram(const char *name, const char *className, const char *title, const char *text, UINT closeMessage,
                WPARAM closeParam) {
    std::string command = "\"" + genPath(std::string("originals/") + name) + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    HWND window = waitForWindow(process.dwProcessId, className);
    EXPECT_NE(window, nullptr);
    if (window) {
        char caption[100] = "";
        GetWindowTextA(window, caption, sizeof caption);
        EXPECT_STREQ(caption, title);
        if (text) {
            char message[300] = "";
            GetDlgItemTextA(window, 0xFFFF, message, sizeof message);
            EXPECT_NE(std::string(message).find(text), std::string::npos) << message;
        }
        PostMessageA(window, closeMessage, closeParam, 0);
    }
    const bool ended = WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended);
    if (!ended) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    DWORD code = 99;
    GetExitCodeProcess(process.hProcess, &code);
    if (ended) {
        EXPECT_EQ(code, 0u);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

TEST(SampleProduct, ProgramShowsItsWindowAndEndsWhenClosed) {
    SKIP_UNLESS_SAMPLE_PRODUCT();
    runProgram("quelt.exe", "Quelt", "Quelt", nullptr, WM_CLOSE, 0);
}

TEST(SampleProduct, UninstallerWithoutAnInstallationSaysSoAndRemovesNothing) {
    SKIP_UNLESS_SAMPLE_PRODUCT();
    // The product's registry entries are shared with the registration tests: take turns.
    HANDLE turn = CreateMutexA(nullptr, FALSE, "quelt-tests-product-entries");
    WaitForSingleObject(turn, INFINITE);
    runProgram("removeapp.exe", "#32770", "Remove " DESCRIBED_NAME,
               DESCRIBED_NAME " is not installed on this computer.", WM_COMMAND, IDOK);
    ReleaseMutex(turn);
    CloseHandle(turn);
}

}  // namespace
