// The shortcut page and the Start Menu browser: the Start Menu folder that
// receives the shortcuts, and "Finnish", which records and links the installation.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include "install/copy_step_win.h"
#include "install/manifest.h"
#include "install/registration_details_win.h"
#include "install/run_journal_win.h"
#include <cstring>

#include "install/registration_win.h"
#include "install/shortcut_reader_win.h"
#include "install/shortcut_writer_win.h"
#include "shell/cancel_question_win.h"
#include "pages/destination_rules_win.h"
#include "pages/folder_list_win.h"
#include "pages/owned_folder_warning.h"
#include "pages/path_box_win.h"
#include "pages/shortcut_page.h"
#include "pages/typed_directory.h"
#include "pages/typed_directory_win.h"
#include "res/resource.h"
#include "shell/handlers.h"
#include "shell/message_maps.h"
#include "state/file_kind_win.h"
#include "state/folder_name.h"
#include "state/lead_bytes.h"
#include "state/link_check_win.h"
#include "state/owned_folder_win.h"
#include "state/path_join.h"
#include "state/setup_log.h"
#include "state/setup_state.h"
#include "state/system_dlls_win.h"
#include "state/text.h"


// The shell of the first 95 family releases has no SHGetSpecialFolderPathA
// (it comes with the 4.71 shell), so it is looked up rather than imported;
// without it the Windows directory rule applies.
static bool shellFolder(int folder, char (&path)[MAX_PATH]) {
    path[0] = 0;
    return systemDll::SHGetSpecialFolderPathA(nullptr, path, folder, FALSE) && path[0];
}

// The shortcut folder is the browsed folder joined with the literal product
// name (never folderName), by the last-character rule; the box shows its end.
static void showShortcutFolder(HWND page) {
    if (!joinByLastChar(setup.shortcutDir, setup.programsDir, PRODUCT_NAME)) setup.shortcutDir[0] = 0;
    showPathAtEnd(page, IDC_SHORTCUT_DIR, setup.shortcutDir);
}

INT_PTR showShortcutPage(HWND owner) {
    DialogBoxParamA(setup.instance, "IDD_SHORTCUT", owner, shortcutDialogProc, 0);
    return 0;
}

void chooseSystemProgramsFolder() {
    setup.windowsVersion = GetVersion();
    char commonPrograms[MAX_PATH] = "";
    char userPrograms[MAX_PATH] = "";
    // The 95 family has no all-users Start Menu; its shell answers for the user only.
    if (isWindows95Family(setup.windowsVersion) || !shellFolder(CSIDL_COMMON_PROGRAMS, commonPrograms))
        shellFolder(CSIDL_PROGRAMS, userPrograms);
    static char windowsDir[PATH_SIZE];
    GetWindowsDirectoryA(windowsDir, sizeof windowsDir);
    chooseProgramsFolder(setup.programsDir, sizeof setup.programsDir, setup.windowsVersion, commonPrograms,
                         userPrograms, windowsDir);
    // The browser may climb to the Start Menu folder itself, no higher.
    setup.startMenuLimit = startMenuFolderLength(setup.programsDir);
}

// /G= as the whole folder it names: a name (no "\" or ":") is a folder in programsDir.
static bool groupOptionFolder(char (&folder)[PATH_SIZE]) {
    const char *group = setup.options.group;
    if (!group[0]) return false;
    if (lastSeparator(group) || strchr(group, ':') || strchr(group, '/')) return copyText(folder, group);
    return joinByLastChar(folder, setup.programsDir, group);
}

LRESULT initShortcutPage(HWND page, UINT, WPARAM, LPARAM) {
    chooseSystemProgramsFolder();
    showShortcutFolder(page);
    // /G= stands in the box as if typed: "Finnish" judges it by the typed rules.
    static char group[PATH_SIZE];
    if (groupOptionFolder(group)) SetDlgItemTextA(page, IDC_SHORTCUT_DIR, group);
    return 1;
}

// Opens the shortcut folder in the shell, without waiting for its window:
// the warning and the closing message that follow come up in front of it
// and take the keyboard (MB_SETFOREGROUND), and take the foreground back
// when that window comes to the front after them (onSetupDeactivated).
static void openShortcutFolder() {
    SHELLEXECUTEINFOA open = {};
    open.cbSize = sizeof open;
    open.hwnd = setup.mainWindow;
    open.lpFile = setup.shortcutDir;
    open.nShow = SW_SHOWNA;
    if (systemDll::ShellExecuteExA(&open)) setup.shellFolderOpened = 1;
}

