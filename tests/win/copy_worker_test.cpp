// The copy page while its worker thread is held inside a job: the page and
// the main window answer another thread's messages, the line names the job,
// and a cancel pressed meanwhile is asked after the job and rolls the run back.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dialog_finder.h"
#include "install/copy_step_win.h"
#include "install/copy_worker_win.h"
#include "install/run_journal_win.h"
#include "install/manifest.h"
#include "pages/page_frame_win.h"
#include "res/resource.h"
#include "shell/handlers.h"
#include "state/setup_state.h"

namespace {

bool exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void removeTree(const std::string &dir) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = dir + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(path);
            } else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(dir.c_str());
}

std::string mediumContent(int row) {
    std::string path = std::string("Z:") + QUELT_GEN_DIR + "/medium/" + sourceName[row];
    for (char &c : path)
        if (c == '/') c = '\\';
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- the held job and the other thread that looks at the page meanwhile -----

int heldJob = -1;
HANDLE jobReached = nullptr;  // set by the worker when it reaches the held job
HANDLE jobReleased = nullptr;  // set by the looking thread when it has seen enough

void holdJob(int job) {
    if (job != heldJob) return;
    SetEvent(jobReached);
    WaitForSingleObject(jobReleased, INFINITE);
}

// What another program sees while the job is held. A page that does not
// answer leaves the bound of a SendMessageTimeout; the job is held until then.
struct WhileHeld {
    bool cancel = false;
    std::string installDir;  // read by the looking thread, which touches no SetupState until it runs
    bool pageAnswered = false;
    bool mainWindowAnswered = false;
    std::string line;
    bool cancelTaken = false;
    bool rowPlacedWhileHeld = false;
};

constexpr UINT ANSWER_BOUND_MS = 20000;

bool answers(HWND window, UINT message, WPARAM first = 0, LPARAM second = 0) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, message, first, second, SMTO_NORMAL, ANSWER_BOUND_MS, &result) != 0;
}

DWORD WINAPI lookWhileHeld(LPVOID data) {
    WhileHeld &seen = *static_cast<WhileHeld *>(data);
    WaitForSingleObject(jobReached, INFINITE);
    // The page and the main window were stored before the job was handed over.
    HWND page = setup.copyPage;
    seen.pageAnswered = answers(page, WM_NULL);
    seen.mainWindowAnswered = answers(setup.mainWindow, WM_NULL);
    char line[COPY_LINE_SIZE] = {};
    if (answers(GetDlgItem(page, IDC_COPY_LINE), WM_GETTEXT, sizeof line, reinterpret_cast<LPARAM>(line)))
        seen.line = line;
    if (heldJob < MANIFEST_ROWS) seen.rowPlacedWhileHeld = exists(seen.installDir + destinationPath[heldJob]);
    if (seen.cancel) seen.cancelTaken = answers(GetDlgItem(page, IDCANCEL), BM_CLICK);
    SetEvent(jobReleased);
    return 0;
}

// ---- the UI thread: the main window's copy ticks, the user's answers --------

struct Ran {
    std::vector<unsigned> closingSteps;
    std::vector<std::string> boxes;  // caption: text
    int copyIndexAsked = -1;         // copyIndex while the question was up
    std::vector<bool> placedAsked;   // which rows were at their names while the question was up
    bool shortcutPageOpened = false;
    std::string installDir;
};
Ran *currentRun = nullptr;
HWND answered = nullptr;

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM first, LPARAM second) {
    if (message != WM_TIMER) return DefWindowProcA(window, message, first, second);
    if (first == STEP_COPY_NEXT) {
        copyNextFile();
        return 0;
    }
    KillTimer(window, first);
    if (currentRun) currentRun->closingSteps.push_back(unsigned(first));
    return 0;
}

