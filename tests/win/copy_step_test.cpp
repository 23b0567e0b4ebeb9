// The copy page and the copy step on the platform: the real page template,
// main-window timers, message boxes answered as a user would, files on disk.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "dialog_finder.h"
#include "test_files.h"
#include "install/run_journal_win.h"
#include "install/copy_step_win.h"
#include "install/crc32.h"
#include "install/manifest.h"
#include "install/shortcut_table.h"
#include "install/shortcut_writer_win.h"
#include "install/run_journal.h"
#include "pages/page_frame_win.h"
#include "res/resource.h"
#include "shell/handlers.h"
#include "state/setup_state.h"

namespace {

// Every test process of this executable journals under a key of its own: the
// product's key is the uninstaller tests' to plant, and an uninstaller beside
// a test that runs the copy would otherwise find an ended setup there.
const bool journalOfThisProcess = [] {
    static std::string key = "SOFTWARE\\Quelt setup journal process " + std::to_string(GetCurrentProcessId());
    journalKeyPath = key.c_str();
    return true;
}();

// ---- files -----------------------------------------------------------------

using test_files::exists;
using test_files::readFile;
using test_files::writeFile;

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
    bool shortcutPageOpened = false;  // the copy ended by opening the next page
    bool copyTimerLeft = false;       // STEP_COPY_NEXT still armed once everything had ended
    // Called before each tick with the index of the next row.
    std::function<void(int)> beforeTick;
    // Called when a question is up, before it is answered.
    std::function<void()> whileAsking;
};

CopyRun *currentRun = nullptr;
HWND answeredBox = nullptr;

HWND findShortcutPage() {
    return findDialog([](HWND dialog) {
        char button[16] = {};
        GetDlgItemTextA(dialog, IDOK, button, sizeof button);
        return std::strcmp(button, "Finnish") == 0;
    });
}

