// The copy page and the copy step on the platform: the real page template,
// main-window timers, message boxes answered as a user would, files on disk.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "install/manifest.h"
#include "pages/page_frame_win.h"
#include "res/resource.h"
#include "shell/handlers.h"
#include "state/setup_state.h"

namespace {

// ---- files -----------------------------------------------------------------

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool isDirectory(const std::string &path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void removeTree(const std::string &dir) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = dir + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(path);
            } else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    SetFileAttributesA(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(dir.c_str());
}

// A file of the Windows build's generated folder, through Wine's Z: drive.
std::string genPath(const std::string &relative) {
    std::string path = std::string("Z:") + QUELT_GEN_DIR + "/" + relative;
    for (char &c : path)
        if (c == '/') c = '\\';
    return path;
}

// The product's medium file of a row: the copy step checks every row's bytes.
std::string mediumContent(int row) { return readFile(genPath(std::string("medium/") + sourceName[row])); }

std::string payloadBytes(int row) {
    std::string name = "FILE" + std::to_string(row);
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC resource = FindResourceA(module, name.c_str(), RT_RCDATA);
    if (!resource) return "";
    const char *bytes = static_cast<const char *>(LockResource(LoadResource(module, resource)));
    return std::string(bytes, SizeofResource(module, resource));
}

bool payloadBuiltIn() { return !payloadBytes(FIRST_PAYLOAD_ROW).empty(); }

// The sample product's file of an expanded row, as it was before packing.
std::string originalPath(int row) { return genPath(std::string("originals") + destinationPath[row]); }

// The expanded size an SZDD file announces in its header.
size_t announcedSize(const std::string &szdd) {
    if (szdd.size() < 14) return 0;
    const unsigned char *size = reinterpret_cast<const unsigned char *>(szdd.data() + 10);
    return size[0] | size[1] << 8 | size[2] << 16 | size_t(size[3]) << 24;
}

// ---- the user: message boxes and the Cancel button -------------------------

struct SeenBox {
    std::string caption;
    std::string text;
};

struct CopyRun {
    std::vector<SeenBox> boxes;
    std::vector<int> questionAnswers;  // IDYES / IDNO, in order; Error and warnings get OK
    std::vector<unsigned> closingSteps;  // step timers armed after the page, other than STEP_COPY_NEXT
    std::vector<std::string> copyLines;  // the page's line after each tick that placed a row
    std::vector<DWORD> tickTimes;  // when each tick arrived
    std::vector<DWORD> answerTimes;  // when each question was answered
    int ticks = 0;
    // Called before each tick with the index of the next row.
    std::function<void(int)> beforeTick;
    // Called when a question is up, before it is answered.
    std::function<void()> whileAsking;
};

CopyRun *currentRun = nullptr;
HWND answeredBox = nullptr;

BOOL CALLBACK findMessageBox(HWND window, LPARAM found) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::strcmp(className, "#32770") == 0 && IsWindowVisible(window) && GetDlgItem(window, 0xFFFF)) {
        *reinterpret_cast<HWND *>(found) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK findShortcutPage(HWND window, LPARAM found) {
    char className[16] = {};
    char button[16] = {};
    GetClassNameA(window, className, sizeof className);
    GetDlgItemTextA(window, IDOK, button, sizeof button);
    if (std::strcmp(className, "#32770") == 0 && IsWindowVisible(window) && std::strcmp(button, "Finnish") == 0) {
        *reinterpret_cast<HWND *>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// A thread timer: the message boxes' own loops dispatch it.
VOID CALLBACK answerMessageBox(HWND, UINT, UINT_PTR, DWORD) {
    // The tick after the last row opens the shortcut page inside itself; the
    // copy ends there, so the page is left at once (its own tests drive it).
    HWND shortcutPage = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findShortcutPage, reinterpret_cast<LPARAM>(&shortcutPage));
    if (shortcutPage) EndDialog(shortcutPage, 0);
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findMessageBox, reinterpret_cast<LPARAM>(&box));
    if (!box || box == answeredBox || !currentRun) return;
    answeredBox = box;
    char caption[100] = {};
    char text[MESSAGE_TEXT_SIZE + 100] = {};
    GetWindowTextA(box, caption, sizeof caption);
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    currentRun->boxes.push_back({caption, text});
    int button = IDOK;
    if (std::strcmp(caption, "Question") == 0) {
        if (currentRun->whileAsking) currentRun->whileAsking();
        size_t asked = 0;
        for (const SeenBox &seen : currentRun->boxes) asked += seen.caption == "Question";
        button = asked <= currentRun->questionAnswers.size() ? currentRun->questionAnswers[asked - 1] : IDNO;
        currentRun->answerTimes.push_back(GetTickCount());
    }
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

// The main window's part: the copy step's ticks, and every other step
// recorded and stopped instead of performed.
LRESULT CALLBACK testMainWindowProc(HWND window, UINT message, WPARAM first, LPARAM second) {
    if (message != WM_TIMER) return DefWindowProcA(window, message, first, second);
    if (first == STEP_COPY_NEXT && currentRun) {
        currentRun->ticks += 1;
        currentRun->tickTimes.push_back(GetTickCount());
        const int before = setup.copyIndex;
        if (currentRun->beforeTick) currentRun->beforeTick(before);
        copyNextFile();
        if (setup.copyIndex > before) {
            char line[COPY_LINE_SIZE] = {};
            GetDlgItemTextA(setup.copyPage, IDC_COPY_LINE, line, sizeof line);
            currentRun->copyLines.push_back(line);
        }
        return 0;
    }
    KillTimer(window, first);
    if (currentRun) currentRun->closingSteps.push_back(unsigned(first));
    return 0;
}

HWND testMainWindow() {
    static HWND window = nullptr;
    if (window) return window;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = testMainWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QueltCopyTestMain";
    RegisterClassA(&windowClass);
    window = CreateWindowExA(0, "QueltCopyTestMain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    return window;
}

void pumpFor(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(5);
    }
}

// Opens the copy page as the step sequencer does and lets the closing step
// (if any) arrive; then waits a little more to see that no tick follows.
void runCopyPage(CopyRun &run) {
    currentRun = &run;
    answeredBox = nullptr;
    setup.mainWindow = testMainWindow();
    const UINT_PTR answering = SetTimer(nullptr, 0, 20, answerMessageBox);
    showCopyPage(setup.mainWindow);
    pumpFor(400);
    KillTimer(nullptr, answering);
    currentRun = nullptr;
}

// ---- the periods the setup gives its timers ---------------------------------

// This module's import of SetTimer, pointed at a recorder that passes every
// call on to the platform: the period of a timer cannot be read back.
struct ArmedTimer {
    UINT_PTR id;
    UINT period;
    bool operator==(const ArmedTimer &other) const { return id == other.id && period == other.period; }
};
std::ostream &operator<<(std::ostream &out, const ArmedTimer &timer) {
    return out << "timer " << timer.id << " every " << timer.period << " ms";
}
std::vector<ArmedTimer> armedTimers;
using SetTimerFunction = UINT_PTR(WINAPI *)(HWND, UINT_PTR, UINT, TIMERPROC);
SetTimerFunction platformSetTimer = nullptr;

UINT_PTR WINAPI recordingSetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC proc) {
    if (window && window == setup.mainWindow) armedTimers.push_back({id, period});
    return platformSetTimer(window, id, period, proc);
}

bool pointSetTimerAt(void *from, void *to) {
    BYTE *base = reinterpret_cast<BYTE *>(GetModuleHandleA(nullptr));
    auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + reinterpret_cast<IMAGE_DOS_HEADER *>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY &directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto *imports = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + directory.VirtualAddress); imports->Name;
         ++imports) {
        for (auto *slot = reinterpret_cast<IMAGE_THUNK_DATA *>(base + imports->FirstThunk); slot->u1.Function; ++slot) {
            if (reinterpret_cast<void *>(slot->u1.Function) != from) continue;
            DWORD protection = 0;
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection);
            slot->u1.Function = reinterpret_cast<decltype(slot->u1.Function)>(to);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
            return true;
        }
    }
    return false;
}