// Messages sent to the setup's windows meanwhile (another program asking
// whether the setup answers) are answered between the steps of "Finnish";
// posted ones wait for the page's loop.
static void answerSentMessages() {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
}

// "Finnish": the folder first, so that the registration records whether this
// run made it, then the registry, the shortcuts and the shell window. What
// could not be made is named in one warning; the files are installed, so the
// success message follows anyway. named: programsDir is the shortcut folder
// itself already (typed into the box), not the folder it is made in. typed:
// the user typed that folder (or named it on the command line), and chose it
// as it is, a link included; the folder the setup names inside the browsed
// one may not be a link.
void finishInstallation(bool named, bool typed) {
    FinishOutcome outcome = {};
    // From here on programsDir is the shortcut folder itself.
    if (!named) named = joinByLastChar(setup.programsDir, setup.programsDir, PRODUCT_NAME);
    if (!named || !copyText(setup.shortcutDir, setup.programsDir)) setup.shortcutDir[0] = 0;
    // A folder that exists already is simply used.
    if (named && makeJournaledFolder(setup.shortcutDir, &setup.dirSecurity)) setup.madeFolders |= MADE_SHORTCUT_DIR;
    outcome.registered = registerProduct();
    answerSentMessages();
    if (named) {
        copyText(setup.shortcutDir, setup.programsDir);
        outcome.folderMade = isFolder(setup.shortcutDir);
        outcome.folderIsLink = !typed && isLinkEntry(setup.shortcutDir);
        for (int row = 0; row < SHORTCUT_COUNT && outcome.folderMade && !outcome.folderIsLink; ++row) {
            if (!joinDirect(setup.targetPath, setup.installDir, shortcutRows[row].target)) continue;
            // Journaled before it is written, so that a roll-back or the uninstaller finds it; an
            // earlier file at its name is kept aside first, for a roll-back to put back.
            static char linkPath[PATH_SIZE];
            if (!joinDirect(linkPath, setup.programsDir, shortcutRows[row].linkName) ||
                !keepEarlierLink(linkPath, setup.programsDir, shortcutTargetRows[row]) ||
                !appendJournalPath(JOURNAL_LINK, linkPath, setup.targetPath))
                continue;
            const ShortcutPlacement placed = placeShortcut(row, setup.shortcutDir, setup.targetPath);
            outcome.shortcutWritten[row] = placed == SHORTCUT_PLACED;
            outcome.shortcutIsLink[row] = placed == SHORTCUT_REFUSED;
            logEvent("Link %s to %s: %s", linkPath, setup.targetPath,
                     placed == SHORTCUT_PLACED ? "written" : placed == SHORTCUT_REFUSED ? "NOT written (a link)"
                                                                                       : "NOT written");
            answerSentMessages();
        }
        // A missing folder is not handed to the shell, which would report it in a box of its own.
        if (outcome.folderMade && !outcome.folderIsLink && !setup.silent) openShortcutFolder();
    } else {
        logEvent("No shortcut folder: its path does not fit");
    }
    commitPlacedRows();
    setup.committed = 1;
    logEvent("The run is complete: the backups of replaced files are removed");
    setup.partFailed = buildFinishWarning(setup.messageText, sizeof setup.messageText, outcome,
                                          named ? setup.shortcutDir : setup.programsDir);
    if (setup.partFailed) logEvent("Part of the installation failed: %s", setup.messageText);
    if (setup.partFailed && !setup.silent)
        MessageBoxA(setup.mainWindow, setup.messageText, "Setup warning", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
    armStep(STEP_DONE, STEP_PERIOD_MS);
}

// What the box held when "Finnish" was pressed, with room to tell a text too
// long for the state's buffers.
static char typedFolder[PATH_SIZE + 2];

// The longest link name a shortcut folder must leave room for: each link is
// written under a spare name first ("\~qsRRNNNNNN.tmp").
static size_t longestLinkName() {
    size_t longest = SPARE_NAME_LENGTH + 1;
    for (const ShortcutRow &row : shortcutRows) {
        const size_t length = textLength(row.linkName);
        if (length > longest) longest = length;
    }
    return longest;
}

// The longest path of a link file the platform's file functions take.
static constexpr size_t MAX_LINK_PATH = 259;

static void warnAboutFolder(HWND page, const char *text) {
    warnRefused(page, SHORTCUT_FOLDER_REFUSED, text, IDC_SHORTCUT_DIR);
}

// The shortcut folder must pass the rule for a folder of the product's own,
// typed or browsed to: true when it was refused with a warning, owned by
// owner, after which the focus goes to its control focusId.
static bool refuseShortcutFolder(HWND owner, const char *folder, int focusId) {
    const OwnedJudgement judged = judgeFolderHere(folder);
    if (judged.verdict == OWNED_OK) return false;
    formatOwnedFolderWarning(setup.messageText, sizeof setup.messageText, FOR_SHORTCUTS, folder, judged,
                             systemFolders());
    warnRefused(owner, SHORTCUT_FOLDER_REFUSED, setup.messageText, focusId);
    return true;
}

// The shortcut folder "Finnish" is to use: the typed one, or the browsed
// folder joined with the product's name. programsDir becomes it only once
// every check has passed, so that a refusal leaves the page as it was.
static char chosenFolder[PATH_SIZE];

// A folder typed into the box, different from the one the page showed, is
// the shortcut folder itself when it is a whole path of valid names on a
// drive, short enough for its links, in a folder that exists (only the last
// level is made, so that no folder is left behind that the uninstaller does
// not know of). 1: typed and taken into chosenFolder; 0: nothing typed;
// -1: refused with a warning, the page stays.
static int judgeTypedFolder(HWND page) {
    if (strcmp(typedFolder, setup.shortcutDir) == 0) return 0;
    switch (readTypedShape(typedFolder)) {
    case TYPED_NOT_ABSOLUTE: warnAboutFolder(page, NOT_ABSOLUTE_TEXT); return -1;
    // A root is the rule's to refuse, below, with its own warning.
    case TYPED_DRIVE_ROOT: break;
    case TYPED_BAD_NAME: warnAboutFolder(page, INVALID_NAME_TEXT); return -1;
    case TYPED_ON_SHARE:
        formatText(setup.messageText, SHORTCUT_ON_SHARE_TEXT, typedFolder);
        warnAboutFolder(page, setup.messageText);
        return -1;
    // A long last name is no fault here: the rule of 99 is the product folder's.
    case TYPED_NAME_TOO_LONG:
    case TYPED_ON_DRIVE: break;
    }
    if (textLength(typedFolder) + longestLinkName() > MAX_LINK_PATH) {
        warnAboutFolder(page, SHORTCUT_FOLDER_TOO_LONG_TEXT);
        return -1;
    }
    if (!copyText(chosenFolder, typedFolder)) return -1;
    static char file[PATH_SIZE], parent[PATH_SIZE], root[PATH_SIZE];
    if (findFileInPath(typedFolder, file, sizeof file)) {
        formatText(setup.messageText, FILE_IN_SHORTCUT_FOLDER_TEXT, file);
        warnAboutFolder(page, setup.messageText);
        return -1;
    }
    // What the folder is comes before whether it can be made: the StartUp
    // folder is named as such even where it does not exist yet.
    if (refuseShortcutFolder(page, typedFolder, IDC_SHORTCUT_DIR)) return -1;
    copyText(parent, typedFolder);
    char *last = lastSeparator(parent);
    // A folder straight below a root has the root, with its "\", as its parent.
    if (last && directoryRoot(typedFolder, root, sizeof root))
        last[textLength(root) == static_cast<size_t>(last - parent) + 1 ? 1 : 0] = 0;
    if (!last || !isFolder(parent)) {
        formatText(setup.messageText, NO_PARENT_FOLDER_TEXT, parent);
        warnAboutFolder(page, setup.messageText);
        return -1;
    }
    return 1;
}

// A name of the three that stands in the folder and is not a shell link
// into this installation: a link or junction (never read through), a folder,
// another program's shortcut, one of an installation elsewhere.
static bool isForeignLink(const char *path) {
    static char target[PATH_SIZE], full[PATH_SIZE];
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return isLinkEntry(path);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || isLinkEntry(path)) return true;
    char *name = nullptr;
    if (!readShortcutTarget(path, target, sizeof target)) return true;
    const DWORD length = GetFullPathNameA(target, sizeof full, full, &name);
    return length == 0 || length >= sizeof full || !startsThisInstallation(full, setup.installDir);
}