// A thread timer, run by the page's and the boxes' modal loops: a question is
// answered Yes, any other box OK; the shortcut page is ended at once.
VOID CALLBACK actAsUser(HWND, UINT, UINT_PTR, DWORD) {
    if (!currentRun) return;
    if (HWND shortcutPage = findDialog([](HWND dialog) {
            char button[16] = {};
            GetDlgItemTextA(dialog, IDOK, button, sizeof button);
            return std::strcmp(button, "Finnish") == 0;
        })) {
        EndDialog(shortcutPage, 0);
        currentRun->shortcutPageOpened = true;
    }
    HWND box = findMessageBox();
    if (!box || box == answered) return;
    answered = box;
    char caption[64] = {}, text[MESSAGE_TEXT_SIZE] = {};
    GetWindowTextA(box, caption, sizeof caption);
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    currentRun->boxes.push_back(std::string(caption) + ": " + text);
    int button = IDOK;
    if (std::strcmp(caption, "Question") == 0) {
        button = IDYES;
        currentRun->copyIndexAsked = setup.copyIndex;
        for (int row = 0; row < MANIFEST_ROWS; ++row) currentRun->placedAsked.push_back(exists(currentRun->installDir + destinationPath[row]));
    }
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

HWND mainWindow() {
    static HWND window = nullptr;
    if (window) return window;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QueltCopyWorkerTestMain";
    RegisterClassA(&windowClass);
    window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             windowClass.hInstance, nullptr);
    return window;
}

class CopyWorker : public ::testing::Test {
protected:
    std::string root, medium, install;
    HANDLE turn = nullptr;

    void SetUp() override {
        // A run of the copy touches the machine's product entries and journal,
        // which the uninstaller and registration tests beside it read: take turns.
        turn = CreateMutexA(nullptr, FALSE, "quelt-tests-product-entries");
        WaitForSingleObject(turn, INFINITE);
        // The journal of this test process: the product's own key is read by
        // the uninstaller tests beside it, which would see an ended setup.
        static std::string journalKey = "SOFTWARE\\Quelt setup journal worker test " + std::to_string(GetCurrentProcessId());
        journalKeyPath = journalKey.c_str();
        removeJournal();
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        root = std::string(temp) + "quelt-worker-" + std::to_string(GetCurrentProcessId());
        removeTree(root);
        medium = root + "\\medium";
        install = root + "\\Quelt";
        for (const std::string &dir : {root, medium, install}) CreateDirectoryA(dir.c_str(), nullptr);
        for (int row = 0; row < FIRST_PAYLOAD_ROW; ++row) {
            std::ofstream out(medium + "\\" + sourceName[row], std::ios::binary);
            out << mediumContent(row);
        }
        setup.instance = GetModuleHandleA(nullptr);
        static bool frameMade = false;
        if (!frameMade) createPageFrame();
        frameMade = true;
        std::strcpy(setup.sourceDir, medium.c_str());
        std::strcpy(setup.installDir, install.c_str());
        setup.madeFolders = 0;
        setup.madeParents = 0;
        jobReached = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        jobReleased = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        copyWorkerHold = holdJob;
    }
    void TearDown() override {
        copyWorkerHold = nullptr;
        heldJob = -1;
        CloseHandle(jobReached);
        CloseHandle(jobReleased);
        removeTree(root);
        removeJournal();
        ReleaseMutex(turn);
        CloseHandle(turn);
    }

