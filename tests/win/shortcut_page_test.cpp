// The shortcut page on the real platform, driven from a timer on the test's
// own thread while the page runs modally: "Finnish", "Cancel" and the warning.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dialog_finder.h"
#include "install/run_journal_win.h"
#include "install/registration.h"
#include "pages/page_frame_win.h"
#include "pages/shortcut_page.h"
#include "pages/typed_directory.h"
#include "state/folder_name.h"
#include "res/resource.h"
#include "shell/handlers.h"
#include "state/setup_state.h"
#include "state/text.h"

namespace {

// One user action per entry, each tried on every tick until it is done.
std::vector<std::function<bool()>> actions;
// The index of the action that is due; it equals the number of actions once the script is
// finished. The script state is global because a timer callback gets no pointer of the caller's.
size_t nextAction;
int ticks;

// The page is recognised by holding both controls, so a message box open above it is not mistaken
// for it.
HWND findPage() {
    return findDialog([](HWND dialog) { return GetDlgItem(dialog, IDC_SHORTCUT_DIR) && GetDlgItem(dialog, IDC_BROWSE); });
}

// A missing control gives an empty text, and a text longer than the buffer is cut.
std::string controlText(HWND dialog, int id) {
    char text[PATH_SIZE] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The modal loop of the page, or of a message box above it, dispatches this timer. At most one
// action is completed per tick; one that returns false, for instance because its window is not up
// yet, is tried again 25 ms later.
void CALLBACK driveTick(HWND, UINT, UINT_PTR, DWORD) {
    ++ticks;
    if (nextAction < actions.size() && actions[nextAction]()) ++nextAction;
    // A page that never reacts must not hang the run.
    if (ticks > 400) {
        // After about ten seconds (400 ticks of 25 ms) the box is ended before the page, because
        // the page cannot return while a box is still running above it.
        if (HWND box = findMessageBox())
            EndDialog(box, IDNO);
        if (HWND page = findPage()) EndDialog(page, 0);
    }
}

// The state is reset before the timer starts, and the call blocks until the page closes. Actions
// may capture the test's local variables by reference, since the timer is killed before this
// returns.
void runPage(std::vector<std::function<bool()>> script) {
    actions = std::move(script);
    nextAction = 0;
    ticks = 0;
    // A timer without a window gets its id from the system, and that returned id is the one needed
    // to kill it.
    UINT_PTR driver = SetTimer(nullptr, 0, 25, driveTick);
    showShortcutPage(setup.mainWindow);
    KillTimer(nullptr, driver);
}

bool isFolder(const std::string &path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so without the first
    // check a missing path would pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// This is true for a folder as well as for a file.
bool fileExists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool keyExists(const char *path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

const std::string UNINSTALL_KEY = std::string(REGISTRY_BASE_PATH) + "\\Uninstall\\" DESCRIBED_NAME;
const std::string APP_PATH_KEY = std::string(APP_PATHS_KEY) + "\\" DESCRIBED_NAME;

// Carries the wanted name into the window enumeration and the match back out.
struct ShellWindowSearch {
    const std::string *name;
    HWND found;
};

// Returning TRUE goes on to the next window and FALSE ends the enumeration, so the first match is
// the one kept.
BOOL CALLBACK matchShellWindow(HWND window, LPARAM data) {
    auto *search = reinterpret_cast<ShellWindowSearch *>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char title[MAX_PATH] = "";
    GetWindowTextA(window, title, sizeof title);
    // The test's own windows and hidden ones are passed over, as the shell shows the folder from
    // another process.
    if (process == GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
    // The product's own window is titled "Quelt" too, and other tests start it beside this one.
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "Quelt") == 0) return TRUE;
    // A part of the title is enough, so the window is found whether it shows the folder's name
    // alone or its whole path.
    if (std::string(title).find(*search->name) == std::string::npos) return TRUE;
    search->found = window;
    return FALSE;
}

// Closes the shell window that opened the folder, by its process.
bool closeShellWindowOf(const std::string &folderName) {
    ShellWindowSearch search = {&folderName, nullptr};
    // The setup does not wait for the window: a loaded machine may open it seconds later.
    for (int attempt = 0; attempt < 600 && !search.found; ++attempt) {
        // The windows are listed afresh on each attempt, up to 600 times with 50 ms between them:
        // about 30 seconds before giving up.
        EnumWindows(matchShellWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(50);
    }
    if (!search.found) return false;
    DWORD process = 0;
    GetWindowThreadProcessId(search.found, &process);
    // The process is opened before the window is asked to close; afterwards it may be gone and its
    // id no longer valid.
    HANDLE handle = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, process);
    PostMessageA(search.found, WM_CLOSE, 0, 0);
    if (handle) {
        // A process that has not ended within five seconds of the close request is terminated, so
        // that no window outlives the test.
        if (WaitForSingleObject(handle, 5000) != WAIT_OBJECT_0) TerminateProcess(handle, 0);
        CloseHandle(handle);
    }
    return true;
}

class ShortcutPage : public ::testing::Test {
protected:
    std::string installDir;
    // Empty until a test knows where its links went; TearDown removes links and folder only when
    // it is set.
    std::string shortcutFolder;
    // ctest runs the tests in parallel processes of one prefix; the product's
    // keys and folder are fixed, so their tests take turns.
    HANDLE turn = nullptr;
    void SetUp() override {
        // The journal of this test process, apart from those of tests beside it.
        static std::string journalKey = "SOFTWARE\\Quelt setup journal test " + std::to_string(GetCurrentProcessId());
        // journalKeyPath keeps a bare pointer, so the string behind it is static and outlives the
        // test. The path must be set before removeJournal runs, or another key would be cleared.
        journalKeyPath = journalKey.c_str();
        removeJournal();
        turn = CreateMutexA(nullptr, FALSE, "quelt-tests-product-entries");
        WaitForSingleObject(turn, INFINITE);
        // Clears what an earlier test in this process left in the global state; the fields filled
        // below must come after it.
        setup = SetupState{};
        setup.instance = GetModuleHandleA(nullptr);
        // A window that is never shown owns the page and holds the step timers. STATIC is a
        // predefined class, so nothing has to be registered.
        setup.mainWindow = CreateWindowExA(0, "STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                           setup.instance, nullptr);
        ASSERT_NE(setup.mainWindow, nullptr);
        createPageFrame();
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        installDir = std::string(temp) + "quelt page " + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(installDir.c_str(), nullptr);
        copyText(setup.installDir, installDir.c_str());
        copyText(setup.folderName, PRODUCT_NAME);
        removeEntries();
    }
    void TearDown() override {
        removeEntries();
        if (!shortcutFolder.empty()) {
            // The links go first, because a folder that is not empty cannot be removed.
            for (const ShortcutRow &row : shortcutRows) DeleteFileA((shortcutFolder + row.linkName).c_str());
            RemoveDirectoryA(shortcutFolder.c_str());
        }
        RemoveDirectoryA(installDir.c_str());
        DestroyWindow(setup.mainWindow);
        // The turn is given up last, after the shared entries and the shortcut folder are gone. A
        // mutex must be released by the thread that took it.
        ReleaseMutex(turn);
        CloseHandle(turn);
    }
    static void removeEntries() {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY.c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, APP_PATH_KEY.c_str());
    }
    // The step armed last, found by killing it.
    static bool stepArmed(unsigned step) { return KillTimer(setup.mainWindow, step) != 0; }
};

}  // namespace

TEST_F(ShortcutPage, FinnishRecordsTheInstallationAndMakesTheFolderWithThreeShortcuts) {
    std::string shown;
    runPage({[&] {
        HWND page = findPage();
        if (!page) return false;
        shown = controlText(page, IDC_SHORTCUT_DIR);
        // The message is posted, not sent: handling OK can open a modal warning, and a sent
        // message would hold this callback until that warning closed.
        PostMessageA(page, WM_COMMAND, IDOK, 0);
        return true;
    }});
    // Noted for TearDown, which deletes the links and the folder.
    shortcutFolder = setup.shortcutDir;
    // On this family the all-users programs folder, joined with the product's name.
    const std::string joined = "Start Menu\\Programs\\" DESCRIBED_NAME;
    EXPECT_EQ(shown, std::string(setup.programsDir));
    EXPECT_EQ(shown.substr(shown.size() - joined.size()), joined);
    // The 10 is the length of "\Programs\". For "C:\WINDOWS\Start Menu\Programs\Quelt", 36
    // characters with a name of 5, this leaves 21, the length of "C:\WINDOWS\Start Menu".
    EXPECT_EQ(setup.startMenuLimit, static_cast<int32_t>(shown.size() - 10 - std::strlen(DESCRIBED_NAME)))
        << "the Start Menu folder's length";
    EXPECT_TRUE(isFolder(shown));
    for (const ShortcutRow &row : shortcutRows) EXPECT_TRUE(fileExists(shown + row.linkName)) << row.linkName;
    EXPECT_TRUE(keyExists(UNINSTALL_KEY.c_str()));
    EXPECT_TRUE(keyExists(APP_PATH_KEY.c_str()));
    // The check kills the timer it finds, so a second check of the same step would report it as
    // not armed.
    EXPECT_TRUE(stepArmed(STEP_DONE));
    // The window belongs to another process, so TearDown would not close it.
    EXPECT_TRUE(closeShellWindowOf(DESCRIBED_NAME)) << "the folder was opened in the shell";
}

TEST_F(ShortcutPage, ATypedFolderIsTheShortcutFolderOnceItIsAWholePathInAFolderThatExists) {
    // A sibling of the install folder: its parent, the temporary folder, exists, while the folder
    // itself is still to be made.
    const std::string typed = installDir + " links";
    char noParent[PATH_SIZE];
    // The expected warning names the missing parent, not the folder that was typed.
    formatText(noParent, NO_PARENT_FOLDER_TEXT, (installDir + " gone").c_str());
    struct Refusal {
        std::string typed;
        std::string warning;
    };
    // The last path has 249 characters, so the limit lies below MAX_PATH. Its parent is missing
    // too, yet the warning is about the length, which shows that the length is checked before the
    // parent.
    const std::vector<Refusal> refusals = {
        {"Quelt", NOT_ABSOLUTE_TEXT},
        {"C:\\Quelt\\..", INVALID_NAME_TEXT},
        {installDir + " gone\\Quelt", noParent},
        {"C:\\" + std::string(240, 'l') + "\\Quelt", SHORTCUT_FOLDER_TOO_LONG_TEXT},
    };
    std::vector<std::string> warnings;
    std::vector<std::function<bool()>> script;
    // Every refusal adds two actions, one to type the path and press OK and one to read and close
    // the warning. With the accepted path at the end the script has nine.
    for (const Refusal &refusal : refusals) {
        // The reference points into the refusals vector, which is not changed and outlives the run
        // of the page.
        script.push_back([&refusal] {
            HWND page = findPage();
            if (!page) return false;
            SetDlgItemTextA(page, IDC_SHORTCUT_DIR, refusal.typed.c_str());
            PostMessageA(page, WM_COMMAND, IDOK, 0);
            return true;
        });
        script.push_back([&warnings] {
            HWND box = findMessageBox("Warning");
            if (!box) return false;
            // The id 0xFFFF is the control holding the text of a message box.
            warnings.push_back(controlText(box, 0xFFFF));
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return true;
        });
    }
    script.push_back([&typed] {
        HWND page = findPage();
        // Waits until the last warning has closed, so that the path is typed into a page that
        // takes input again.
        if (!page || findMessageBox("Warning")) return false;
        SetDlgItemTextA(page, IDC_SHORTCUT_DIR, (typed + "\\").c_str());
        PostMessageA(page, WM_COMMAND, IDOK, 0);
        return true;
    });
    runPage(script);
    // Set before the ASSERT below, which may leave the test, so that TearDown still finds the
    // links.
    shortcutFolder = typed;
    // The loop below indexes both lists, so their lengths have to agree first.
    ASSERT_EQ(warnings.size(), refusals.size());
    for (size_t i = 0; i < refusals.size(); ++i) EXPECT_EQ(warnings[i], refusals[i].warning) << refusals[i].typed;
    EXPECT_EQ(std::string(setup.shortcutDir), typed) << "a closing \\ is dropped, no Quelt is joined";
    EXPECT_TRUE(setup.madeFolders & MADE_SHORTCUT_DIR);
    for (const ShortcutRow &row : shortcutRows) EXPECT_TRUE(fileExists(typed + row.linkName)) << row.linkName;
    EXPECT_TRUE(stepArmed(STEP_DONE));
    EXPECT_TRUE(closeShellWindowOf("links")) << "the typed folder was opened in the shell";
}

TEST_F(ShortcutPage, CancelThenNoKeepsThePageAndCancelThenYesLeavesNothingBehind) {
    bool pageStayed = false;
    runPage({
        [] {
            HWND page = findPage();
            if (page) PostMessageA(page, WM_COMMAND, IDCANCEL, 0);
            return page != nullptr;
        },
        [] {
            HWND box = findMessageBox("Confirmation");
            if (!box) return false;
            // Yes takes the installed files back, and the question says so.
            EXPECT_EQ(controlText(box, 0xFFFF), "Cancel creating the shortcuts?\nAll installed files will be removed.");
            PostMessageA(box, WM_COMMAND, IDNO, 0);
            return true;
        },
        [&] {
            // Once the question is gone the page is looked for a single time, and the action
            // counts as done either way: a page that closed on No shows up as a failed check
            // instead of a wait.
            if (findMessageBox("Confirmation")) return false;
            HWND page = findPage();
            pageStayed = page != nullptr;
            if (page) PostMessageA(page, WM_COMMAND, IDCANCEL, 0);
            return true;
        },
        [] {
            HWND box = findMessageBox("Confirmation");
            if (box) PostMessageA(box, WM_COMMAND, IDYES, 0);
            return box != nullptr;
        },
    });
    EXPECT_TRUE(pageStayed);
    // Yes arms the cancel step and not the success step.
    EXPECT_TRUE(stepArmed(STEP_CANCELLED));
    EXPECT_FALSE(stepArmed(STEP_DONE));
    EXPECT_FALSE(keyExists(UNINSTALL_KEY.c_str()));
    EXPECT_FALSE(isFolder(std::string(setup.programsDir) + "\\" DESCRIBED_NAME));
    // The page takes nothing back itself: when it returns, the install folder is still there.
    EXPECT_TRUE(isFolder(installDir)) << "the installed files stay";
}

TEST_F(ShortcutPage, AFolderThatCannotBeMadeIsNamedInOneWarningBeforeTheSuccessStep) {
    std::string warning;
    // Starts as true, so the check after the run also fails if the warning never appeared.
    bool doneArmedDuringWarning = true;
    runPage({
        [] {
            HWND page = findPage();
            if (!page) return false;
            // As if the browser had descended into a new-folder item that does not exist.
            appendText(setup.programsDir, "\\Quelt missing parent");
            PostMessageA(page, WM_COMMAND, IDOK, 0);
            return true;
        },
        [&] {
            HWND box = findMessageBox("Setup warning");
            if (!box) return false;
            warning = controlText(box, 0xFFFF);
            // The success step is armed only after the warning.
            doneArmedDuringWarning = KillTimer(setup.mainWindow, STEP_DONE) != 0;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return true;
        },
    });
    std::string folder = setup.shortcutDir;
    // The product's name is joined below a parent that does not exist, which is why the folder
    // cannot be made. With no folder made, shortcutFolder stays empty and TearDown has no links to
    // remove.
    const std::string madeUp = "\\Quelt missing parent\\" DESCRIBED_NAME;
    EXPECT_EQ(folder.substr(folder.size() - madeUp.size()), madeUp);
    EXPECT_FALSE(doneArmedDuringWarning);
    // Without the folder none of the three links can be written either, and one message lists both
    // failures.
    EXPECT_EQ(warning, "The program files are installed, but Setup could not create:\n- the shortcut folder " + folder +
                           "\n- the shortcuts " DESCRIBED_NAME ".lnk, Uninstall.lnk, Readme.lnk");
    // The failed shortcuts do not turn the installation into a failure: the success step follows
    // once the warning is closed.
    EXPECT_TRUE(stepArmed(STEP_DONE));
    // The registry entries were written all the same, naming that folder.
    EXPECT_TRUE(keyExists(UNINSTALL_KEY.c_str()));
}
