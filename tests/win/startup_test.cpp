// Start-up on the platform: the error mode, the lead-byte table from the code
// page and a source directory made absolute, over a medium in a temporary folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "install/manifest.h"
#include "shell/startup_win.h"
#include "state/lead_bytes.h"
#include "state/setup_state.h"

TEST(StartupOnThePlatform, TakesTheCodePageAndAnAbsoluteSourceDirHoldingTheMedium) {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + "quelt-startup-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    for (int row = 0; row < FIRST_PAYLOAD_ROW; ++row) {
        HANDLE file = CreateFileA((folder + "\\" + sourceName[row]).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    char before[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof before, before);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    char full[MAX_PATH] = "";
    GetFullPathNameA(".", sizeof full, full, nullptr);  // the folder as the platform spells it

    // The table must come from start-up itself, not from an earlier test.
    setLeadByteRanges(nullptr, 0);
    UINT previousMode = SetErrorMode(0);
    std::string quoted = "\"" + folder + "\"  ";
    const char *arguments[] = {".", "", quoted.c_str()};
    for (const char *argument : arguments) {
        setup.sourceDir[0] = 0;
        SetErrorMode(0);
        ASSERT_TRUE(prepareSourceDir(argument)) << argument;
        EXPECT_STREQ(setup.sourceDir, full) << argument;
        EXPECT_TRUE(SetErrorMode(0) & SEM_FAILCRITICALERRORS) << argument;
    }
    SetErrorMode(previousMode);
    // Under a single-byte code page both sides are false for every byte; the
    // test runs again under code pages 932 and 936 (QUELT_CODE_PAGE names the
    // one expected), where a table left empty differs from the platform.
    if (const char *codePage = getenv("QUELT_CODE_PAGE")) {
        EXPECT_EQ(GetACP(), static_cast<UINT>(atoi(codePage)));
        EXPECT_TRUE(IsDBCSLeadByte(0x81));
    }
    for (unsigned byte = 0; byte < 256; ++byte)
        EXPECT_EQ(isLeadByte(static_cast<unsigned char>(byte)), IsDBCSLeadByte(static_cast<BYTE>(byte)) != 0)
            << byte;

    SetCurrentDirectoryA(before);
    for (int row = 0; row < FIRST_PAYLOAD_ROW; ++row) DeleteFileA((folder + "\\" + sourceName[row]).c_str());
    RemoveDirectoryA(folder.c_str());
}