// A thread timer: the message boxes' own loops dispatch it.
VOID CALLBACK answerMessageBox(HWND, UINT, UINT_PTR, DWORD) {
    // The tick after the last row opens the shortcut page inside itself; the
    // copy ends there, so the page is left at once (its own tests drive it).
    if (HWND shortcutPage = findShortcutPage()) {
        EndDialog(shortcutPage, 0);
        if (currentRun) currentRun->shortcutPageOpened = true;
    }
    HWND box = findMessageBox();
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

// Dispatches messages until done says so (or a minute has passed, which a
// test then sees as the state it waited for not being reached).
void pumpUntil(const std::function<bool()> &done) {
    const DWORD start = GetTickCount();
    MSG message;
    while (!done() && GetTickCount() - start < 60000) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Opens the copy page as the step sequencer does and waits until the run has
// ended: its closing step has arrived, or the copy opened the next page. That
// the copy timer is not left armed then is read from the timer itself.
void runCopyPage(CopyRun &run) {
    currentRun = &run;
    answeredBox = nullptr;
    setup.mainWindow = testMainWindow();
    const UINT_PTR answering = SetTimer(nullptr, 0, 20, answerMessageBox);
    showCopyPage(setup.mainWindow);
    pumpUntil([&] { return !run.closingSteps.empty() || run.shortcutPageOpened; });
    KillTimer(nullptr, answering);
    run.copyTimerLeft = KillTimer(setup.mainWindow, STEP_COPY_NEXT) != FALSE;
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

uint32_t (*const platformNonce)() = spareNonceSource;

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

// No spare file of the copy step (temporary or backup) is in the installation.
bool noSpareFiles(const std::string &install) {
    for (const char *folder : {"", "\\pages", "\\audio"})
        for (const std::string &name : filesIn(install + folder))
            if (name.rfind("~qs", 0) == 0) return false;
    return true;
}

bool isReadOnly(const std::string &path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

class CopyStep : public ::testing::Test {
protected:
    std::string root, medium, install;
    HANDLE turn = nullptr;

    void SetUp() override {
        // A run of the copy touches the machine's product entries and journal,
        // which the uninstaller and registration tests beside it read: take turns.
        turn = CreateMutexA(nullptr, FALSE, "quelt-tests-product-entries");
        WaitForSingleObject(turn, INFINITE);
        // The journal of this test process, apart from those of tests beside it.
        static std::string journalKey = "SOFTWARE\\Quelt setup journal test " + std::to_string(GetCurrentProcessId());
        journalKeyPath = journalKey.c_str();
        removeJournal();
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
        setup.madeFolders = 0;
        setup.madeParents = 0;
        spareNonceSource = platformNonce;
    }
    void TearDown() override {
        removeTree(root);
        removeJournal();
        ReleaseMutex(turn);
        CloseHandle(turn);
    }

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

    // An earlier installation whose files differ from the new ones, row 14's
    // read-only, beside a file of the user's.
    static std::string earlierContent(int row) { return "earlier " + std::to_string(row); }
    void makeEarlierInstallation() const {
        makeSubfolders();
        writeFile(install + "\\notes-of-the-user.txt", "keep");
        for (int row = 0; row < MANIFEST_ROWS; ++row) writeFile(installedPath(row), earlierContent(row));
        SetFileAttributesA(installedPath(14).c_str(), FILE_ATTRIBUTE_READONLY);
    }
    // The earlier installation is back byte for byte with its attributes, no
    // spare file is left, and the folder and the user's file stay.
    void expectEarlierInstallationBack() const {
        for (int row = 0; row < MANIFEST_ROWS; ++row) {
            EXPECT_EQ(readFile(installedPath(row)), earlierContent(row)) << row;
            EXPECT_EQ(isReadOnly(installedPath(row)), row == 14) << row;
        }
        EXPECT_TRUE(noSpareFiles(install));
        EXPECT_TRUE(isDirectory(install + "\\pages"));
        EXPECT_EQ(readFile(install + "\\notes-of-the-user.txt"), "keep");
    }
};

void pressCancel() { SendMessageA(GetDlgItem(setup.copyPage, IDCANCEL), BM_CLICK, 0, 0); }

// A run whose user presses Cancel before the tick of row (-1: never) and
// confirms the question.
CopyRun cancelledAt(int row) {
    CopyRun run;
    run.questionAnswers = {IDYES};
    run.beforeTick = [row](int next) {
        if (next == row && !setup.cancelRequested) pressCancel();
    };
    return run;
}

}  // namespace

TEST_F(CopyStep, AMissingMediumFileIsReportedWithBothPathsAndTheRunIsTakenBack) {
    DeleteFileA(sourcePath(4).c_str());
    CopyRun run;
    runCopyPage(run);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "Error");
    EXPECT_EQ(run.boxes[0].text, failureText(sourcePath(4), installedPath(4)));
    EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_FAILED});
    EXPECT_EQ(setup.copyIndex, 4);
    EXPECT_EQ(setup.copyBusy, 0);
    // The four rows placed and the two subfolders this run made are gone
    // again; the installation directory was there before the run and stays.
    EXPECT_EQ(placedRows(), 0);
    EXPECT_FALSE(exists(install + "\\pages"));
    EXPECT_FALSE(exists(install + "\\audio"));
    EXPECT_TRUE(isDirectory(install));
    EXPECT_TRUE(noSpareFiles(install));
    // The failing tick stopped the timer: nothing ticked after the report.
    EXPECT_EQ(run.ticks, 5);
    EXPECT_FALSE(run.copyTimerLeft);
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
    EXPECT_EQ(placedRows(), 0);
    EXPECT_FALSE(exists(sourcePath(FIRST_PAYLOAD_ROW)));
}

