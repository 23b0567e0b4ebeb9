// The loader's table against the real system: every DLL comes from the
// system directory, also with copies planted beside the program and the
// search left unrestricted as on the older systems, every function of the
// table is there, and a call through the table reaches it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "state/system_dlls_win.h"
#include "state/system_format.h"

#include <cstring>

namespace {

std::string readWhole(const std::string &path) {
    std::string bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

bool writeWhole(const std::string &path, const std::string &bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return whole;
}

// A path of the build tree (a Unix path) as the programs under Wine see it.
std::string buildPath(const char *unixPath) {
    std::string path = std::string("Z:") + unixPath;
    for (char &c : path)
        if (c == '/') c = '\\';
    return path;
}

// The names the probe's loader loads and Wine's start-up does not: KERNEL32
// and ADVAPI32 are in every process before its first instruction, and
// msvcrt is imported by Wine's own core DLLs (a planted one would stop the
// start itself; the end-to-end sweep leaves it out beside the programs too).
const char *const plantedNames[] = {"uxtheme", "msimg32", "comctl32", "lz32", "ole32", "shell32"};

}  // namespace

// The probe starts as the three programs start, beside a planted copy of
// each DLL of the table that Wine would take from the program's folder first
// (WINEDLLOVERRIDES name=n,b). Once with the search restriction, once with
// the test switch that answers SetDefaultDllDirectories as missing, as the
// 95 family, NT 4, 2000 and XP answer: a load by bare name is then caught.
static void runProbeBesidePlantedCopies() {
    const std::string probe = readWhole(buildPath(QUELT_LOADER_PROBE));
    const std::string planted = readWhole(buildPath(QUELT_PLANTED_DLL));
    ASSERT_FALSE(probe.empty()) << QUELT_LOADER_PROBE;
    ASSERT_FALSE(planted.empty()) << QUELT_PLANTED_DLL;
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    for (const char *missing : {"", "SetDefaultDllDirectories"}) {
        SCOPED_TRACE(std::string("missing: ") + missing);
        const std::string folder = std::string(temp) + "quelt-probe-" + std::to_string(GetCurrentProcessId()) + "-" +
                                   std::to_string(GetTickCount());
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        std::string image = probe;
        const size_t marker = image.find(LOADER_SWITCH_MARKER);
        ASSERT_NE(marker, std::string::npos);
        ASSERT_EQ(image.find(LOADER_SWITCH_MARKER, marker + 1), std::string::npos);
        image.replace(marker + sizeof LOADER_SWITCH_MARKER - 1, strlen(missing), missing);
        const std::string exe = folder + "\\probe.exe";
        ASSERT_TRUE(writeWhole(exe, image));
        std::vector<std::string> made = {exe};
        std::string overrides;
        for (const char *name : plantedNames) {
            made.push_back(folder + "\\" + name + ".dll");
            ASSERT_TRUE(writeWhole(made.back(), planted));
            overrides += std::string(overrides.empty() ? "" : ",") + name;
        }
        // The probe's environment: this one with the overrides.
        char old[4096] = "";
        GetEnvironmentVariableA("WINEDLLOVERRIDES", old, sizeof old);
        const std::string own = std::string(old) + (old[0] ? ";" : "") + overrides + "=n,b";
        SetEnvironmentVariableA("WINEDLLOVERRIDES", own.c_str());
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        std::string line = "\"" + exe + "\"";
        const BOOL started = CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                            folder.c_str(), &startup, &process);
        SetEnvironmentVariableA("WINEDLLOVERRIDES", old[0] ? old : nullptr);
        ASSERT_TRUE(started) << GetLastError();
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 99;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        EXPECT_EQ(code, 0u) << "1 + the DLL of the table that came from elsewhere";
        for (const char *name : plantedNames) {
            const std::string marker = folder + "\\" + name + ".dll.loaded";
            EXPECT_EQ(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES) << marker;
            DeleteFileA(marker.c_str());
        }
        for (const std::string &path : made) DeleteFileA(path.c_str());
        RemoveDirectoryA(folder.c_str());
    }
}

// In this process, then in the probe beside planted copies.
TEST(SystemDlls, EveryDllIsTheOneInTheSystemDirectory) {
    char system[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
    for (int dll = 0; dll < SYSTEM_DLL_COUNT; ++dll) {
        const HMODULE module = systemDllModule(static_cast<SystemDll>(dll));
        ASSERT_NE(module, nullptr) << dll;
        char path[MAX_PATH];
        ASSERT_GT(GetModuleFileNameA(module, path, MAX_PATH), 0u);
        std::string folder(path);
        folder.resize(folder.rfind('\\'));
        EXPECT_EQ(lstrcmpiA(folder.c_str(), system), 0) << path;
        EXPECT_EQ(systemDllModule(static_cast<SystemDll>(dll)), module) << "loaded once";
    }
    EXPECT_EQ(systemDllModule(SYSTEM_DLL_COUNT), nullptr);
    runProbeBesidePlantedCopies();
}

TEST(SystemDlls, EveryFunctionOfTheTableIsFound) {
    // A name spelled wrong would make its row fail on every system.
    for (int slot = 0; slot < SYSTEM_FUNCTION_COUNT; ++slot) EXPECT_NE(findSystemFunction(slot), nullptr) << slot;
    EXPECT_EQ(findSystemFunction(SYSTEM_FUNCTION_COUNT), nullptr);
}

static int formatted(char *dest, size_t count, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int written = systemFormat(dest, count, format, args);
    va_end(args);
    return written;
}

TEST(SystemDlls, CallsThroughTheTableReachTheFunctions) {
    // The first call goes through the stand-in, the second straight to the function.
    for (int round = 0; round < 2; ++round) {
        char text[16] = "old";
        EXPECT_EQ(formatted(text, sizeof text, "%s-%u", "row", 12u), 6);
        EXPECT_STREQ(text, "row-12");
        EXPECT_EQ(formatted(text, 4, "%s", "longer"), -1) << "a cut is reported";
        HIMAGELIST images = systemDll::ImageList_Create(16, 16, ILC_MASK, 1, 0);
        ASSERT_NE(images, nullptr);
        EXPECT_EQ(systemDll::ImageList_ReplaceIcon(images, -1, LoadIconA(nullptr, IDI_APPLICATION)), 0);
    }
}
