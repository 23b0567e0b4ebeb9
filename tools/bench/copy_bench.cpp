// Copy benchmark: opens the real copy page over a real main-window timer and
// times every tick of the copy step and the whole copy phase, and how long the
// main window took at most to answer a WM_NULL from a second thread meanwhile.
// Prints figures.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "install/copy_step_win.h"
#include "install/manifest.h"
#include "pages/page_frame_win.h"
#include "res/resource.h"
#include "shell/handlers.h"
#include "state/setup_state.h"
#include "state/text.h"

namespace {

constexpr int MAX_RUNS = 50;
constexpr int TICKS_PER_COPY = MANIFEST_ROWS + 1;  // 24 rows and the tick that ends the page

LARGE_INTEGER frequency;
LARGE_INTEGER phaseStart;
double rowTickMs[MAX_RUNS][MANIFEST_ROWS];
double finishTickMs[MAX_RUNS];
double phaseMs[MAX_RUNS];
LARGE_INTEGER shortcutPageAt;
unsigned closingStep;
int runIndex;

// Another thread's WM_NULL every 5 ms, each timed until the main window's
// thread answers it; the longest waits are kept by what that thread was
// doing when the wait began: opening the copy page (up to its first tick),
// copying (the rows' ticks and between them), ending (the tick after the
// last row: the flush and the copy page's end), opening the next page (inside
// that tick), or the commit between two runs.
enum AnswerPhase { BETWEEN_RUNS, PAGE_OPENING, COPYING, ENDING, NEXT_PAGE_OPENING, ANSWER_PHASES };
volatile LONG watching = 1;
volatile LONG answerPhase = BETWEEN_RUNS;
volatile LONG tickRow = -1;
double longestAnswerMs[ANSWER_PHASES];
LONG longestAnswerRow = -1;  // the tick whose row the longest wait of the copying began in; -1 between ticks

DWORD WINAPI watchAnswers(LPVOID) {
    while (watching) {
        LARGE_INTEGER before, after;
        DWORD_PTR result = 0;
        const LONG phase = answerPhase, row = tickRow;
        QueryPerformanceCounter(&before);
        SendMessageTimeoutA(setup.mainWindow, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
        QueryPerformanceCounter(&after);
        const double ms = double(after.QuadPart - before.QuadPart) * 1000.0 / double(frequency.QuadPart);
        if (ms > longestAnswerMs[phase]) {
            longestAnswerMs[phase] = ms;
            if (phase == COPYING) longestAnswerRow = row;
        }
        Sleep(5);
    }
    return 0;
}

double elapsedMs(const LARGE_INTEGER &from, const LARGE_INTEGER &to) {
    return double(to.QuadPart - from.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// The main window's part of the sequencer for the copy: each STEP_COPY_NEXT
// tick is timed around copyNextFile; any other step ends the run.
LRESULT CALLBACK benchWindowProc(HWND window, UINT message, WPARAM first, LPARAM second) {
    if (message != WM_TIMER) return DefWindowProcA(window, message, first, second);
    if (first != STEP_COPY_NEXT) {
        KillTimer(window, first);
        closingStep = unsigned(first);
        return 0;
    }
    const int row = setup.copyIndex;
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    shortcutPageAt.QuadPart = 0;
    answerPhase = row < MANIFEST_ROWS ? COPYING : ENDING;
    tickRow = row;
    copyNextFile();
    tickRow = -1;
    QueryPerformanceCounter(&after);
    if (row >= MANIFEST_ROWS && shortcutPageAt.QuadPart != 0) after = shortcutPageAt;
    if (row < MANIFEST_ROWS) {
        rowTickMs[runIndex][row] = elapsedMs(before, after);
    } else {
        finishTickMs[runIndex] = elapsedMs(before, after);
        phaseMs[runIndex] = elapsedMs(phaseStart, after);
    }
    return 0;
}

// A message box means the copy failed (or asked something): it is closed
// so that the benchmark ends and reports instead of waiting for a user. The
// shortcut page, which the tick after the last row opens inside itself, is
// ended the same way; the copy phase ended when it was created.
BOOL CALLBACK closeMessageBox(HWND window, LPARAM) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::strcmp(className, "#32770") != 0) return TRUE;
    if (GetDlgItem(window, 0xFFFF))
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    else if (GetDlgItem(window, IDC_BROWSE) && window != setup.copyPage)
        EndDialog(window, 0);
    return TRUE;
}

// The copy page has ended once the next page is being created.
LRESULT CALLBACK watchPageCreation(int code, WPARAM first, LPARAM second) {
    if (code == HCBT_CREATEWND && setup.copyIndex == MANIFEST_ROWS && shortcutPageAt.QuadPart == 0) {
        const CBT_CREATEWNDA *creation = reinterpret_cast<const CBT_CREATEWNDA *>(second);
        if (creation->lpcs->hwndParent == setup.mainWindow) {
            QueryPerformanceCounter(&shortcutPageAt);
            answerPhase = NEXT_PAGE_OPENING;
        }
    }
    return CallNextHookEx(nullptr, code, first, second);
}

VOID CALLBACK closeMessageBoxes(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), closeMessageBox, 0);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: copy_bench MEDIUM_DIR INSTALL_DIR RUNS\n");
        return 2;
    }
    int runs = std::atoi(argv[3]);
    if (runs < 1) runs = 1;
    if (runs > MAX_RUNS) runs = MAX_RUNS;
    QueryPerformanceFrequency(&frequency);

    setup.instance = GetModuleHandleA(nullptr);
    copyText(setup.sourceDir, argv[1]);
    copyText(setup.installDir, argv[2]);
    CreateDirectoryA(setup.installDir, nullptr);
    createPageFrame();

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = benchWindowProc;
    windowClass.hInstance = setup.instance;
    windowClass.lpszClassName = "QueltCopyBench";
    RegisterClassA(&windowClass);
    setup.mainWindow = CreateWindowExA(0, "QueltCopyBench", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       setup.instance, nullptr);

    if (!FindResourceA(setup.instance, "FILE10", RT_RCDATA)) {
        std::printf("copy_bench: this tree was built without the payload resources; nothing to measure\n");
        return 1;
    }
    SetTimer(nullptr, 0, 200, closeMessageBoxes);
    SetWindowsHookExA(WH_CBT, watchPageCreation, nullptr, GetCurrentThreadId());

    HANDLE watcher = CreateThread(nullptr, 0, watchAnswers, nullptr, 0, nullptr);
    for (runIndex = 0; runIndex < runs; ++runIndex) {
        closingStep = 0;
        phaseMs[runIndex] = 0;
        QueryPerformanceCounter(&phaseStart);
        answerPhase = PAGE_OPENING;
        showCopyPage(setup.mainWindow);
        answerPhase = BETWEEN_RUNS;
        // Each run after the first replaces the previous one's files, as an
        // installation over an earlier one does, and completes as the run does.
        commitPlacedRows();
        if (closingStep != 0 || setup.copyIndex != MANIFEST_ROWS) {
            std::printf("run %d ended at row %d (step %u): %s\n", runIndex + 1, setup.copyIndex, closingStep,
                        setup.messageText);
            return 1;
        }
    }

    // The watcher's last WM_NULL is answered while it is waited for.
    watching = 0;
    if (watcher) {
        while (MsgWaitForMultipleObjects(1, &watcher, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        }
        CloseHandle(watcher);
    }

    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    const double floorMs = TICKS_PER_COPY * double(COPY_TICK_MS);
    std::printf("copy benchmark: %d runs, %lu processors seen by the program\n", runs,
                (unsigned long)system.dwNumberOfProcessors);
    std::printf("\n row  file            longest ms   mean ms\n");
    double longest = 0;
    int longestRow = 0;
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        double rowLongest = 0, sum = 0;
        for (int run = 0; run < runs; ++run) {
            if (rowTickMs[run][row] > rowLongest) rowLongest = rowTickMs[run][row];
            sum += rowTickMs[run][row];
        }
        if (rowLongest > longest) {
            longest = rowLongest;
            longestRow = row;
        }
        std::printf(" %3d  %-14s  %10.3f  %8.3f\n", row, destinationPath[row], rowLongest, sum / runs);
    }
    double finishLongest = 0;
    for (int run = 0; run < runs; ++run)
        if (finishTickMs[run] > finishLongest) finishLongest = finishTickMs[run];
    std::printf(" end  (page ends, next page opens) %10.3f\n", finishLongest);
    // A tick lasts as long as its row, which runs on the worker while the
    // tick's thread answers its messages: the limit is on the answers.
    std::printf("\nlongest tick (its row on the worker thread): row %d (%s), %.3f ms\n", longestRow,
                destinationPath[longestRow], longest);
    std::printf("longest wait for the main window to answer a WM_NULL (every 5 ms from a second thread):\n");
    const double copying = longestAnswerMs[COPYING];
    std::printf("  while copying (the rows' ticks and between them): %.3f ms (limit 16 ms: %s), ", copying,
                copying < 16.0 ? "under" : "OVER");
    if (longestAnswerRow >= 0)
        std::printf("begun in the tick of row %ld\n", (long)longestAnswerRow);
    else
        std::printf("begun between two ticks\n");
    std::printf("  while the copy page opened (the dialog's creation, the copy's start): %.3f ms\n",
                longestAnswerMs[PAGE_OPENING]);
    std::printf("  in the tick after the last row, the flush and the copy page's end: %.3f ms\n",
                longestAnswerMs[ENDING]);
    std::printf("  while the next page opened (in the tick that ends the copy): %.3f ms\n",
                longestAnswerMs[NEXT_PAGE_OPENING]);
    std::printf("  between two runs (the commit of the placed rows): %.3f ms\n", longestAnswerMs[BETWEEN_RUNS]);
    const int row20 = 20;
    double row20Longest = 0;
    for (int run = 0; run < runs; ++run)
        if (rowTickMs[run][row20] > row20Longest) row20Longest = rowTickMs[run][row20];
    std::printf("row 20 (largest expansion): longest %.3f ms\n", row20Longest);
    double phaseLongest = 0, phaseSum = 0;
    for (int run = 0; run < runs; ++run) {
        phaseSum += phaseMs[run];
        if (phaseMs[run] > phaseLongest) phaseLongest = phaseMs[run];
    }
    const double phaseMean = phaseSum / runs;
    std::printf("copy phase (page opened to the next page created by the tick that ends it): mean %.1f ms, longest %.1f ms\n",
                phaseMean, phaseLongest);
    std::printf("floor %d ticks x %u ms = %.0f ms; mean %+.1f%%, longest %+.1f%% (limit +5%%: %s)\n",
                TICKS_PER_COPY, COPY_TICK_MS, floorMs, (phaseMean / floorMs - 1) * 100,
                (phaseLongest / floorMs - 1) * 100, phaseLongest <= floorMs * 1.05 ? "within" : "OUTSIDE");
    return 0;
}