TEST_F(CopyStep, CancelAnsweredYesRemovesExactlyThePlacedFilesAndTheFoldersTheRunMade) {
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
    EXPECT_FALSE(exists(install + "\\pages"));
    EXPECT_FALSE(exists(install + "\\audio"));
    EXPECT_EQ(filesIn(install), std::vector<std::string>{"notes-of-the-user.txt"});
    EXPECT_EQ(readFile(install + "\\notes-of-the-user.txt"), "keep");
    EXPECT_FALSE(run.copyTimerLeft);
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

// Files that the clean-up cannot delete (held open by another program) are
// named in one warning; a read-only one is removed like any other.
TEST_F(CopyStep, FilesThatCannotBeRemovedAreNamedInOneWarning) {
    CopyRun run;
    run.questionAnswers = {IDYES};
    run.beforeTick = [](int row) {
        if (row == 6 && !setup.cancelRequested) pressCancel();
    };
    std::vector<HANDLE> held;
    run.whileAsking = [&] {
        for (int row : {1, 4})
            held.push_back(CreateFileA(installedPath(row).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        SetFileAttributesA(installedPath(3).c_str(), FILE_ATTRIBUTE_READONLY);
        DeleteFileA(installedPath(2).c_str());  // gone already: nothing to report
    };
    runCopyPage(run);
    for (HANDLE file : held) CloseHandle(file);
    ASSERT_EQ(run.boxes.size(), 2u);
    EXPECT_EQ(run.boxes[1].caption, "Setup canceled");
    // The roll-back undoes the journal from its end: the later row comes first.
    EXPECT_EQ(run.boxes[1].text,
              "These installed files could not be removed:\n" + installedPath(4) + "\n" + installedPath(1));
    EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_CANCELLED});
    EXPECT_TRUE(exists(installedPath(1)));
    EXPECT_TRUE(exists(installedPath(4)));
    EXPECT_EQ(placedRows(), 2);
}

// A roll-back after a failure says so in its caption: it is no cancel.
TEST_F(CopyStep, ARollBackAfterAFailureIsCaptionedAsTheFailure) {
    DeleteFileA(sourcePath(6).c_str());
    CopyRun run;
    HANDLE held = INVALID_HANDLE_VALUE;
    run.beforeTick = [&](int row) {
        if (row == 6 && held == INVALID_HANDLE_VALUE)
            held = CreateFileA(installedPath(1).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    runCopyPage(run);
    CloseHandle(held);
    ASSERT_EQ(run.boxes.size(), 2u);
    EXPECT_EQ(run.boxes[0].caption, "Setup error");
    EXPECT_EQ(run.boxes[0].text, "These installed files could not be removed:\n" + installedPath(1));
    EXPECT_EQ(run.boxes[1].caption, "Error");
    EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_FAILED});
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
        EXPECT_FALSE(run.copyTimerLeft);
        // The replaced files wait under backup names until the run is complete.
        EXPECT_EQ(noSpareFiles(install), pass == 0);
        commitPlacedRows();
        EXPECT_TRUE(noSpareFiles(install));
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
        // Another program's file of a payload name in the shared temporary
        // directory, and a folder of the very name the setup tries first,
        // holding a file of a payload name: neither is taken over.
        writeFile(temp + "\\" + sourceName[12], "another program's file");
        const std::string taken = DESCRIBED_NAME "Setup." + std::to_string(GetCurrentProcessId()) + ".0";
        CreateDirectoryA((temp + "\\" + taken).c_str(), nullptr);
        writeFile(temp + "\\" + taken + "\\" + sourceName[13], "in a folder that was there");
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
        ASSERT_EQ(ownFolder.size(), 3u);
        std::string folder;
        for (const std::string &name : ownFolder)
            if (name != sourceName[12] && name != taken) folder = temp + "\\" + name;
        EXPECT_EQ(folder.rfind(temp + "\\" DESCRIBED_NAME "Setup.", 0), 0u) << folder;
        std::vector<std::string> left = filesIn(temp);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{taken, sourceName[12]}));
        EXPECT_EQ(readFile(temp + "\\" + sourceName[12]), "another program's file");
        EXPECT_EQ(filesIn(temp + "\\" + taken), std::vector<std::string>{sourceName[13]});
        EXPECT_EQ(readFile(temp + "\\" + taken + "\\" + sourceName[13]), "in a folder that was there");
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

// A medium file that is not what the product ships fails at its row: the
// report names it, nothing of it lies under the row's name, an earlier
// installation's file of that name keeps its bytes and the rows before go.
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
        EXPECT_EQ(placedRows(), 1);  // the earlier file alone
        EXPECT_TRUE(noSpareFiles(install));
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
    EXPECT_EQ(placedRows(), 1);
    EXPECT_TRUE(noSpareFiles(install));
    EXPECT_FALSE(exists(install + "\\quelt.ex_"));
    EXPECT_FALSE(exists(sourcePath(16)));  // the expanded payload's file goes as before
}