bool recordTimers(bool on) {
    if (!platformSetTimer)
        platformSetTimer = reinterpret_cast<SetTimerFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetTimer")));
    armedTimers.clear();
    void *recorder = reinterpret_cast<void *>(recordingSetTimer);
    void *platform = reinterpret_cast<void *>(platformSetTimer);
    return on ? pointSetTimerAt(platform, recorder) : pointSetTimerAt(recorder, platform);
}

// ---- the fixture: a medium and an installation directory -------------------

class CopyStep : public ::testing::Test {
protected:
    std::string root, medium, install;

    void SetUp() override {
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        root = std::string(temp) + "quelt-copy-" + std::to_string(GetCurrentProcessId());
        removeTree(root);
        medium = root + "\\medium";
        install = root + "\\Quelt";
        CreateDirectoryA(root.c_str(), nullptr);
        CreateDirectoryA(medium.c_str(), nullptr);
        CreateDirectoryA(install.c_str(), nullptr);
        for (int row = 0; row < FIRST_PAYLOAD_ROW; ++row) writeFile(sourcePath(row), mediumContent(row));
        setup.instance = GetModuleHandleA(nullptr);
        static bool frameMade = false;
        if (!frameMade) createPageFrame();
        frameMade = true;
        std::strcpy(setup.sourceDir, medium.c_str());
        std::strcpy(setup.installDir, install.c_str());
    }
    void TearDown() override { removeTree(root); }