// Links of the three names in folder that are not this installation's are
// replaced only after a Yes; No keeps the page. True: go on.
static bool mayReplaceLinksIn(HWND page, const char *folder) {
    static char path[PATH_SIZE];
    bool foreign[SHORTCUT_COUNT] = {};
    for (int row = 0; row < SHORTCUT_COUNT; ++row)
        foreign[row] = joinDirect(path, folder, shortcutRows[row].linkName) && isForeignLink(path);
    if (!buildForeignLinksQuestion(setup.messageText, sizeof setup.messageText, folder, foreign)) return true;
    logEvent("%s", setup.messageText);
    // The silent run replaces nothing of another program's: it refuses.
    if (setup.silent) return false;
    return MessageBoxA(page, setup.messageText, "Question", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The shortcut folder: the typed one (typed > 0) or the browsed folder
// joined with the product's name, which must pass the rule for a folder of
// the product's own; another program's links in it need a Yes. 1: programsDir
// is it now; 0: it cannot be named; -1: refused (warned or asked).
static int takeChosenFolder(HWND page, int typed) {
    if (typed == 0 && !joinByLastChar(chosenFolder, setup.programsDir, PRODUCT_NAME)) return 0;
    if (typed == 0 && refuseShortcutFolder(page, chosenFolder, IDC_SHORTCUT_DIR)) return -1;
    if (!mayReplaceLinksIn(page, chosenFolder)) return -1;
    copyText(setup.programsDir, chosenFolder);
    return 1;
}

static int takeTypedFolder(HWND page) {
    GetDlgItemTextA(page, IDC_SHORTCUT_DIR, typedFolder, sizeof typedFolder);
    typedFolder[sizeof typedFolder - 1] = 0;
    return judgeTypedFolder(page);
}

// The silent run's shortcut folder, judged before anything changes as
// "Finnish" judges it: /G= as a typed folder, else the proposed one under the
// rule for a folder of the product's own; links of others in it refuse the run.
int takeGroupOption() {
    static char group[PATH_SIZE];
    if (!joinByLastChar(setup.shortcutDir, setup.programsDir, PRODUCT_NAME)) setup.shortcutDir[0] = 0;
    int typed = 0;
    if (groupOptionFolder(group)) {
        if (!copyText(typedFolder, group)) return -1;
        typed = judgeTypedFolder(nullptr);
        if (typed < 0) return -1;
    }
    const int taken = takeChosenFolder(nullptr, typed);
    if (taken == 0) {
        logEvent("Start Menu folder: its path does not fit");
        return 0;
    }
    if (taken < 0) return -1;
    logEvent("Start Menu folder: %s (%s)", setup.programsDir, typed > 0 ? "option /G=" : "proposed");
    return 1;
}

LRESULT onShortcutButton(HWND page, WORD id, WORD, LPARAM) {
    if (!takesClick(page)) return 1;
    if (id == IDOK) {
        const int typed = takeTypedFolder(page);
        if (typed < 0) return 1;
        // A browsed folder that cannot be named is left to "Finnish", whose warning names what it could not make.
        const int taken = takeChosenFolder(page, typed);
        if (taken < 0) return 1;
        // The dialog goes when this handler returns; the rest runs first.
        EndDialog(page, 0);
        finishInstallation(taken > 0, typed > 0);
        return 1;
    }
    askToCancelPage(page, CANCEL_SHORTCUTS, rollBackCopy);
    return 1;
}

LRESULT onShortcutBrowse(HWND page, WORD, WORD, LPARAM) {
    if (!takesClick(page)) return 0;
    DialogBoxParamA(setup.instance, "IDD_BROWSE_SHORTCUT", page, startMenuBrowserDialogProc, 0);
    // OK and Cancel both keep the folder in which the browser was left.
    showShortcutFolder(page);
    return 0;
}

LRESULT initStartMenuBrowser(HWND dialog, UINT, WPARAM, LPARAM) {
    systemDll::InitCommonControls();
    setup.startMenuList = GetDlgItem(dialog, IDC_START_MENU_LIST);
    createFolderImageList(setup.startMenuList);
    takeEnterInFolderList(setup.startMenuList);
    fillFolderList(dialog, setup.startMenuList, setup.programsDir, sizeof setup.programsDir, START_MENU_MODE);
    return 1;
}

LRESULT onStartMenuBrowserButton(HWND dialog, WORD id, WORD, LPARAM) {
    if (!takesClick(dialog)) return 1;
    // "OK" on a folder the shortcuts may not go into (the StartUp folder)
    // says so and stays; Cancel keeps the folder too, and "Finnish" refuses it then.
    static char folder[PATH_SIZE];
    if (id == IDOK && joinByLastChar(folder, setup.programsDir, PRODUCT_NAME) &&
        refuseShortcutFolder(dialog, folder, IDC_START_MENU_LIST))
        return 1;
    EndDialog(dialog, 0);
    return 1;
}