// Over an earlier installation whose files differ from the new ones, one of
// them read-only: a cancel at any row, or a failure (the earlier program held
// open), puts every earlier file back byte for byte with its attributes and
// leaves no spare file; a run that completes replaces them all and, once
// committed, leaves no backup and no read-only file.
TEST_F(CopyStep, ACancelOrFailureOverAnEarlierInstallationPutsItBack) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    makeEarlierInstallation();
    struct Case {
        const char *what;
        int cancelAt;  // -1: no cancel
        int heldRow;   // -1: nothing held
        unsigned closing;
    };
    const Case cases[] = {
        {"cancel at row 3", 3, -1, STEP_CANCELLED},
        {"cancel at row 12", 12, -1, STEP_CANCELLED},
        {"cancel at row 22", 22, -1, STEP_CANCELLED},
        {"cancel after the last row", MANIFEST_ROWS, -1, STEP_CANCELLED},
        {"failure at row 16", -1, 16, STEP_FAILED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.heldRow >= 0)
            held = CreateFileA(installedPath(c.heldRow).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        CopyRun run = cancelledAt(c.cancelAt);
        runCopyPage(run);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        EXPECT_EQ(run.closingSteps, std::vector<unsigned>{c.closing});
        expectEarlierInstallationBack();
    }
    SCOPED_TRACE("a run that completes");
    CopyRun run;
    runCopyPage(run);
    EXPECT_TRUE(run.closingSteps.empty());
    EXPECT_EQ(readFile(installedPath(14)), readFile(originalPath(14)));
    commitPlacedRows();
    EXPECT_TRUE(noSpareFiles(install));
    for (int row = 0; row < MANIFEST_ROWS; ++row) EXPECT_FALSE(isReadOnly(installedPath(row))) << row;
}

// A placed file that cannot be removed at the cancel (held open while the
// question is up) is named, and the earlier file stays aside under its spare
// name; the next run takes that backup up, and its cancel puts it back.
TEST_F(CopyStep, APlacedFileThatCannotBeRemovedKeepsItsEarlierFileAsideForTheNextRun) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    makeEarlierInstallation();
    HANDLE held = INVALID_HANDLE_VALUE;
    CopyRun run = cancelledAt(8);
    run.whileAsking = [&] {
        held = CreateFileA(installedPath(5).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    runCopyPage(run);
    CloseHandle(held);
    ASSERT_EQ(run.boxes.size(), 2u);
    EXPECT_EQ(run.boxes[1].text, "These installed files could not be removed:\n" + installedPath(5));
    EXPECT_EQ(readFile(installedPath(5)), mediumContent(5));
    std::vector<std::string> spares;
    for (const std::string &name : filesIn(install + "\\pages"))
        if (name.rfind("~qs05", 0) == 0) spares.push_back(name);
    ASSERT_EQ(spares.size(), 1u);
    EXPECT_EQ(readFile(install + "\\pages\\" + spares[0]), earlierContent(5));
    CopyRun next = cancelledAt(2);
    runCopyPage(next);
    expectEarlierInstallationBack();
}

// Read-only files on the medium (as a CD gives them) are placed without
// the attribute, so that the next run can replace them.
TEST_F(CopyStep, FilesFromAReadOnlyMediumArePlacedWithoutTheAttribute) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    for (int row = 0; row < FIRST_PAYLOAD_ROW; ++row) SetFileAttributesA(sourcePath(row).c_str(), FILE_ATTRIBUTE_READONLY);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first install" : "second install");
        CopyRun run;
        runCopyPage(run);
        EXPECT_TRUE(run.boxes.empty());
        EXPECT_EQ(setup.copyIndex, MANIFEST_ROWS);
        commitPlacedRows();
        for (int row = 0; row < MANIFEST_ROWS; ++row) EXPECT_FALSE(isReadOnly(installedPath(row))) << row;
        EXPECT_TRUE(noSpareFiles(install));
    }
    for (int row = 0; row < FIRST_PAYLOAD_ROW; ++row) SetFileAttributesA(sourcePath(row).c_str(), FILE_ATTRIBUTE_NORMAL);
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
    EXPECT_EQ(placedRows(), 1);  // the directory; the rows before it went with the failure
    EXPECT_TRUE(noSpareFiles(install));
    EXPECT_EQ(run.ticks, FIRST_EXPANDED_ROW + 1);
}

namespace {

// The nonces a run draws, from 0x100 on: the test knows every name in advance.
uint32_t nextNonce = 0x100;
uint32_t countingNonce() { return nextNonce++; }

std::string spareName(const std::string &install, int row, uint32_t nonce, SpareKind kind) {
    char path[COPY_PATH_SIZE] = {};
    manifestSparePath(path, sizeof path, install.c_str(), row, nonce, kind);
    return path;
}

// The process id of a process that has ended.
DWORD endedProcessId() {
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION process = {};
    char command[] = "cmd.exe /c exit";
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &start, &process))
        return 0;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return process.dwProcessId;
}

}  // namespace

