// The loader's table against the real system: every DLL comes from the
// system directory, also with copies planted beside the program and the
// search left unrestricted as on the older systems, every function of the
// table is there, and a call through the table reaches it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "state/system_dlls_win.h"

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

// Every DLL of the table but KERNEL32 and ADVAPI32, which are in every
// process before its first instruction: the copies planted beside the probe.
std::vector<std::string> plantedFiles() {
    const char *const files[] = {
#define TABLE_FILE(id, file) file,
        SYSTEM_DLLS(TABLE_FILE)
#undef TABLE_FILE
    };
    std::vector<std::string> planted;
    for (const char *file : files)
        if (lstrcmpiA(file, "kernel32.dll") != 0 && lstrcmpiA(file, "advapi32.dll") != 0) planted.push_back(file);
    return planted;
}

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
        for (const std::string &file : plantedFiles()) {
            made.push_back(folder + "\\" + file);
            ASSERT_TRUE(writeWhole(made.back(), planted));
            overrides += (overrides.empty() ? "" : ",") + file.substr(0, file.size() - 4);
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
        for (const std::string &file : plantedFiles()) {
            const std::string marker = folder + "\\" + file + ".loaded";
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

TEST(SystemDlls, CallsThroughTheTableReachTheFunctions) {
    // The first call goes through the stand-in, the second straight to the function.
    for (int round = 0; round < 2; ++round) {
        char windows[MAX_PATH] = "", shell[MAX_PATH] = "";
        ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
        ASSERT_TRUE(systemDll::SHGetSpecialFolderPathA(nullptr, shell, CSIDL_WINDOWS, FALSE));
        EXPECT_EQ(lstrcmpiA(shell, windows), 0) << shell;
        HIMAGELIST images = systemDll::ImageList_Create(16, 16, ILC_MASK, 1, 0);
        ASSERT_NE(images, nullptr);
        EXPECT_EQ(systemDll::ImageList_ReplaceIcon(images, -1, LoadIconA(nullptr, IDI_APPLICATION)), 0);
    }
}
