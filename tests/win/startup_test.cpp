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

namespace {

// The medium's files (empty) in a temporary folder that is the current directory while a test runs.
class StartupOnThePlatform : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = "";
        GetTempPathA(sizeof temp, temp);
        folder = std::string(temp) + "quelt-startup-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        for (int row = 0; row < FIRST_PAYLOAD_ROW; ++row) {
            HANDLE file = CreateFileA((folder + "\\" + sourceName[row]).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            CloseHandle(file);
        }
        GetCurrentDirectoryA(sizeof before, before);
        ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
        GetFullPathNameA(".", sizeof full, full, nullptr);  // the folder as the platform spells it
        previousMode = SetErrorMode(0);
    }

    void TearDown() override {
        SetErrorMode(previousMode);
        SetCurrentDirectoryA(before);
        for (int row = 0; row < FIRST_PAYLOAD_ROW; ++row) DeleteFileA((folder + "\\" + sourceName[row]).c_str());
        RemoveDirectoryA(folder.c_str());
    }

    std::string folder;
    char before[MAX_PATH] = "";
    char full[MAX_PATH] = "";
    UINT previousMode = 0;
};

TEST_F(StartupOnThePlatform, TakesAnAbsoluteSourceDirHoldingTheMediumAndFailsCriticalErrorsQuietly) {
    std::string quoted = "\"" + folder + "\"  ";
    const char *arguments[] = {".", "", quoted.c_str()};
    for (const char *argument : arguments) {
        setup.sourceDir[0] = 0;
        SetErrorMode(0);
        ASSERT_TRUE(prepareSourceDir(argument)) << argument;
        EXPECT_STREQ(setup.sourceDir, full) << argument;
        EXPECT_TRUE(SetErrorMode(0) & SEM_FAILCRITICALERRORS) << argument;
    }
}

// ctest runs this also under code pages 932 and 936 (QUELT_EXPECTED_CODE_PAGE names the one the
// run was given): only there do lead bytes exist, so only there can a table left empty show.
TEST_F(StartupOnThePlatform, FillsTheLeadByteTableFromTheAnsiCodePage) {
    const char *expected = std::getenv("QUELT_EXPECTED_CODE_PAGE");
    if (expected) {
        ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)));
    }
    setLeadByteRanges(nullptr, 0);
    ASSERT_TRUE(prepareSourceDir("."));
    int leadBytes = 0;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const bool platform = IsDBCSLeadByte(static_cast<BYTE>(byte)) != 0;
        leadBytes += platform;
        EXPECT_EQ(isLeadByte(static_cast<unsigned char>(byte)), platform) << byte;
    }
    if (expected) {
        EXPECT_GT(leadBytes, 0) << "a double-byte code page without lead bytes";
    }
}

}  // namespace