// Whatever stands at a name the run chose (another file, a folder) stays as
// it is: the run draws another nonce and places the row under a fresh name.
TEST_F(CopyStep, ANameThatIsTakenIsNeverWrittenThroughAndAnotherIsChosen) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    makeSubfolders();
    writeFile(installedPath(16), "the earlier program");
    nextNonce = 0x100;
    spareNonceSource = countingNonce;
    // The run draws 0x100 at its start; each taken name moves it on by one.
    const std::string plantedFile = spareName(install, 0, 0x100, SPARE_TEMPORARY);
    const std::string plantedFolder = spareName(install, 13, 0x101, SPARE_TEMPORARY);
    const std::string plantedBackup = spareName(install, 16, 0x102, SPARE_BACKUP);
    CopyRun run;
    run.questionAnswers = {IDYES};
    run.beforeTick = [&](int row) {
        if (row != 0) return;
        writeFile(plantedFile, "planted");
        CreateDirectoryA(plantedFolder.c_str(), nullptr);
        writeFile(plantedBackup, "planted backup");
    };
    std::string backupWhileCopying;
    run.whileAsking = [&] { backupWhileCopying = readFile(spareName(install, 16, 0x103, SPARE_BACKUP)); };
    run.beforeTick = [&, plant = run.beforeTick](int row) {
        plant(row);
        if (row == MANIFEST_ROWS && !setup.cancelRequested) pressCancel();
    };
    runCopyPage(run);
    EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_CANCELLED});
    EXPECT_EQ(backupWhileCopying, "the earlier program");
    EXPECT_EQ(readFile(plantedFile), "planted");
    EXPECT_TRUE(isDirectory(plantedFolder));
    EXPECT_EQ(readFile(plantedBackup), "planted backup");
    EXPECT_EQ(readFile(installedPath(16)), "the earlier program");
    EXPECT_EQ(nextNonce, 0x104u);
}

// The bytes a medium row places: the medium's stored file.
std::string placedContent(int row) { return mediumContent(row); }

uint32_t crcOf(const std::string &bytes) { return crc32Update(CRC32_START, bytes.data(), bytes.size()); }