    void makeSubfolders() const {
        CreateDirectoryA((install + "\\pages").c_str(), nullptr);
        CreateDirectoryA((install + "\\audio").c_str(), nullptr);
    }
    std::string sourcePath(int row) const { return medium + "\\" + sourceName[row]; }
    std::string installedPath(int row) const { return install + destinationPath[row]; }
    int placedRows() const {
        int placed = 0;
        for (int row = 0; row < MANIFEST_ROWS; ++row) placed += exists(installedPath(row));
        return placed;
    }
    std::string failureText(const std::string &from, const std::string &to) const {
        return "Unable to copy a file:\nFrom=" + from + "\nTo=" + to + "\nProgram will exit";
    }
};

void pressCancel() { SendMessageA(GetDlgItem(setup.copyPage, IDCANCEL), BM_CLICK, 0, 0); }

}  // namespace

TEST_F(CopyStep, AMissingMediumFileIsReportedWithBothPathsAndEarlierRowsStay) {
    DeleteFileA(sourcePath(4).c_str());
    CopyRun run;
    runCopyPage(run);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "Error");
    EXPECT_EQ(run.boxes[0].text, failureText(sourcePath(4), installedPath(4)));
    EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_FAILED});
    EXPECT_EQ(setup.copyIndex, 4);
    EXPECT_EQ(setup.copyBusy, 0);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(readFile(installedPath(row)), mediumContent(row)) << row;
    EXPECT_EQ(placedRows(), 4);
    EXPECT_TRUE(isDirectory(install + "\\pages"));
    EXPECT_TRUE(isDirectory(install + "\\audio"));
    // The failing tick stopped the timer: nothing ticked after the report.
    EXPECT_EQ(run.ticks, 5);
    ASSERT_EQ(run.copyLines.size(), 4u);
    EXPECT_EQ(run.copyLines[0], "FROM: text01.tx_  TO: \\pages\\text01.tx_");
    EXPECT_EQ(run.copyLines[3], "FROM: text04.tx_  TO: \\pages\\text04.tx_");
}

TEST_F(CopyStep, AMissingPayloadResourceIsReportedWithAnEmptyToLine) {
    // A module without payload resources stands in for a program built without them.
    CopyRun run;
    run.beforeTick = [](int row) {
        setup.instance = GetModuleHandleA(row == FIRST_PAYLOAD_ROW ? "user32.dll" : nullptr);
    };
    runCopyPage(run);
    setup.instance = GetModuleHandleA(nullptr);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, failureText(sourcePath(FIRST_PAYLOAD_ROW), ""));
    EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_FAILED});
    EXPECT_EQ(placedRows(), FIRST_PAYLOAD_ROW);
    EXPECT_FALSE(exists(sourcePath(FIRST_PAYLOAD_ROW)));
}

TEST_F(CopyStep, CancelAnsweredYesRemovesExactlyThePlacedFiles) {
    writeFile(install + "\\notes-of-the-user.txt", "keep");
    CopyRun run;
    run.questionAnswers = {IDYES};
    run.beforeTick = [](int row) {
        if (row == 5 && !setup.cancelRequested) pressCancel();
    };
    runCopyPage(run);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "Question");
    EXPECT_EQ(run.boxes[0].text, "Are you sure you want to cancel the setup?\nAll installed files will be removed.");
    EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_CANCELLED});
    EXPECT_EQ(setup.copyIndex, 5);
    EXPECT_EQ(placedRows(), 0);
    EXPECT_TRUE(isDirectory(install + "\\pages"));
    EXPECT_TRUE(isDirectory(install + "\\audio"));
    EXPECT_EQ(readFile(install + "\\notes-of-the-user.txt"), "keep");
    for (int row = 0; row < FIRST_PAYLOAD_ROW; ++row) EXPECT_TRUE(exists(sourcePath(row))) << row;
}

