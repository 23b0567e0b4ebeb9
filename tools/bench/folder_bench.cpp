// Folder benchmark: opens the real folder browser on a folder of thousands of
// sub-folders and the real Start Menu browser on a Start Menu folder of
// thousands of groups, and times the opening and the refill after going up
// and back in, each until the list has been drawn. Prints figures.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pages/drive_table_win.h"
#include "pages/folder_list.h"
#include "pages/shortcut_page.h"
#include "res/resource.h"
#include "shell/message_maps.h"
#include "state/setup_state.h"
#include "state/text.h"

namespace {

// Sizes the arrays in Figures; main clamps the run count to it, so a run index stays inside them.
constexpr int MAX_RUNS = 20;
// main replaces this with GOAL_MS before measuring. It only picks the word report prints; missing
// the goal leaves the exit status at 0.
double goalMs = 500.0;

// Must be filled before the first nowMs call, which divides by it.
LARGE_INTEGER frequency;

// Converts counter ticks to milliseconds: 25,000,000 ticks at 10,000,000 per second give 2500 ms.
// Only the difference of two calls is meaningful.
double nowMs() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Everything the dialog has to do before the user sees it: its messages, then
// the painting of the dialog and its list.
void settle(HWND dialog) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // IsDialogMessageA dispatches the messages it handles itself, so only the rest are
        // dispatched here; otherwise they would be processed twice.
        if (!IsDialogMessageA(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    // RDW_UPDATENOW paints pending regions before the call returns, so the drawing falls inside
    // the caller's timing.
    RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// A double-click on the item with this text, as the list reports it to its dialog.
bool doubleClick(HWND dialog, HWND list, const char *text) {
    LVFINDINFOA find = {};
    find.flags = LVFI_STRING;
    find.psz = text;
    // Starting at -1 searches from the first item.
    int index = static_cast<int>(SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(&find)));
    if (index < 0) return false;
    // The notification below carries no item index, so the selection and focus have to mark the
    // item beforehand.
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
    NMHDR header = {};
    header.hwndFrom = list;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    header.code = static_cast<UINT>(NM_DBLCLK);
    SendMessageA(dialog, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    settle(dialog);
    return true;
}

struct Browser {
    const char *name;
    const char *templateName;
    DLGPROC procedure;
    int listId;
    // Buffer of at least PATH_SIZE characters that measure fills before opening the dialog and
    // compares with the start afterwards.
    char *path;
    const char *folder;  // the last part of the path: where going back in leads
};

// Only the first runs entries of each array are filled; items holds the count from the latest run.
struct Figures {
    double openMs[MAX_RUNS];
    double refillMs[MAX_RUNS];
    int items;
};

// Opens a new dialog for each run and stops at the first failure, returning false; the figures are
// then incomplete and main doesn't report them.
bool measure(const Browser &browser, const char *start, int runs, Figures &figures) {
    for (int run = 0; run < runs; ++run) {
        copyText(setup.folderName, PRODUCT_NAME);
        if (!copyTextTo(browser.path, PATH_SIZE, start)) return false;
        double before = nowMs();
        HWND dialog = CreateDialogParamA(setup.instance, browser.templateName, nullptr, browser.procedure, 0);
        if (!dialog) return false;
        settle(dialog);
        figures.openMs[run] = nowMs() - before;
        HWND list = GetDlgItem(dialog, browser.listId);
        // Counted before the walk, and includes the parent item if the list shows one.
        figures.items = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        before = nowMs();
        // One figure covers both refills, each with its item search and drawing. If the parent
        // item is missing, the second click is not tried.
        bool walked = doubleClick(dialog, list, PARENT_ITEM_TEXT) && doubleClick(dialog, list, browser.folder);
        figures.refillMs[run] = nowMs() - before;
        // The match is exact, so a different letter case or an added trailing backslash counts as
        // not having returned.
        const bool back = std::strcmp(browser.path, start) == 0;
        DestroyWindow(dialog);
        if (!walked || !back) {
            std::printf("%s: going up and back in did not return to %s (at %s)\n", browser.name, start, browser.path);
            return false;
        }
    }
    return true;
}

// Needs at least one run, since shortest starts from ms[0] and the mean divides by runs. The
// longest run decides the verdict: exactly 500 ms against a goal of 500 prints OVER.
void report(const char *what, const double *ms, int runs) {
    double longest = 0, shortest = ms[0], sum = 0;
    for (int run = 0; run < runs; ++run) {
        sum += ms[run];
        if (ms[run] > longest) longest = ms[run];
        if (ms[run] < shortest) shortest = ms[run];
    }
    std::printf("  %-34s mean %7.1f ms  shortest %7.1f ms  longest %7.1f ms  (goal under %.0f ms: %s)\n", what,
                sum / runs, shortest, longest, goalMs, longest < goalMs ? "under" : "OVER");
}

// Returns a pointer into path, not a copy: "C:\Data\Big" gives "Big", and a path without a
// backslash comes back whole.
const char *lastPart(const char *path) {
    const char *slash = std::strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: folder_bench BIG_FOLDER START_MENU_PROGRAMS RUNS GOAL_MS\n");
        return 2;
    }
    const char *bigFolder = argv[1];
    const char *programs = argv[2];
    int runs = std::atoi(argv[3]);
    // Text that isn't a number becomes 0 in atoi and so gives one run.
    if (runs < 1) runs = 1;
    if (runs > MAX_RUNS) runs = MAX_RUNS;
    goalMs = std::atof(argv[4]);
    QueryPerformanceFrequency(&frequency);
    setup.instance = GetModuleHandleA(nullptr);
    // Registers the common control classes, list view included, before a dialog template needs
    // them.
    InitCommonControls();
    buildDriveTable();
    setup.startMenuLimit = startMenuFolderLength(programs);

    const Browser browsers[] = {
        {"folder browser", "IDD_BROWSE", folderBrowserDialogProc, IDC_FOLDER_LIST, setup.browsePath,
         lastPart(bigFolder)},
        {"Start Menu browser", "IDD_BROWSE_SHORTCUT", startMenuBrowserDialogProc, IDC_START_MENU_LIST,
         setup.programsDir, lastPart(programs)},
    };
    // Same order as browsers: the loop pairs the two by index.
    const char *starts[] = {bigFolder, programs};
    std::printf("folder benchmark: %d runs each\n", runs);
    int status = 0;
    for (int b = 0; b < 2; ++b) {
        Figures figures = {};
        if (!measure(browsers[b], starts[b], runs, figures)) {
            // A failed browser doesn't stop the other from being measured, but the exit status
            // stays 1.
            status = 1;
            continue;
        }
        std::printf("\n%s on %s (%d items in the list)\n", browsers[b].name, starts[b], figures.items);
        report("opening, until the list is drawn", figures.openMs, runs);
        report("up and back in, both fills drawn", figures.refillMs, runs);
    }
    return status;
}