// What a run over an earlier installation that was ended from outside left,
// written as that run journaled it: backups of rows 0 to 8 (row 8 caught
// between its two renames), its own files at rows 0 to 7, temporary files,
// and payload folders of ended processes in the temporary directory. Beside
// them, files of backup form that no journal names (a stray older copy, or
// planted), in each of the three folders. The next run reads the journal as
// a new process would: cancelled, it gives back the installation from before
// the ended run; completed and committed, it leaves none of the journaled
// spare files. The planted files are never touched, in either case.
TEST_F(CopyStep, AnEndedRunIsUndoneOrContinuedByItsJournalAndUnjournaledBackupsStay) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    const DWORD ended = endedProcessId();
    ASSERT_NE(ended, 0u);
    const std::string temp = root + "\\temp";
    CreateDirectoryA(temp.c_str(), nullptr);
    char previousTmp[MAX_PATH] = {};
    GetEnvironmentVariableA("TMP", previousTmp, sizeof previousTmp);
    SetEnvironmentVariableA("TMP", temp.c_str());
    const std::string endedFolder = temp + "\\" DESCRIBED_NAME "Setup." + std::to_string(ended) + ".0";
    const std::string runningFolder =
        temp + "\\" DESCRIBED_NAME "Setup." + std::to_string(GetCurrentProcessId()) + ".7";
    const std::vector<std::string> planted = {
        spareName(install, 16, 0x16abcd, SPARE_BACKUP),  // the installation directory
        spareName(install, 3, 0x03abcd, SPARE_BACKUP),   // pages
        spareName(install, 21, 0x21abcd, SPARE_BACKUP),  // audio
        spareName(install, 14, 0x14abcd, SPARE_TEMPORARY),
    };
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "completed");
        makeSubfolders();
        removeJournal();
        ASSERT_TRUE(appendJournalPath(JOURNAL_RUN, install.c_str(), "", ended));
        for (int row = 0; row < MANIFEST_ROWS; ++row) {
            const std::string earlier = "earlier " + std::to_string(row);
            if (row <= 8) {
                const std::string backup = spareName(install, row, 0xA0 + row, SPARE_BACKUP);
                writeFile(backup, earlier);
                ASSERT_TRUE(appendJournalPath(JOURNAL_ASIDE, installedPath(row).c_str(), backup.c_str(),
                                              uint32_t(earlier.size()), crcOf(earlier)));
                if (row < 8) {
                    writeFile(installedPath(row), placedContent(row));
                    ASSERT_TRUE(appendJournalPath(JOURNAL_PLACED, installedPath(row).c_str(), "",
                                                  placedBytes[row].size, placedBytes[row].crc32));
                }
            } else {
                writeFile(installedPath(row), earlier);
            }
        }
        for (int row : {8, 16, 21}) {
            const std::string half = spareName(install, row, 0xBB, SPARE_TEMPORARY);
            writeFile(half, "half");
            ASSERT_TRUE(appendJournalPath(JOURNAL_TEMPORARY, half.c_str()));
        }
        for (const std::string &path : planted) writeFile(path, "planted");
        for (const std::string &folder : {endedFolder, runningFolder}) {
            CreateDirectoryA(folder.c_str(), nullptr);
            writeFile(folder + "\\" + sourceName[12], "payload");
        }
        // The next process reads what the ended one wrote.
        loadEndedJournal();
        ASSERT_FALSE(journalWasDamaged());
        ASSERT_EQ(journalLength(), 1 + 9 + 8 + 3);
        CopyRun run;
        run.questionAnswers = {IDYES};
        run.beforeTick = [&](int row) {
            if (cancel && row == 3 && !setup.cancelRequested) pressCancel();
        };
        runCopyPage(run);
        EXPECT_FALSE(exists(endedFolder));
        EXPECT_EQ(filesIn(runningFolder).size(), 1u);
        if (cancel) {
            EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_CANCELLED});
            for (int row = 0; row < MANIFEST_ROWS; ++row)
                EXPECT_EQ(readFile(installedPath(row)), "earlier " + std::to_string(row)) << row;
        } else {
            EXPECT_TRUE(run.closingSteps.empty());
            commitPlacedRows();
            for (int row = 0; row < MANIFEST_ROWS; ++row) {
                const std::string placed = readFile(installedPath(row));
                EXPECT_EQ(placed.size(), placedBytes[row].size) << row;
                EXPECT_EQ(crcOf(placed), placedBytes[row].crc32) << row;
            }
        }
        EXPECT_EQ(journalLength(), 0);
        loadEndedJournal();
        EXPECT_EQ(journalLength(), 0) << "the journal's key is gone";
        // Only the planted files are left of backup or temporary form, untouched.
        std::vector<std::string> spares;
        for (const char *folder : {"", "\\pages", "\\audio"})
            for (const std::string &name : filesIn(install + folder))
                if (name.rfind("~qs", 0) == 0) spares.push_back(install + folder + "\\" + name);
        EXPECT_EQ(spares.size(), planted.size());
        for (const std::string &path : planted) EXPECT_EQ(readFile(path), "planted") << path;
        for (int row = 0; row < MANIFEST_ROWS; ++row) DeleteFileA(installedPath(row).c_str());
        removeTree(runningFolder);
    }
    SetEnvironmentVariableA("TMP", previousTmp[0] ? previousTmp : nullptr);
}

// A backup is put back only when it holds the bytes it was renamed aside
// with: one changed meanwhile (or put there by someone else under a journaled
// name) stays where it is, and the row's name is left free.
// A run ended after a link replaced an earlier installation's link: the next run's roll-back puts
// the earlier file back as it was, and leaves no spare file in the shortcut folder. A file the
// journal names as a link already (the ended run's own) is replaced without a backup.
TEST_F(CopyStep, AnEarlierFileAtALinksNameIsKeptAsideAndPutBackByARollBack) {
    const std::string folder = root + "\\Menu", link = folder + shortcutRows[0].linkName;
    const std::string target = install + shortcutRows[0].target;
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    writeFile(link, "the earlier installation's link");
    ASSERT_TRUE(beginRunJournal());
    ASSERT_TRUE(keepEarlierLink(link.c_str(), folder.c_str(), shortcutTargetRows[0]));
    EXPECT_FALSE(exists(link));
    ASSERT_TRUE(appendJournalPath(JOURNAL_LINK, link.c_str(), target.c_str()));
    ASSERT_EQ(placeShortcut(0, folder.c_str(), target.c_str()), SHORTCUT_PLACED);
    ASSERT_EQ(filesIn(folder).size(), 2u) << "the new link and the earlier file's backup";
    // The ended run's link is its own: kept as it is for the next placement, no second backup.
    EXPECT_TRUE(keepEarlierLink(link.c_str(), folder.c_str(), shortcutTargetRows[0]));
    EXPECT_TRUE(exists(link));
    EXPECT_EQ(filesIn(folder).size(), 2u);

    rollBackCopy();
    EXPECT_EQ(readFile(link), "the earlier installation's link");
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{shortcutRows[0].linkName + 1});
}