TEST_F(CopyStep, CancelAnsweredNoGoesOnAndCancelAsksAgain) {
    CopyRun run;
    run.questionAnswers = {IDNO, IDYES};
    int pressedAt = -1;
    run.beforeTick = [&](int row) {
        if ((row == 2 || row == 6) && row != pressedAt) {
            pressCancel();
            pressedAt = row;
        }
    };
    int rowsWhenAsked[2] = {-1, -1};
    size_t ticksWhenAsked[2] = {0, 0};
    run.whileAsking = [&] {
        int asked = 0;
        for (const SeenBox &seen : run.boxes) asked += seen.caption == "Question";
        if (asked <= 2) {
            rowsWhenAsked[asked - 1] = setup.copyIndex;
            ticksWhenAsked[asked - 1] = run.tickTimes.size();
        }
    };
    ASSERT_TRUE(recordTimers(true));
    runCopyPage(run);
    const std::vector<ArmedTimer> armed = armedTimers;
    recordTimers(false);
    ASSERT_EQ(run.boxes.size(), 2u);
    EXPECT_EQ(rowsWhenAsked[0], 2);
    EXPECT_EQ(rowsWhenAsked[1], 6);
    // The copy ticks every 50 ms from the start; No re-arms it at 100 ms.
    const std::vector<ArmedTimer> periods = {
        {STEP_COPY_NEXT, 50}, {STEP_COPY_NEXT, 100}, {STEP_CANCELLED, 100}};
    EXPECT_EQ(armed, periods);
    // After No the n-th tick comes no sooner than n periods of 100 ms after the
    // answer (a timer never fires early; a late tick may be followed by a
    // shorter gap). The ticks placed rows 2 to 5; the fifth asked again.
    ASSERT_EQ(ticksWhenAsked[1] - ticksWhenAsked[0], 5u);
    ASSERT_EQ(run.answerTimes.size(), 2u);
    for (size_t n = 1; n <= 5; ++n)
        EXPECT_GE(run.tickTimes[ticksWhenAsked[0] + n - 1] - run.answerTimes[0], n * 100 - 10) << "tick " << n;
    // After No the copy went on from the first row not yet placed.
    ASSERT_GE(run.copyLines.size(), 3u);
    EXPECT_EQ(run.copyLines[2], "FROM: text03.tx_  TO: \\pages\\text03.tx_");
    EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_CANCELLED});
    EXPECT_EQ(placedRows(), 0);
}

// Files that the clean-up cannot delete are named in one warning.
TEST_F(CopyStep, FilesThatCannotBeRemovedAreNamedInOneWarning) {
    CopyRun run;
    run.questionAnswers = {IDYES};
    run.beforeTick = [](int row) {
        if (row == 6 && !setup.cancelRequested) pressCancel();
    };
    run.whileAsking = [this] {
        SetFileAttributesA(installedPath(1).c_str(), FILE_ATTRIBUTE_READONLY);
        SetFileAttributesA(installedPath(4).c_str(), FILE_ATTRIBUTE_READONLY);
        DeleteFileA(installedPath(2).c_str());  // gone already: nothing to report
    };
    runCopyPage(run);
    ASSERT_EQ(run.boxes.size(), 2u);
    EXPECT_EQ(run.boxes[1].caption, "Setup canceled");
    EXPECT_EQ(run.boxes[1].text,
              "These installed files could not be removed:\n" + installedPath(1) + "\n" + installedPath(4));
    EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_CANCELLED});
    EXPECT_TRUE(exists(installedPath(1)));
    EXPECT_TRUE(exists(installedPath(4)));
    EXPECT_EQ(placedRows(), 2);
}

// The report of a path longer than the message buffer is cut inside
// the paths and keeps its last line.
TEST_F(CopyStep, AReportOfOverlongPathsFitsTheMessageBuffer) {
    std::string longDir = "C:\\" + std::string(PATH_SIZE - 4, 'd');
    std::strcpy(setup.sourceDir, longDir.c_str());
    CopyRun run;
    runCopyPage(run);
    ASSERT_EQ(run.boxes.size(), 1u);
    const std::string &text = run.boxes[0].text;
    EXPECT_LT(text.size(), size_t(MESSAGE_TEXT_SIZE));
    EXPECT_EQ(text.rfind("Unable to copy a file:\nFrom=C:\\ddd", 0), 0u);
    EXPECT_NE(text.find("\nTo=" + installedPath(0) + "\nProgram will exit"), std::string::npos);
    EXPECT_EQ(std::string(setup.messageText), text);
    EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_FAILED});
}