    // Opens the copy page as the sequencer does, with job held, and runs the
    // thread's messages until the run has ended.
    void copyWithHeldJob(int job, WhileHeld &seen, Ran &ran) {
        heldJob = job;
        seen.installDir = install;
        ran.installDir = install;
        currentRun = &ran;
        answered = nullptr;
        setup.mainWindow = mainWindow();
        HANDLE looking = CreateThread(nullptr, 0, lookWhileHeld, &seen, 0, nullptr);
        ASSERT_NE(looking, nullptr);
        const UINT_PTR user = SetTimer(nullptr, 0, 20, actAsUser);
        showCopyPage(setup.mainWindow);
        MSG message;
        const DWORD start = GetTickCount();
        while (ran.closingSteps.empty() && !ran.shortcutPageOpened && GetTickCount() - start < 60000) {
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        KillTimer(nullptr, user);
        KillTimer(setup.mainWindow, STEP_COPY_NEXT);
        SetEvent(jobReleased);  // a run that never reached the job lets the thread end
        SetEvent(jobReached);
        WaitForSingleObject(looking, INFINITE);
        CloseHandle(looking);
        currentRun = nullptr;
    }

    int placedRows() const {
        int placed = 0;
        for (int row = 0; row < MANIFEST_ROWS; ++row) placed += exists(install + destinationPath[row]);
        return placed;
    }
};

bool payloadBuiltIn() { return FindResourceA(GetModuleHandleA(nullptr), "FILE10", RT_RCDATA) != nullptr; }

const char QUESTION[] = "Question: Are you sure you want to cancel the setup?\nAll installed files will be removed.";

}  // namespace

// Row 3 held: the page answers, names the row, takes the cancel; the question
// comes once the row is placed, before any later row, and Yes takes it all back.
TEST_F(CopyWorker, ACancelDuringAHeldRowIsAskedAfterTheRowAndRollsTheRunBack) {
    WhileHeld seen;
    seen.cancel = true;
    Ran ran;
    copyWithHeldJob(3, seen, ran);
    EXPECT_TRUE(seen.pageAnswered);
    EXPECT_TRUE(seen.mainWindowAnswered);
    EXPECT_EQ(seen.line, "FROM: text04.tx_  TO: \\pages\\text04.tx_");
    EXPECT_FALSE(seen.rowPlacedWhileHeld);
    EXPECT_TRUE(seen.cancelTaken);
    EXPECT_EQ(ran.boxes, std::vector<std::string>{QUESTION});
    EXPECT_EQ(ran.copyIndexAsked, 4);
    ASSERT_EQ(ran.placedAsked.size(), size_t(MANIFEST_ROWS));
    for (int row = 0; row < MANIFEST_ROWS; ++row) EXPECT_EQ(ran.placedAsked[row], row <= 3) << row;
    EXPECT_EQ(ran.closingSteps, std::vector<unsigned>{STEP_CANCELLED});
    EXPECT_EQ(placedRows(), 0);
    EXPECT_FALSE(exists(install + "\\pages"));
    EXPECT_FALSE(exists(install + "\\audio"));
}

// The flush held: the page answers and says that the setup is finishing; it
// then opens the next page, or, with a cancel pressed meanwhile, asks first
// and Yes takes every row back.
TEST_F(CopyWorker, ThePageAnswersDuringAHeldFlushAndACancelThenIsAskedBeforeTheNextPage) {
    if (!payloadBuiltIn()) GTEST_SKIP() << "the payload resources are not built into this tree";
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel pressed during the flush" : "no cancel");
        if (cancel) {
            TearDown();
            SetUp();
        }
        WhileHeld seen;
        seen.cancel = cancel;
        Ran ran;
        copyWithHeldJob(MANIFEST_ROWS, seen, ran);
        EXPECT_TRUE(seen.pageAnswered);
        EXPECT_TRUE(seen.mainWindowAnswered);
        EXPECT_EQ(seen.line, "FINISHING: writing the files to the disk");
        if (!cancel) {
            EXPECT_TRUE(ran.boxes.empty());
            EXPECT_TRUE(ran.shortcutPageOpened);
            EXPECT_TRUE(ran.closingSteps.empty());
            EXPECT_EQ(placedRows(), MANIFEST_ROWS);
            commitPlacedRows();
        } else {
            EXPECT_TRUE(seen.cancelTaken);
            EXPECT_EQ(ran.boxes, std::vector<std::string>{QUESTION});
            EXPECT_EQ(ran.copyIndexAsked, MANIFEST_ROWS);
            EXPECT_FALSE(ran.shortcutPageOpened);
            EXPECT_EQ(ran.closingSteps, std::vector<unsigned>{STEP_CANCELLED});
            EXPECT_EQ(placedRows(), 0);
        }
    }
}