TEST_F(CopyStep, ABackupIsPutBackOnlyWhenItsBytesAreTheRecordedOnes) {
    makeSubfolders();
    const std::string backup = spareName(install, 16, 0xC0, SPARE_BACKUP);
    removeJournal();
    ASSERT_TRUE(appendJournalPath(JOURNAL_RUN, install.c_str()));
    ASSERT_TRUE(appendJournalPath(JOURNAL_ASIDE, installedPath(16).c_str(), backup.c_str(), 7, crcOf("earlier")));
    writeFile(backup, "another");  // seven bytes, not the recorded ones
    loadEndedJournal();
    rollBackCopy();
    EXPECT_FALSE(exists(installedPath(16)));
    EXPECT_EQ(readFile(backup), "another");
    writeFile(backup, "earlier");
    ASSERT_TRUE(appendJournalPath(JOURNAL_RUN, install.c_str()));
    ASSERT_TRUE(appendJournalPath(JOURNAL_ASIDE, installedPath(16).c_str(), backup.c_str(), 7, crcOf("earlier")));
    rollBackCopy();
    EXPECT_EQ(readFile(installedPath(16)), "earlier");
    EXPECT_FALSE(exists(backup));
}

namespace {

// The identity of a file on its volume, the same through every handle on it.
struct FileIdentity {
    DWORD volume, high, low;
    bool operator==(const FileIdentity &other) const {
        return volume == other.volume && high == other.high && low == other.low;
    }
};

bool identityOf(HANDLE file, FileIdentity *identity) {
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!GetFileInformationByHandle(file, &information)) return false;
    *identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
    return true;
}

// This module's import of FlushFileBuffers, pointed at a recorder that passes
// every call on to the platform and notes each file a call flushed.
using FlushFunction = BOOL(WINAPI *)(HANDLE);
FlushFunction platformFlush = nullptr;
CRITICAL_SECTION flushedLock;
std::vector<FileIdentity> flushedFiles;

BOOL WINAPI recordingFlush(HANDLE file) {
    const BOOL flushed = platformFlush(file);
    FileIdentity identity = {};
    if (flushed && identityOf(file, &identity)) {
        EnterCriticalSection(&flushedLock);
        flushedFiles.push_back(identity);
        LeaveCriticalSection(&flushedLock);
    }
    return flushed;
}

bool recordFlushes(bool on) {
    if (!platformFlush) {
        InitializeCriticalSection(&flushedLock);
        platformFlush = reinterpret_cast<FlushFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "FlushFileBuffers")));
    }
    void *recorder = reinterpret_cast<void *>(recordingFlush);
    void *platform = reinterpret_cast<void *>(platformFlush);
    return on ? pointSetTimerAt(platform, recorder) : pointSetTimerAt(recorder, platform);
}

}  // namespace

// Before the copy page gives way to the next one, every file the run placed
// has been flushed to the disk: each of the 24, in a run over an earlier
// installation (whose files are replaced) as in a fresh one.
TEST_F(CopyStep, EveryPlacedFileIsFlushedBeforeTheCopyEnds) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    for (bool over : {false, true}) {
        SCOPED_TRACE(over ? "over an earlier installation" : "into an empty folder");
        if (over)
            for (int row = 0; row < MANIFEST_ROWS; ++row) writeFile(installedPath(row), "earlier");
        flushedFiles.clear();
        // A module that imports no FlushFileBuffers flushes nothing: each file is then named below.
        const bool recording = recordFlushes(true);
        CopyRun run;
        runCopyPage(run);
        if (recording) recordFlushes(false);
        EXPECT_TRUE(run.boxes.empty());
        EXPECT_TRUE(run.shortcutPageOpened);
        for (int row = 0; row < MANIFEST_ROWS; ++row) {
            HANDLE file = CreateFileA(installedPath(row).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
            FileIdentity identity = {};
            const bool known = file != INVALID_HANDLE_VALUE && identityOf(file, &identity);
            if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
            ASSERT_TRUE(known) << row;
            EXPECT_NE(std::find(flushedFiles.begin(), flushedFiles.end(), identity), flushedFiles.end())
                << installedPath(row) << " was not flushed";
        }
        commitPlacedRows();
    }
}