// ---- with the payload built in ---------------------------------------------

TEST_F(CopyStep, AFullCopyPlacesAll24RowsAndLeavesTwoPayloadFilesOnTheMedium) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    writeFile(sourcePath(12), "an older index.da_ that the resource replaces");
    for (int pass = 0; pass < 2; ++pass) {  // the second pass installs over the first
        SCOPED_TRACE(pass == 0 ? "first install" : "second install");
        if (pass == 1)
            for (int row = 0; row < MANIFEST_ROWS; ++row) writeFile(installedPath(row), "stale");
        CopyRun run;
        runCopyPage(run);
        EXPECT_TRUE(run.boxes.empty());
        EXPECT_TRUE(run.closingSteps.empty());
        EXPECT_EQ(setup.copyIndex, MANIFEST_ROWS);
        // 24 rows and the tick that ends the page; the timer stopped with it.
        EXPECT_EQ(run.ticks, MANIFEST_ROWS + 1);
        ASSERT_EQ(run.copyLines.size(), size_t(MANIFEST_ROWS));
        EXPECT_EQ(run.copyLines.back(), "FROM: playmp3.dl_  TO: \\playmp3.dll");
        EXPECT_EQ(setup.progressBar.count.fillRight, setup.progressBar.count.barWidth);
        EXPECT_EQ(setup.progressBar.barBrush, nullptr);  // released
        for (int row = 0; row < FIRST_PAYLOAD_ROW; ++row)
            EXPECT_EQ(readFile(installedPath(row)), mediumContent(row)) << row;
        for (int row = FIRST_PAYLOAD_ROW; row < FIRST_EXPANDED_ROW; ++row) {
            EXPECT_EQ(readFile(installedPath(row)), payloadBytes(row)) << row;
            EXPECT_EQ(readFile(sourcePath(row)), payloadBytes(row)) << row;
        }
        for (int row = FIRST_EXPANDED_ROW; row < MANIFEST_ROWS; ++row) {
            const std::string installed = readFile(installedPath(row));
            EXPECT_EQ(installed.size(), announcedSize(payloadBytes(row))) << row;
            EXPECT_EQ(installed, readFile(originalPath(row))) << row;
            EXPECT_FALSE(exists(sourcePath(row))) << row;
        }
    }
}

TEST_F(CopyStep, CancelAfterTheLastRowAsksInsteadOfFinishing) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    CopyRun run;
    run.questionAnswers = {IDYES};
    run.beforeTick = [](int row) {
        if (row == MANIFEST_ROWS && !setup.cancelRequested) pressCancel();
    };
    runCopyPage(run);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_CANCELLED});
    EXPECT_EQ(placedRows(), 0);
}

