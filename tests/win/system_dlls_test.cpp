// The loader's table against the real system: every DLL comes from the
// system directory, every function of the table is there, and a call through
// the table reaches it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "state/system_dlls_win.h"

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