// A placed file that cannot be flushed, because another program holds it
// without letting it be written, fails the copy at the end like any row:
// named in the report, and the run rolled back.
TEST_F(CopyStep, APlacedFileThatCannotBeFlushedFailsTheCopy) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    for (int row : {0, MANIFEST_ROWS - 1}) {
        SCOPED_TRACE(row);
        CopyRun run;
        HANDLE held = INVALID_HANDLE_VALUE;
        run.beforeTick = [&](int next) {
            if (next == MANIFEST_ROWS && held == INVALID_HANDLE_VALUE)
                held = CreateFileA(installedPath(row).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   0, nullptr);
        };
        runCopyPage(run);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        CloseHandle(held);
        std::vector<std::string> errors;
        for (const SeenBox &box : run.boxes)
            if (box.caption == "Error") errors.push_back(box.text);
        EXPECT_EQ(errors, std::vector<std::string>{failureText(sourcePath(row), installedPath(row))});
        EXPECT_EQ(run.closingSteps, std::vector<unsigned>{STEP_FAILED});
        EXPECT_FALSE(run.shortcutPageOpened);
        // Everything but the held file went with the roll-back.
        EXPECT_EQ(placedRows(), 1);
        DeleteFileA(installedPath(row).c_str());
    }
}

// Every run draws names of its own for its temporary and backup files: two
// runs over the same earlier installation keep its files aside under
// different names, so that no name can be known before a run.
TEST_F(CopyStep, EachRunKeepsTheEarlierFilesUnderNamesOfItsOwn) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    makeSubfolders();
    std::vector<std::string> backups[2];
    for (auto &names : backups) {
        for (int row = 0; row < MANIFEST_ROWS; ++row) writeFile(installedPath(row), "earlier");
        CopyRun run;
        runCopyPage(run);
        ASSERT_TRUE(run.shortcutPageOpened);
        for (const char *folder : {"", "\\pages", "\\audio"})
            for (const std::string &name : filesIn(install + folder))
                if (name.rfind("~qs", 0) == 0) names.push_back(name);
        std::sort(names.begin(), names.end());
        commitPlacedRows();
    }
    ASSERT_EQ(backups[0].size(), size_t(MANIFEST_ROWS));
    ASSERT_EQ(backups[1].size(), size_t(MANIFEST_ROWS));
    for (const std::string &name : backups[0])
        EXPECT_EQ(std::find(backups[1].begin(), backups[1].end(), name), backups[1].end())
            << name << " was drawn by both runs";
}

// A cancel or a failure of a run into a new folder takes back everything the
// run made, the deepest first: the two subfolders, then the installation
// directory, then the typed parents the destination page made above it. A
// parent that was there before stays.
TEST_F(CopyStep, ACancelOrFailureIntoANewFolderRemovesItAndItsTypedParents) {
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "failed");
        const std::string first = root + "\\typed", second = first + "\\parent";
        removeTree(install);
        removeTree(first);  // what an earlier pass left
        install = second + "\\Quelt";
        std::strcpy(setup.installDir, install.c_str());
        removeJournal();
        // As the destination page makes them: the journal first, then each folder under its entry.
        ASSERT_TRUE(beginRunJournal());
        for (const std::string &folder : {first, second, install})
            ASSERT_TRUE(makeJournaledFolder(folder.c_str(), nullptr)) << folder;
        if (!cancel) DeleteFileA(sourcePath(6).c_str());
        CopyRun run;
        run.questionAnswers = {IDYES};
        run.beforeTick = [&](int row) {
            if (cancel && row == 5 && !setup.cancelRequested) pressCancel();
        };
        runCopyPage(run);
        EXPECT_EQ(run.closingSteps, std::vector<unsigned>{cancel ? STEP_CANCELLED : STEP_FAILED});
        for (const std::string &folder : {install + "\\pages", install + "\\audio", install, second, first})
            EXPECT_FALSE(exists(folder)) << folder << " stays";
        EXPECT_TRUE(isDirectory(root));
        EXPECT_EQ(journalLength(), 0);
        if (!cancel) writeFile(sourcePath(6), mediumContent(6));
    }
}