// Files in a folder, by name (the temporary directories of the tests).
std::vector<std::string> filesIn(const std::string &dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// A medium that cannot be written takes the payload files into a folder of
// the setup's own in the temporary directory, which goes with its files
// however the copy ends: completed, failed at a later row, or cancelled.
TEST_F(CopyStep, AMediumThatCannotBeWrittenUsesAnOwnTemporaryFolderThatGoesWhenTheCopyEnds) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    enum Ending { Completed, Failed, Cancelled };
    for (Ending ending : {Completed, Failed, Cancelled}) {
        SCOPED_TRACE(ending == Completed ? "completed" : ending == Failed ? "failed" : "cancelled");
        // A directory of the same name makes each payload file impossible to create on the medium.
        for (int row = FIRST_PAYLOAD_ROW; row < MANIFEST_ROWS; ++row)
            CreateDirectoryA(sourcePath(row).c_str(), nullptr);
        const std::string temp = root + "\\temp";
        CreateDirectoryA(temp.c_str(), nullptr);
        // Another program's file of a payload name in the shared temporary directory.
        writeFile(temp + "\\" + sourceName[12], "another program's file");
        if (ending == Failed) CreateDirectoryA(installedPath(14).c_str(), nullptr);  // row 14 cannot take its name
        char previousTmp[MAX_PATH] = {};
        GetEnvironmentVariableA("TMP", previousTmp, sizeof previousTmp);
        SetEnvironmentVariableA("TMP", temp.c_str());
        std::vector<std::string> ownFolder;
        CopyRun run;
        run.questionAnswers = {IDYES};
        run.beforeTick = [&](int row) {
            if (row == 13) ownFolder = filesIn(temp);
            if (ending == Cancelled && row == 16 && !setup.cancelRequested) pressCancel();
        };
        runCopyPage(run);
        SetEnvironmentVariableA("TMP", previousTmp[0] ? previousTmp : nullptr);
        // While the copy ran, the payload files lay in a folder of their own.
        ASSERT_EQ(ownFolder.size(), 2u);
        const std::string folder = temp + "\\" + (ownFolder[0] == sourceName[12] ? ownFolder[1] : ownFolder[0]);
        EXPECT_EQ(folder.rfind(temp + "\\QueltSetup.", 0), 0u) << folder;
        EXPECT_EQ(filesIn(temp), std::vector<std::string>{sourceName[12]});
        EXPECT_EQ(readFile(temp + "\\" + sourceName[12]), "another program's file");
        if (ending == Completed) {
            EXPECT_TRUE(run.boxes.empty());
            EXPECT_EQ(placedRows(), MANIFEST_ROWS);
            for (int row = FIRST_PAYLOAD_ROW; row < MANIFEST_ROWS; ++row)
                EXPECT_EQ(readFile(installedPath(row)), readFile(originalPath(row))) << row;
        } else if (ending == Failed) {
            ASSERT_EQ(run.boxes.size(), 1u);
            EXPECT_EQ(run.boxes[0].text, failureText(folder + "\\" + sourceName[14], installedPath(14)));
            EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_FAILED});
            EXPECT_TRUE(isDirectory(installedPath(14)));
            RemoveDirectoryA(installedPath(14).c_str());
        } else {
            EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_CANCELLED});
            EXPECT_EQ(placedRows(), 0);
        }
        for (int row = FIRST_PAYLOAD_ROW; row < MANIFEST_ROWS; ++row) RemoveDirectoryA(sourcePath(row).c_str());
        removeTree(temp);
        for (int row = 0; row < MANIFEST_ROWS; ++row) DeleteFileA(installedPath(row).c_str());
    }
}

// No temporary file of the copy step is left in the installation.
bool noTemporaryFiles(const std::string &install) {
    for (const char *folder : {"", "\\pages", "\\audio"})
        for (const std::string &name : filesIn(install + folder))
            if (name.rfind("~qs", 0) == 0) return false;
    return true;
}

// A medium file that is not what the product ships fails at its row: the
// report names it, nothing of it lies under the row's name, an earlier
// installation's file of that name keeps its bytes and the rows before stay.
TEST_F(CopyStep, ADamagedMediumFileFailsAtItsRowAndLeavesTheEarlierFile) {
    struct Case {
        const char *what;
        std::function<std::string(const std::string &)> damage;
    };
    const Case cases[] = {
        {"emptied", [](const std::string &) { return std::string(); }},
        {"truncated", [](const std::string &bytes) { return bytes.substr(0, bytes.size() / 2); }},
        {"randomised",
         [](const std::string &bytes) {
             std::string random = bytes;
             unsigned seed = 12345;
             for (char &c : random) c = char((seed = seed * 1103515245u + 12345u) >> 16);
             return random;
         }},
        {"one byte changed",
         [](const std::string &bytes) {
             std::string changed = bytes;
             changed[changed.size() / 2] ^= 0x20;
             return changed;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makeSubfolders();
        writeFile(sourcePath(4), c.damage(mediumContent(4)));
        writeFile(installedPath(4), "the earlier installation's page");
        CopyRun run;
        runCopyPage(run);
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].text, failureText(sourcePath(4), installedPath(4)));
        EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_FAILED});
        EXPECT_EQ(readFile(installedPath(4)), "the earlier installation's page");
        for (int row = 0; row < 4; ++row) EXPECT_EQ(readFile(installedPath(row)), mediumContent(row)) << row;
        EXPECT_EQ(placedRows(), 5);  // rows 0 to 3 and the earlier file
        EXPECT_TRUE(noTemporaryFiles(install));
        writeFile(sourcePath(4), readFile(genPath(std::string("medium/") + sourceName[4])));
        for (int row = 0; row < MANIFEST_ROWS; ++row) DeleteFileA(installedPath(row).c_str());
    }
}

// A program of an earlier installation that is running holds its file open
// without sharing: the row is reported, the old file stays as it was, and no
// file of another name appears beside it.
TEST_F(CopyStep, AnEarlierFileHeldOpenIsReportedAndKeptUntouched) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    writeFile(installedPath(16), "the earlier program");
    HANDLE held = CreateFileA(installedPath(16).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CopyRun run;
    runCopyPage(run);
    CloseHandle(held);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, failureText(sourcePath(16), installedPath(16)));
    EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_FAILED});
    EXPECT_EQ(readFile(installedPath(16)), "the earlier program");
    EXPECT_EQ(setup.copyIndex, 16);
    EXPECT_TRUE(noTemporaryFiles(install));
    EXPECT_FALSE(exists(install + "\\quelt.ex_"));
    EXPECT_FALSE(exists(sourcePath(16)));  // the expanded payload's file goes as before
}

// Cancelled over an earlier installation: the rows this run placed go, the
// rows it had not reached keep their earlier bytes.
TEST_F(CopyStep, CancelOverAnEarlierInstallationRemovesOnlyThisRunsRows) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    makeSubfolders();
    for (int row = 0; row < MANIFEST_ROWS; ++row) writeFile(installedPath(row), "earlier " + std::to_string(row));
    CopyRun run;
    run.questionAnswers = {IDYES};
    run.beforeTick = [](int row) {
        if (row == 14 && !setup.cancelRequested) pressCancel();
    };
    runCopyPage(run);
    EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_CANCELLED});
    ASSERT_EQ(setup.copyIndex, 14);
    for (int row = 0; row < 14; ++row) EXPECT_FALSE(exists(installedPath(row))) << row;
    for (int row = 14; row < MANIFEST_ROWS; ++row)
        EXPECT_EQ(readFile(installedPath(row)), "earlier " + std::to_string(row)) << row;
    EXPECT_TRUE(noTemporaryFiles(install));
}

// Paths past the 128 characters of the LZ open record: the expansion works
// over file handles, so a deep installation directory takes every row.
TEST_F(CopyStep, AnInstallationDirectoryOf200CharactersTakesEveryRow) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    std::string deep = install + "\\" + std::string(90, 'd');
    CreateDirectoryA(deep.c_str(), nullptr);
    deep += "\\" + std::string(200 - deep.size() - 1, 'e');
    ASSERT_EQ(deep.size(), 200u);
    ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr));
    std::strcpy(setup.installDir, deep.c_str());
    install = deep;
    CopyRun run;
    runCopyPage(run);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(setup.copyIndex, MANIFEST_ROWS);
    for (int row = FIRST_EXPANDED_ROW; row < MANIFEST_ROWS; ++row)
        EXPECT_EQ(readFile(installedPath(row)), readFile(originalPath(row))) << row;
    install = root + "\\Quelt";
}

// A failed expansion (a directory standing where the file goes): the report
// names both paths, the payload file is gone from the medium, no later row is placed.
TEST_F(CopyStep, AnExpansionThatFailsIsReportedAndEndsTheCopy) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    // A directory stands where the first expanded row's file goes.
    CreateDirectoryA((install + "\\pages").c_str(), nullptr);
    CreateDirectoryA(installedPath(FIRST_EXPANDED_ROW).c_str(), nullptr);
    CopyRun run;
    runCopyPage(run);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "Error");
    EXPECT_EQ(run.boxes[0].text, failureText(sourcePath(FIRST_EXPANDED_ROW), installedPath(FIRST_EXPANDED_ROW)));
    EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_FAILED});
    EXPECT_EQ(setup.copyIndex, FIRST_EXPANDED_ROW);
    EXPECT_FALSE(exists(sourcePath(FIRST_EXPANDED_ROW))) << "the payload file written for the row is gone";
    EXPECT_TRUE(isDirectory(installedPath(FIRST_EXPANDED_ROW)));
    // The platform's fallback name (the last character replaced by "_") is not left behind.
    EXPECT_FALSE(exists(install + "\\pages\\index.da_"));
    for (int row = FIRST_EXPANDED_ROW + 1; row < MANIFEST_ROWS; ++row) EXPECT_FALSE(exists(installedPath(row))) << row;
    EXPECT_EQ(run.ticks, FIRST_EXPANDED_ROW + 1);
}
